#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/utils/enums.h"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

// The rows of the all-sales list. The texts a row shows are made the first time the row is
// drawn and kept, so that a long list costs only what is on screen.
class SaleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "Ref: " + reference
        WhenRole,                     // date and time in the active language
        AmountRole,                   // "Montant: 1 500 FCFA" (or "Amount: …")
        PaymentRole,                  // the payment label, "" when none
        StatusRole,                   // SaleDisplayStatus as int
    };

    using QAbstractListModel::QAbstractListModel;

    void setSales(std::vector<SaleHistoryModel> sales);
    // The seller report's rows: "Montant: 1501 FCFA" in plain digits and no payment label.
    void setPlainAmounts(bool plain) { m_plainAmounts = plain; }
    const std::vector<SaleHistoryModel>& sales() const { return m_sales; }
    const SaleHistoryModel& sale(int row) const { return m_sales.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The payment label of a sale: the first payment's method, else its type name, made pretty.
    static QString paymentLabel(const SaleHistoryModel& sale);
    // The sale's date and time ("yMd" and "jm" of the active language); the date text as it
    // came when it is no date-time.
    static QString whenText(const QString& date);

private:
    struct Texts {
        QString title;
        QString when;
        QString amount;
        QString payment;
        SaleDisplayStatus status;
    };
    const Texts& textsOf(int row) const;

    std::vector<SaleHistoryModel> m_sales;
    bool m_plainAmounts = false;
    mutable std::vector<std::optional<Texts>> m_texts;
};
