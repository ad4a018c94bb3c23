/*
 * Works out the figures the sales history shows for sales, payments and taxes, from records whose
 * amounts may be missing, zero or held as text. A line's unit price feeds the lines' total, which
 * feeds the amount shown for a sale, which feeds the summaries. Payments and taxes are read apart
 * from that chain, through tolerant JSON and text parsing that falls back to 0. Every function
 * works from its arguments alone. Amounts stay unrounded until saleAmountText makes them text.
 */
#include "app/presentation/screens/history/sale_amounts.h"

#include "app/presentation/screens/history/sale_rows.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/data/models/pos/sale_display_status.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The smaller of two positive prices, else the positive one, else 0.
double smallerPositivePrice(double a, double b)
{
    // Zero means no price here, so it never wins over a real one: 0 and 500 give 500, while 450
    // and 500 give 450.
    if (a > 0 && b > 0)
        return a < b ? a : b;
    if (a > 0)
        return a;
    return b > 0 ? b : 0;
}

} // namespace

double saleAsDouble(const rec::Number& value)
{
    return value.toDouble();
}

double saleEffectiveUnitPrice(const SoldProductModel& line)
{
    const double a = saleAsDouble(line.productAmount);
    const double b = saleAsDouble(line.sellingprice);
    const double rate = saleAsDouble(line.promoRate);
    if (rate > 0) {
        // With a line amount of 2000 and a rate of 10 the price is 1800. A rate of 100 or more
        // leaves nothing positive, so the line falls through to its undiscounted prices instead of
        // counting at 0.
        const double base = a > 0 ? a : b;
        if (base > 0) {
            const double price = base * (1 - rate / 100);
            if (price > 0)
                return price;
        }
    }
    return smallerPositivePrice(a, b);
}

double saleProductsTotal(const SaleHistoryModel& sale)
{
    double total = 0;
    for (const SoldProductModel& line : sale.salesProducts)
        total += saleAsDouble(line.quantity) * saleEffectiveUnitPrice(line);
    return total;
}

double resolvedSaleDisplayTotal(const SaleHistoryModel& sale)
{
    const double total = saleAsDouble(sale.totalAmount);
    const double paid = saleAsDouble(sale.totalPaid);
    const double remaining = saleAsDouble(sale.remainingAmount);
    // A fully paid sale shows what was paid: its lines leave out the sale's taxes.
    if (sale.isFullyPaid && paid > 0)
        return total > 0 && paid > total ? total : paid;
    // From here on the sale is not marked fully paid, or has nothing paid, so the lines serve to
    // judge which amount to trust.
    const double products = saleProductsTotal(sale);
    // Lines of 1000 with 1000 paid on a total of 1180 show 1000. The margin of 1 still accepts
    // 1001 paid, so a small rounding difference does not change the rule chosen.
    if (products > 0 && paid > 0 && paid <= products + 1 && total > products)
        return products;
    if (total <= 0 && paid > 0)
        return paid;
    // Nothing is left to pay although less than the total came in: 900 paid on 1000 shows 900.
    // With 600 remaining after 400 paid, the total of 1000 is shown.
    if (remaining <= 0 && paid > 0 && paid < total)
        return paid;
    return total;
}

QString saleAmountText(double amount)
{
    return NumFormat::money(amount, NumFormat::Rounding::up);
}

SaleSummary summarizeSales(const std::vector<SaleHistoryModel>& sales)
{
    // Sums the unrounded amounts, so a sum's text may be lower than its rows' texts added up: two
    // sales of 10.4 make 20.8, shown as 21, though each shows as 11.
    SaleSummary summary;
    for (const SaleHistoryModel& sale : sales) {
        const double amount = resolvedSaleDisplayTotal(sale);
        summary.total += amount;
        if (saleIsCancelled(sale)) {
            summary.cancelled += amount;
            ++summary.cancelledCount;
        } else {
            summary.validated += amount;
            ++summary.validatedCount;
        }
    }
    return summary;
}

SaleSummary summarizeSales(const SaleRows& sales)
{
    SaleSummary summary;
    for (size_t i = 0; i < sales.size(); ++i) {
        // The row already holds its total and cancelled state, so nothing is worked out again from
        // the sale.
        const SaleRows::Row& row = sales.row(i);
        summary.total += row.total;
        if (row.cancelled) {
            summary.cancelled += row.total;
            ++summary.cancelledCount;
        } else {
            summary.validated += row.total;
            ++summary.validatedCount;
        }
    }
    return summary;
}

