/*
 * Serves sale records to the list view as ready-made texts, one row per sale. Texts are built on
 * each data() call and not stored, so a model reset is enough to show them in another language.
 */
#include "app/presentation/screens/history/transaction_list_model.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/history/sale_amounts.h"

void TransactionListModel::setRecords(std::vector<SubscriptionHistoryModel> records)
{
    // The swap must stay between these two calls, which make attached views drop their old indexes
    // and read the rows anew.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int TransactionListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_records.size()))
        return {};
    const TransactionModel& transaction = m_records[size_t(index.row())].transaction;
    const QString title = transaction.reference ? Texts::refColon() + *transaction.reference : QString();
    switch (role) {
    case TitleRole: return title;
    case WhenRole: return HistoryTexts::when(transaction.transactiondate);
    case AmountRole: return saleAmountText(transaction.amount.toDouble());
    case Qt::DisplayRole:
    // Assistive tools read this role, so it joins the whole row in one string.
    case Qt::AccessibleTextRole:
        return title + QLatin1Char(' ') + HistoryTexts::when(transaction.transactiondate) + QLatin1Char(' ')
             + Texts::amount() + QLatin1Char(' ')
             + saleAmountText(transaction.amount.toDouble());
    default: return {};
    }
}
