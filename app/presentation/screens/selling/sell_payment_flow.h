#pragma once

#include "app/presentation/components/payment_reference_dialog.h"
#include "app/utils/enums.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class SellProductsScreen;

// The selling screen's payment step: the Sell button opens the payment dialog (a cashier-mode
// seller skips it) and the choice made there becomes the sale (_makeSale), after the reference
// dialog or the mobile-money page where the method asks for them. Sets the screen's
// _setPaymentMethod hook.
void installPaymentHooks(SellProductsScreen& screen);

// The payment step for the grand total (see installPaymentHooks); does nothing while a sale is
// being recorded or the dialog is already shown.
QCoro::Task<> _setPaymentMethod(SellProductsScreen& screen, double total);

// The reference dialog from the selling screen: a tapped field goes to the screen's on-screen
// keyboard hook.
QCoro::Task<std::optional<PaymentMethodDetails>> _askSalePaymentReference(SellProductsScreen& screen, QString methodKey,
                                                                          QString label, bool askLabel = false);

// The selling screen's hook for an on-screen keyboard on a field. There is none on this
// platform: it does nothing and completes at once.
QCoro::Task<> _openFieldKeyboardWithFallback(QLineEdit* field, QWidget* context, bool includeAccents = true,
                                             Qt::InputMethodHints inputType = Qt::ImhNone,
                                             std::function<void(const QString&)> onValue = {});

// The code scanner page the loyalty card's "Scanner" opens (in PosScanType::fidelityCard mode):
// the code read, or none. Empty until the scanner page is installed: the button then reads
// nothing.
using CodeScannerOpener = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, PosScanType mode)>;
CodeScannerOpener& codeScannerOpener();
// The loyalty card read by the code scanner page over context; none without a page or a code.
QCoro::Task<std::optional<QString>> scanLoyaltyCard(QWidget* context);
