#pragma once

#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/utils/enums.h"

#include "app/presentation/components/record_list_model.h"

#include <QColor>
#include <QDate>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

class QPainter;
class QPalette;

// The card of one order in the order tabs, painted by OrderTileDelegate inside a list view: the
// time and the status badge, "#" and the reference, the first three product lines, the
// collector and "reserved" labels, the driver box and the comment box. The status is the tab's;
// the card shows the same whatever it is, and hands it to the detail screen that a click opens.
class OrderTile {
public:
    // The accent of the order views, in place of the merchant's own colour.
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
    static constexpr int kPadding = 12;

    OrderTile(OrderModel order, OrderStatus status) : order(std::move(order)), status(status) {}

    OrderModel order;
    OrderStatus status;

    // "Aujourd'hui à: 14:05" for an order of today, else the short date and the time
    // ("14/12/2026 14:05"); a date that does not read shows as written.
    static QString timeText(const OrderModel& order, const QDate& today, const QString& language);
    // "#" + reference, empty when there is none.
    static QString referenceText(const OrderModel& order);
    // The badge's text: the backend's status text, which it writes in French; in English, the
    // English for the statuses an order goes through ("En attente" reads "Pending"). A status
    // not known here shows as the backend wrote it.
    static QString statusText(const OrderModel& order, const QString& language);
    // Blue for code "02", red for "08", green for "07", grey otherwise.
    static QColor badgeColor(const QString& code);
    // One product of the row: "Burger", "x2", followed by ", " or not.
    struct ProductItem {
        QString name;
        QString quantity;
        bool separator = false;
        bool operator==(const ProductItem&) const = default;
    };
    static std::vector<ProductItem> productItems(const OrderModel& order);
    // "+2 autres articles" when the order has more than three lines, else empty.
    static QString moreText(const OrderModel& order);
    // The whole product row as one text: "Burger x2, Frites x1, Coca x3, +2 autres articles".
    static QString productsText(const OrderModel& order);
    static QString collectorText(const OrderModel& order, const QString& language);
    // "Réservée" / "Reserved" when the order is for later.
    static std::optional<QString> reservedText(const OrderModel& order, const QString& language);
    // The driver box's text when there is a box: the name, then the number when the setting
    // "ShowDeliveryDriverNumberOnOrder" is "1".
    static std::optional<QString> driverText(const OrderModel& order);
    // The comment box's text, none for "Pas de commentaire".
    static std::optional<QString> commentText(const OrderModel& order);

    // Paints the card into rect (measures only when painter is null); gives its height.
    int draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& font, bool hovered) const;
};

// The orders of a tab, each with the tab's status.
class OrderListModel : public RecordListModel<OrderModel> {
public:
    explicit OrderListModel(OrderStatus status, QObject* parent = nullptr);
    OrderStatus status() const { return m_status; }

private:
    OrderStatus m_status;
};

// Paints the rows of an OrderListModel as OrderTile cards, 5 px apart.
class OrderTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpacing = 5;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
