#pragma once

#include "app/data/models/store_and_restaurant/order_product_model.h"

#include "app/presentation/components/network_image.h"
#include "app/presentation/components/record_list_model.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

class QAbstractItemView;
class QPainter;
class QPalette;

// One product line of an order in the detail screen, painted by OrderDetailTileDelegate inside a
// list view, compact so that a long order reads on one screen: the picture (40 × 40, through
// NetworkImageLoader), beside it the name with the line's total at the right end, under them on
// one row (wrapping only when too narrow) the quantity, the unit price, the variant, the
// supplements and the comment, each only when the line has it.
class OrderDetailTile {
public:
    static constexpr int kPictureSide = 40;
    static constexpr int kPadding = 6;

    explicit OrderDetailTile(OrderProductModel line) : line(std::move(line)) {}
    OrderProductModel line;

    // The nearest whole number (halves away from zero).
    static qint64 rounded(double value);
    static QString unitPriceText(const OrderProductModel& line);  // "1500 FCFA"
    static QString quantityText(const OrderProductModel& line);   // "x3"
    static std::optional<QString> variantText(const OrderProductModel& line, const QString& language);
    static QString supplementsTitle(const QString& language);
    static QStringList supplementChips(const OrderProductModel& line); // "1 × Fromage"
    // None for a line without a comment (empty, or the backend's "Pas de commentaire").
    static std::optional<QString> commentTitle(const OrderProductModel& line, const QString& language);
    static QString totalText(const OrderProductModel& line, const QString& language); // "Prix total: 3000 FCFA"
    static QString pictureAddress(const OrderProductModel& line) { return line.image.value_or(QString()); }

    // Paints the line into rect (measures only when painter is null) and gives its height;
    // pictureArea receives where the picture goes.
    int draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& font, qreal pixelRatio,
             QRect* pictureArea = nullptr) const;
};

// The lines of an order, in order.
class OrderLineListModel : public RecordListModel<OrderProductModel> {
public:
    explicit OrderLineListModel(QObject* parent = nullptr);
};

// Paints OrderLineListModel rows, 3 px apart. Pictures are asked for only by the rows it paints;
// when one is ready, only the rows that asked for it are repainted.
class OrderDetailTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpacing = 3;
    explicit OrderDetailTileDelegate(QAbstractItemView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QAbstractItemView> m_view;
    mutable NetworkImageRows m_pictures;
};
