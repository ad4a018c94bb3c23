/*
 * Fills one sale product from plain values: id "7" is named "Produit 7", and an absent promo stays
 * absent.
 */
#include "support/cart_lines.h"

SaleProduct cartLine(const char* id, rec::Number quantity, double amount, std::optional<double> promo)
{
    SaleProduct p;
    p.productId = QString::fromLatin1(id);
    p.name = QStringLiteral("Produit ") + p.productId;
    p.quantity = quantity;
    p.productAmount = amount;
    p.promoPrice = promo;
    return p;
}
