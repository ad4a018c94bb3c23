#pragma once

#include "app/data/models/pos/subscription_models.h"

#include <QAbstractListModel>

#include <vector>

// The rows of a cash-in or subscription-sale list: one sale (a cash-in is a sale without
// subscription lines) per row, in the order received; each row shows its payment transaction.
class TransactionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "Ref: " + reference, "" when there is none
        WhenRole,                     // date and time in the active language
        AmountRole,                   // the amount rounded up, plain digits
    };

    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<SubscriptionHistoryModel> records);
    const std::vector<SubscriptionHistoryModel>& records() const { return m_records; }
    const SubscriptionHistoryModel& record(int row) const { return m_records.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<SubscriptionHistoryModel> m_records;
};
