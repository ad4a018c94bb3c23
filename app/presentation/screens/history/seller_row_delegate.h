#pragma once

#include "app/data/models/auth/caissier_model.h"
#include "app/presentation/components/record_list_model.h"

#include <QStyledItemDelegate>

using SellerListModel = RecordListModel<CaissierModel>;

// Paints one seller card of the seller selection: a round avatar with the first letter of the
// first name in capitals ("?" without one), "firstName lastName", "ID: login • email", and a
// forward arrow.
class SellerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QString avatarText(const CaissierModel& seller);
    static QString title(const CaissierModel& seller);
    static QString subtitle(const CaissierModel& seller);
    // Title and subtitle, what a screen reader says of a card.
    static QString text(const CaissierModel& seller);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
