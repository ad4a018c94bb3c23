#pragma once

#include <QStyledItemDelegate>

// Paints one sale of the all-sales list: a round receipt symbol, "Ref: …", the date and time,
// the amount with the payment label, and on the right the status badge, with a small
// "Réessayer" button under it for a sale that is not synchronised. A click on that button
// gives retryClicked(); a click anywhere else on the row gives openClicked().
class SaleRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 84;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The amount line in bold, in the text colour (the seller report's rows).
    void setBoldAmount(bool bold) { m_boldAmount = bold; }

    // Where the "Réessayer" button of a not-synchronised row sits inside the row's rectangle.
    static QRect retryButtonRect(const QRect& row);

signals:
    void retryClicked(const QModelIndex& index);
    void openClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool m_boldAmount = false;
};
