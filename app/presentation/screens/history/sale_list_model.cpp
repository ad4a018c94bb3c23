/*
 * Serves the rows of a sales list to its view from a shared, read-only list of sales. A row's
 * texts are built when one of its roles is first asked for and kept in a bounded cache keyed by
 * row number, so drawing several roles of one row reads the sale once. A new list empties that
 * cache within the model reset, because the same row number then stands for another sale.
 */
#include "app/presentation/screens/history/sale_list_model.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/utils/locale_format.h"
#include "app/data/models/pos/sale_display_status.h"

void SaleListModel::setSales(SaleList sales)
{
    beginResetModel();
    // A null list is replaced by an empty one, so the other methods can dereference m_sales
    // without a check.
    m_sales = sales ? std::move(sales) : makeSaleList(SaleRows());
    m_texts.clear();
    endResetModel();
}

int SaleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sales->size());
}

QString SaleListModel::paymentLabel(const SaleHistoryModel& sale)
{
    if (sale.beneficiaryTransactions.empty())
        return {};
    const TransactionModel& first = sale.beneficiaryTransactions.front();
    return prettyPaymentMethod(!first.method.isEmpty() ? first.method : first.transactiontypename.value_or(QString()));
}

QString SaleListModel::whenText(const QString& date)
{
    const std::optional<QDateTime> moment = rec::parseIsoDate(date);
    if (!moment || !moment->isValid())
        return date;
    // A moment in UTC or with an offset is moved to the machine's zone: 23:30 UTC shows as 00:30
    // of the next day one hour ahead.
    const QDateTime local = moment->timeSpec() == Qt::LocalTime ? *moment : moment->toLocalTime();
    return LocaleFormat::dateTime(local, QStringLiteral("yMd"), QStringLiteral("jm"));
}

const SaleListModel::RowTexts& SaleListModel::textsOf(int row) const
{
    if (const RowTexts* kept = m_texts.object(row))
        return *kept;
    const SaleHistoryModel sale = m_sales->at(size_t(row));
    const SaleRows::Row& figures = m_sales->row(size_t(row));
    auto* texts = new RowTexts{Texts::refColon() + sale.reference, whenText(sale.date),
                            Texts::amount() + QStringLiteral(": ")
                                + saleAmountText(figures.total),
                            m_plainAmounts ? QString() : paymentLabel(sale), figures.status};
    // The cache owns the texts from here. Each entry costs 1 of the 512 allowed, so this one is
    // kept and the least recently used goes. The reference returned holds until a later insert
    // evicts the row or setSales() clears the cache: use it at once.
    m_texts.insert(row, texts);
    return *texts;
}

QVariant SaleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_sales->size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return textsOf(index.row()).title;
    case WhenRole: return textsOf(index.row()).when;
    case AmountRole: return textsOf(index.row()).amount;
    case PaymentRole: return textsOf(index.row()).payment;
    case StatusRole: return int(textsOf(index.row()).status);
    default: return {};
    }
}
