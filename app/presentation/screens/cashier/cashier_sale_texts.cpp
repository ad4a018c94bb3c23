/*
 * Turns the fields of a sale into the strings the cashier desk shows, shares and prints. The
 * functions keep no state and replace a missing value with a dash or an empty string, so callers
 * can pass optional fields as they are. _shareText() builds on _date() and _money().
 */
#include "app/presentation/screens/cashier/cashier_sale_texts.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/utils/num_format.h"

#include <cmath>

namespace CashierSaleTexts {

QString _money(double amount)
{
    return NumFormat::fmtPrice(amount);
}

// A date that is set but invalid counts as missing. Day, month, hour and minute are padded to two
// digits: 5 March 2024 at 9:07 gives "05/03/2024 09:07".
QString _date(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return {};
    const QDate day = date->date();
    const QTime time = date->time();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(day.day()) + QLatin1Char('/') + two(day.month()) + QLatin1Char('/') + QString::number(day.year())
           + QLatin1Char(' ') + two(time.hour()) + QLatin1Char(':') + two(time.minute());
}

QString cardTitle(const CashierSaleItem& sale)
{
    return Texts::ref() + sale.saleReference.value_or(QStringLiteral("—"));
}

QString _shareText(const CashierSaleItem& sale)
{
    return QStringList{Texts::sale() + sale.saleReference.value_or(QString()),
                       Texts::dateColon() + _date(sale.date),
                       Texts::sellerColon() + sale.sellerName.value_or(QStringLiteral("-")),
                       Texts::total2() + _money(sale.totalAmount.toDouble())}
        .join(QLatin1Char('\n'));
}

QString _paymentMethodLabel(bool isCashedIn, const std::optional<SaleHistoryModel>& details)
{
    if (!isCashedIn)
        return Texts::setAtCashIn();
    if (!details)
        return QStringLiteral("-");
    // The first usable payment in list order decides. With a "03" payment, then one with a blank
    // method, then " BankCard ", the first two are skipped and the third, trimmed and compared in
    // lower case, gives the cheque label.
    for (const TransactionModel& payment : details->beneficiaryTransactions) {
        const QString method = payment.method.trimmed();
        if (payment.transactionstatus == QLatin1String("03") || method.isEmpty())
            continue;
        const QString lower = method.toLower();
        if (lower == QLatin1String("bankcard") || lower == QLatin1String("cheque"))
            return Texts::cheque();
        // Other methods are shown as recorded, trimmed but with their own capitals.
        return method;
    }
    return QStringLiteral("-");
}

QString customerName(const CustomerModel& customer)
{
    // Trimming after the join removes the separating space when either part is empty.
    return (customer.firstname + QStringLiteral(" ") + customer.name).trimmed();
}

} // namespace CashierSaleTexts
