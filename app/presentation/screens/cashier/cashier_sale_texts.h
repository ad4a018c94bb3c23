#pragma once

#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/sale_history_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The cashier desk's texts of a sale, in the language in force.
namespace CashierSaleTexts {

// An amount in whole francs, rounded, in the one money form without its label: 7500.4 reads
// "7 500".
QString _money(double amount);
// The day and time as the screens show them (shownDateTime), from the date's own fields (no
// time-zone change); empty without a date.
QString _date(const std::optional<QDateTime>& date);
// "Réf. " and the reference, "—" without one.
QString cardTitle(const CashierSaleItem& sale);
// The four lines shared for a sale: "Vente <ref>", "Date: ", "Vendeur: " ("-" without one) and
// "Total: ", joined by line feeds.
QString _shareText(const CashierSaleItem& sale);
// How a sale was paid: "À définir à l'encaissement" before its cash-in; else the method of its
// first payment not cancelled ("03") that names one ("Chèque" for a card or cheque), "-" when
// there is none or the sale is not known.
QString _paymentMethodLabel(bool isCashedIn, const std::optional<SaleHistoryModel>& details);
// The customer's first name and name, trimmed.
QString customerName(const CustomerModel& customer);

} // namespace CashierSaleTexts
