#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/screens/history/sale_rows.h"
#include "app/utils/enums.h"

#include <QAbstractListModel>
#include <QCache>
#include <QString>

#include <memory>
#include <vector>

// The rows of the sales lists. The model reads the sales it is given without copying them; the
// texts a row shows are made when the row is drawn (a sale kept as its text is read then), and
// those of the rows drawn last are kept, so that a long list costs only what is on screen.
class SaleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "Ref: " + reference
        WhenRole,                     // date and time in the active language
        AmountRole,                   // "Montant: 1 500 F CFA" (or "Amount: …")
        PaymentRole,                  // the payment label, "" when none
        StatusRole,                   // SaleDisplayStatus as int
    };

    using QAbstractListModel::QAbstractListModel;

    void setSales(SaleList sales);
    void setSales(std::vector<SaleHistoryModel> sales) { setSales(makeSaleList(std::move(sales))); }
    // The seller report's rows: no payment label.
    void setPlainAmounts(bool plain) { m_plainAmounts = plain; }
    const SaleRows& sales() const { return *m_sales; }
    const SaleList& sharedSales() const { return m_sales; }
    SaleHistoryModel sale(int row) const { return m_sales->at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The payment label of a sale: the first payment's method, else its type name, made pretty.
    static QString paymentLabel(const SaleHistoryModel& sale);
    // The sale's date and time ("yMd" and "jm" of the active language); the date text as it
    // came when it is no date-time.
    static QString whenText(const QString& date);

private:
    struct RowTexts {
        QString title;
        QString when;
        QString amount;
        QString payment;
        SaleDisplayStatus status;
    };
    const RowTexts& textsOf(int row) const;

    // The texts of the rows drawn last: a few screenfuls.
    static constexpr int kKeptTexts = 512;

    SaleList m_sales = makeSaleList(SaleRows());
    bool m_plainAmounts = false;
    mutable QCache<int, RowTexts> m_texts{kKeptTexts};
};
