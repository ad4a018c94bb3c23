#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class SellProductsScreen;

// How scanned codes reach the selling screen's cart: the keyboard-wedge reader, the search
// field's Enter, a handheld terminal's built-in scanner (terminal channel) and the camera
// scanner page; and the catalogue pickers. installCatalogueInputs joins them all to a screen
// (its hooks, its reader), once, when the screen is made.
namespace SellScanning {

void installCatalogueInputs(SellProductsScreen& screen);

// What a scanned code did to the cart.
enum class ScanOutcome { registerClosed, notFound, containerChoice, added, raised };

// The one path from a scanned code to the cart, whatever read it (the keyboard-wedge reader, the
// search field, the terminal's scanner, the camera page): adds one unit of the product of code to
// the active cart (a new line at the selling price, the discount as promotion, or one more on
// the product's line), hands a product sold in a returnable container to the container choice,
// or shows "Produit non trouve : " + code. Logs the code's length, never the code.
ScanOutcome _addProductByBarcode(SellProductsScreen& screen, const QString& code);
// The camera scanner page (the terminal's built-in scanner on a wiseeasy terminal): the code it
// read goes through _addProductByBarcode once the page has gone, and the page's words follow
// ("Produit ajouté au panier", "Quantité mise à jour").
QCoro::Task<> _scanWithCamera(SellProductsScreen& screen);
// On a handheld terminal of the wiseeasy family: installs the screen's handler of the native
// "onBarcodeScan" call on the terminal channel. Elsewhere nothing.
void _initNativeBarcodeScanner(SellProductsScreen& screen);
void _markScannerActivity();
// The scan button: the terminal's prompt on a wiseeasy terminal, else the camera scanner page.
void _openQrScanner(SellProductsScreen& screen);
// The terminal's prompt "Scannez quelque chose !": (re)arms the built-in scanner and closes
// itself once the active cart gets a new line (a raised quantity leaves it open).
void _showWiseeasyScanDialog(SellProductsScreen& screen);

} // namespace SellScanning
