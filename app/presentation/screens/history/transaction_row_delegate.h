#pragma once

#include <QStyledItemDelegate>

// Paints one row of a cash-in or subscription-sale list: "Ref: …" on one line (no title line
// without a reference), then "Date : " with the date and time, then "Montant" and the amount in
// bold; a 1-pixel divider under every row. A click on a row gives clicked().
class TransactionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 76;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
