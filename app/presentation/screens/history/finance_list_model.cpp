/*
 * Serves the finance operations to the list view. setFinances() swaps the whole list, and data()
 * answers the row delegate's roles from the operation of the row asked for. An absent description
 * or location becomes an empty text, which the delegate takes as no line to draw.
 */
#include "app/presentation/screens/history/finance_list_model.h"

#include "app/config/app_texts.h"
#include "app/presentation/components/title_parts.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/utils/num_format.h"

#include <cmath>

void FinanceListModel::setFinances(std::vector<BeneficiaryFinanceModel> finances)
{
    // The list changes between the two reset calls, so that views drop their indexes instead of
    // keeping ones into the old rows.
    beginResetModel();
    m_finances = std::move(finances);
    endResetModel();
}

int FinanceListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows have no children here.
    return parent.isValid() ? 0 : int(m_finances.size());
}

QString FinanceListModel::amountText(const BeneficiaryFinanceModel& finance)
{
    return (finance.isIncome() ? QStringLiteral("+ ") : QStringLiteral("- ")) + NumFormat::money(finance.amount.toDouble());
}

QVariant FinanceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_finances.size()))
        return {};
    const BeneficiaryFinanceModel& finance = m_finances[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return joinedParts({finance.type, finance.category.value_or(Texts::cashRegister())}, QStringLiteral(" - "));
    case WhenRole: return SaleListModel::whenText(finance.date);
    case DescriptionRole: return finance.description.value_or(QString());
    case LocationRole: return finance.storageLocationName.value_or(QString());
    case AmountRole: return amountText(finance);
    case IsRevenueRole: return finance.isIncome();
    default: return {};
    }
}
