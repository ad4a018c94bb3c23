#pragma once

#include <QStyledItemDelegate>

// Paints one finance operation: a round badge (a green downward arrow for a revenue, a red upward
// arrow for an expense), the bold title cut with an ellipsis, the date and time, the description
// and the storage location on lines of their own when present, and the signed amount at the
// right. A thin rule separates the rows.
class FinanceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
