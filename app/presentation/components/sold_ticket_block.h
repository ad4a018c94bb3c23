#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/presentation/components/record_list_model.h"

#include <QStyledItemDelegate>

// One sold ticket of a sale just made, painted by SoldTicketDelegate: the event name, the QR
// code of the reference (round black dots) in a 210 × 210 white box with a brand-coloured
// border, the ticket name and "Date événement: " with the event dates.
class SoldTicketBlock {
public:
    static constexpr int kHeight = 340;

    // "Date événement: 20 déc. 2026" (and " - " the end on another day). A date that does not
    // read shows as written.
    static QString eventDateText(const TicketOrderDetailItemModel& ticket, const QString& language);
    static void paint(QPainter& painter, const QRect& rect, const TicketOrderDetailItemModel& ticket,
                      const QPalette& palette, const QFont& font);
};

class SoldTicketListModel : public RecordListModel<TicketOrderDetailItemModel> {
public:
    explicit SoldTicketListModel(QObject* parent = nullptr);
};

class SoldTicketDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
