#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"

#include <QDateTime>
#include <QStringList>

#include <map>
#include <vector>


// A sale whose create request got no answer, as the selling screen knows it: what it sent.
struct UnansweredSaleAttempt {
    std::vector<SaleProduct> lines; // the lines sent
    double total = 0;
    QDateTime since;         // the backend's clock just before the request left; invalid: unknown
    QStringList sellerNames; // the names a report may give the signed-in seller; empty: not compared
};

// The sales of a report that may be that sale: the same total and exactly the same lines (product
// ids and quantities), dated from one second before the attempt (by the backend's clock; any date
// when it is not known), and sold by this seller when the
// report names the seller. A sale that reports no lines is never one of them: a total alone, or a
// total and a time, cannot tell this sale from another terminal's or another seller's.
std::vector<SaleHistoryModel> salesMatchingAttempt(const std::vector<SaleHistoryModel>& report,
                                                   const UnansweredSaleAttempt& attempt);

// Quantities by product id: the same product on two lines counts once, summed.
std::map<QString, double> soldQuantitiesOf(const std::vector<SaleProduct>& lines);

// Whether two lists of cart lines sell the same quantities of the same products.
bool sameSoldLines(const std::vector<SaleProduct>& a, const std::vector<SaleProduct>& b);

// The names a report may give the signed-in seller: first name, login, first and last name.
QStringList signedInSellerNames();
