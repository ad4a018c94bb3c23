#pragma once

#include "app/data/models/pos/reversal_model.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

// The payout requests of one list, for a QListView drawn with ReversalTile.
class ReversalListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setReversals(std::vector<ReversalModel> reversals);
    const ReversalModel& at(int row) const { return m_reversals.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the tile's lines, for accessibility and tests.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ReversalModel> m_reversals;
};

// The row of the payout lists: a card (corners of 15, soft grey shadow) showing the beneficiary's
// name and number (bold, at most three lines), then the request's date and time in the app's
// language with its status in brackets, and the amount followed by " XOF" at the right. The tile
// only shows: it has no action. Rows are 5 apart, with 5 above the first and 25 below the last.
class ReversalTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRadius = 15;
    static constexpr int kGap = 5;
    static constexpr int kBottomGap = 25;

    using QStyledItemDelegate::QStyledItemDelegate;

    // "name (number)".
    static QString titleLine(const ReversalModel& reversal);
    // dateRevesal as "yMMMd jms" in the language, then " (status)"; a date that does not read as
    // an ISO-8601 date-time is shown as it came.
    static QString dateLine(const ReversalModel& reversal, const QString& language);
    // The amount in its plain number form (15000, 2500.0) and " XOF".
    static QString amountText(const ReversalModel& reversal);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
