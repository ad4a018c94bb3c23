#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/presentation/components/record_list_model.h"

#include <QColor>
#include <QImage>
#include <QStyledItemDelegate>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

// One sold ticket in a list, painted by BoughtTicketDelegate: the event's thumbnail, the ticket
// name, "Vendu le: <date> (<status>)", the amount "5000 XOF (× 2)" and, in its interactive form,
// a "Voir" pill that (like a tap anywhere on the row) opens the ticket's QR code dialog. The
// plain form shows the event name instead and opens nothing.
class BoughtTicketTile {
public:
    static constexpr int kHeight = 82;
    static constexpr int kSpacing = 5;
    static inline const QColor kShareDots = QColor::fromRgba(0xFF702E14);

    // ticketAmount when above 0, else sellingprice, rounded (halves away from zero), then
    // " XOF (× " and the rounded quantity and ")". No grouping.
    static QString amountText(const TicketOrderDetailItemModel& ticket);
    // "Vendu le: <date "yMMMEd"> (<status>)"; a date that does not read shows as written.
    static QString soldOnText(const TicketOrderDetailItemModel& ticket, const QString& language);
    // Where the "Voir" pill of the interactive form is in a row's rectangle.
    static QRect showButtonRect(const QRect& row, const QFont& font, const QString& language);

    static void paint(QPainter& painter, const QRect& rect, const TicketOrderDetailItemModel& ticket, bool interactive,
                      const QPalette& palette, const QFont& font);

    // The shared picture: the QR code of the reference, 264 × 264 with a margin of 7, dots in
    // kShareDots on canvas.
    static QImage sharePicture(const TicketOrderDetailItemModel& ticket, const QColor& canvas);
    // "*<name>*\n\n" + the invitation + the map-search link of the event's place.
    static QString shareText(const TicketOrderDetailItemModel& ticket, const QString& language);
};

class BoughtTicketListModel : public RecordListModel<TicketOrderDetailItemModel> {
public:
    explicit BoughtTicketListModel(QObject* parent = nullptr);
};

class BoughtTicketDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    BoughtTicketDelegate(QAbstractItemView* view, bool interactive);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_interactive;
};

// The QR code dialog of a sold ticket (closes on a tap outside too): the code of its reference
// (250 × 250, dots in the icon colour at 90 %), its name, sale date and event dates, and three
// controls: print (closes, then calls printOne when given), "Fermer" and share (the picture
// and text above through the share sheet, then closes; a failure is logged and the dialog
// stays). Completes when the dialog has closed.
QCoro::Task<> showBoughtTicketQrDialog(QWidget* context, TicketOrderDetailItemModel ticket, std::function<void()> printOne);
