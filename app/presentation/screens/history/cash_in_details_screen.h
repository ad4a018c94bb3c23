#pragma once

#include "app/data/models/pos/transaction_model.h"

#include <QWidget>

class QVBoxLayout;

// The read-only page of one cash-in: under the "Détails" bar, a column at most 700 wide with
// the date (or "aujourd'hui à: " and the time for today's), the reference with a copy button,
// then the number, the operator, the amount rounded up and the status label.
class CashInDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;

    explicit CashInDetailsScreen(TransactionModel transaction, QWidget* parent = nullptr);

    // Adds the transaction's block (date, reference and copy, number, operator, total, status)
    // to column; the details page of a subscription sale starts with the same block.
    static void addTransactionBlock(QVBoxLayout* column, const TransactionModel& transaction);
    // The page frame both details pages share: the bar, then a scrolling column at most 700 wide,
    // 10 apart, centred at the top; returns that column.
    static QVBoxLayout* detailsFrame(QWidget* page, const QString& objectName);

private:
    TransactionModel m_transaction;
};
