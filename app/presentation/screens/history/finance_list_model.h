#pragma once

#include "app/data/models/pos/beneficiary_finance_model.h"

#include <QAbstractListModel>

#include <vector>

// The finance operations of the finance tab, one row each: the title ("<type> - <category>",
// "Caisse" without a category), the date and time in the active language, the description and
// the storage location when present, and the signed amount ("+ 1500" for a revenue, "- 200" for
// an expense).
class FinanceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, WhenRole, DescriptionRole, LocationRole, AmountRole, IsRevenueRole };

    using QAbstractListModel::QAbstractListModel;

    void setFinances(std::vector<BeneficiaryFinanceModel> finances);
    const BeneficiaryFinanceModel& finance(int row) const { return m_finances[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "+ " or "- " and the amount rounded to a whole number, without grouping.
    static QString amountText(const BeneficiaryFinanceModel& finance);

private:
    std::vector<BeneficiaryFinanceModel> m_finances;
};
