#pragma once

#include "app/data/models/ticketing/ticket_model.h"
#include "app/presentation/components/record_list_model.h"

#include <QStyledItemDelegate>

#include <functional>

// One ticket type of the chosen event with its quantity stepper, painted by TicketCartDelegate
// inside a list view: the thumbnail (when the type has a picture), the name, "Quantité restante
// : n", the unit price in XOF and the stepper (minus while the count is above 0, the count,
// plus). The count is the screen's cart quantity, so a remade row never passes the remaining
// quantity.
class TicketCartTile {
public:
    static constexpr int kHeight = 82;
    static constexpr int kSpacing = 9;

    // The presale price when above 0, else the promotional price when above 0, else the selling
    // price.
    static double unitPrice(const TicketModel& ticket);
    // The unit price in the one money form: "2 500 F CFA".
    static QString priceText(const TicketModel& ticket);
    static QString remainingText(const TicketModel& ticket, const QString& language);

    // Where the stepper's buttons are in a row's rectangle.
    static QRect minusRect(const QRect& row);
    static QRect plusRect(const QRect& row);

    static void paint(QPainter& painter, const QRect& rect, const TicketModel& ticket, qint64 count,
                      const QPalette& palette, const QFont& font);
};

class TicketTypeListModel : public RecordListModel<TicketModel> {
public:
    explicit TicketTypeListModel(QObject* parent = nullptr);
};

// Paints TicketCartTile rows with the count given by countOf, and reports presses on the
// stepper: +1 for plus, -1 for minus (only while the count is above 0).
class TicketCartDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CountOf = std::function<qint64(const TicketModel&)>;
    TicketCartDelegate(QAbstractItemView* view, CountOf countOf);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void stepped(const TicketModel& ticket, int step);

private:
    CountOf m_countOf;
};