bool isValidServerSaleId(const QString& id)
{
    const QString trimmed = id.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("0")
           && trimmed != QLatin1String("00000000-0000-0000-0000-000000000000");
}

bool allTxZero(const SaleHistoryModel& sale)
{
    // Without this the loop would find no payment to object to and an unpaid sale would count as
    // all zero.
    if (sale.beneficiaryTransactions.empty())
        return false;
    for (const TransactionModel& payment : sale.beneficiaryTransactions) {
        if (payment.amount.toDouble() != 0)
            return false;
    }
    return true;
}

double asDouble(const rec::Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_null())
        return 0;
    bool ok = false;
    const double parsed = rec::displayText(value).trimmed().toDouble(&ok);
    // Qt also parses "inf" and "nan" successfully; they are refused here because one such value
    // would spoil every sum it enters.
    return ok && std::isfinite(parsed) ? parsed : 0;
}

// Unlike saleEffectiveUnitPrice this ignores promoRate: 2000 in both prices with a rate of 10
// gives 2000 here and 1800 there.
double effectiveUnitPriceFromSoldProduct(const SoldProductModel& line)
{
    return smallerPositivePrice(saleAsDouble(line.productAmount), saleAsDouble(line.sellingprice));
}

double txAmount(const TransactionModel& payment)
{
    // A negative amount is returned as it is; only an exact 0 sends the reading to the text.
    const double amount = payment.amount.toDouble();
    if (amount != 0)
        return amount;
    // The text as the backend writes it for display ("1 500,50 F"), never its digits run together.
    const std::optional<rec::Number> shown = rec::displayedAmount(payment.amountString.value_or(QString()));
    return shown ? shown->toDouble() : amount;
}

namespace {

double atLeastZero(double value)
{
    return value > 0 ? value : 0;
}

double readTaxEntry(const rec::Json& entry, double subtotal)
{
    if (entry.is_number() || entry.is_string())
        return atLeastZero(asDouble(entry));
    if (!entry.is_object())
        return 0;
    // The first key that is not null decides, even when it reads as 0: an "amount" of 0 beside a
    // "value" of 50 gives 0.
    for (const char* key : {"amount", "taxAmount", "value", "taxes"}) {
        auto found = entry.find(key);
        if (found != entry.end() && !found->is_null())
            return atLeastZero(asDouble(*found));
    }
    const rec::Json* rate = nullptr;
    for (const char* key : {"taxeValue", "taxValue"}) {
        auto found = entry.find(key);
        if (found != entry.end() && !found->is_null()) {
            rate = &*found;
            break;
        }
    }
    if (!rate)
        return 0;
    double r = asDouble(*rate);
    auto fixed = entry.find("isFixAmount");
    // Only a JSON true makes the rate a fixed amount. A rate of 18 on a subtotal of 5000 gives
    // 900, or 18 when fixed.
    if (fixed == entry.end() || *fixed != true)
        r = subtotal * r / 100;
    return atLeastZero(r);
}

} // namespace

double extractTaxAmount(const rec::Json& value, double subtotal)
{
    if (value.is_null())
        return 0;
    if (value.is_number() || value.is_string())
        return atLeastZero(asDouble(value));
    if (value.is_array()) {
        // Each entry is raised to at least 0 before it is added, so entries of 100 and -30 give
        // 100, not 70.
        double sum = 0;
        for (const rec::Json& entry : value)
            sum += readTaxEntry(entry, subtotal);
        return sum;
    }
    if (value.is_object())
        return readTaxEntry(value, subtotal);
    return 0;
}

std::optional<QString> normalizeBluetoothAddress(const std::optional<QString>& text)
{
    static const QRegularExpression separated(QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}$"));
    static const QRegularExpression compact(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    const QString trimmed = text.value_or(QString()).trimmed();
    // The address comes back as typed apart from the trimming: letter case and separators are
    // kept, so one device may have several accepted spellings.
    if (separated.match(trimmed).hasMatch() || compact.match(trimmed).hasMatch())
        return trimmed;
    return std::nullopt;
}
