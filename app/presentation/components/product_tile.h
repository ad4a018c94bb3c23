#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/state/merchant_state.h"

#include <QColor>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <functional>

class MerchantBloc;
class QAbstractItemView;
class QPainter;
class QPalette;

// What sets the product rows apart from the supplement rows: the switch request they send, the
// states of that request, and the colours of the picture placeholder and of the price label.
struct ProductTileKind {
    // Runs once the switch request has ended, with the last state it emitted.
    using SwitchEnded = std::function<void(const MerchantStatePtr& last)>;

    QString name; // "product", "supplement"
    // What a switch of the item writes on, in the record of unsettled writes.
    std::function<QString(const QString& productId)> target;
    // Sends the switch through `write` (the tab's WriteAction), the machine telling its states.
    std::function<void(MerchantBloc&, const QString& productId, WriteSender write, QObject* context, SwitchEnded ended)> send;
    std::function<bool(const MerchantStatePtr&)> isLoading;
    std::function<bool(const MerchantStatePtr&)> isSuccess;
    std::function<bool(const MerchantStatePtr&)> isError;
    // What the merchant reads of a switch that ended in the error state.
    std::function<QString(const MerchantStatePtr&)> failureText;
    bool accentPlaceholder = false; // tinted with the accent, else grey
    QColor priceTint;

    static const ProductTileKind& product();
    static const ProductTileKind& supplement();
};

// The row of one catalogue item with its sale switch, painted by ProductTileDelegate: the
// picture in a rounded 60 × 60 box, the name in bold with the description under it (two lines in
// all), the price label, and the switch at the right.
class ProductTile {
public:
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
    static inline const QColor kOrange = QColor::fromRgba(0xFFFF9800);
    static inline const QColor kSwitchOn = QColor::fromRgba(0xFF2E9E4F);
    static constexpr int kPictureSide = 60;
    static constexpr int kPadding = 12;
    static constexpr QSize kSwitchSize{46, 26};

    ProductTile(const ProductTileKind& kind, ProductModel item) : kind(kind), item(std::move(item)) {}

    const ProductTileKind& kind;
    ProductModel item;
    qreal switchPosition = 0; // 0 off, 1 on; between while it moves
    bool switchEnabled = true;
    bool pressed = false;

    // The first present of fileAvant, imageUrl and file; empty when none is.
    static QString pictureAddress(const ProductModel& item);
    // The selling price rounded (halves away from zero) and " XOF".
    static QString priceText(const ProductModel& item);
    // The name, then a line break and the description when there is one.
    static QString text(const ProductModel& item);
    // Where the switch of a row painted into rect lies.
    static QRect switchRect(const QRect& rect);

    // Paints the row into rect (measures only when painter is null); gives its height.
    int draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& font, qreal pixelRatio) const;
};

// The supplement row: the same row with the supplement's request and colours.
class SupplementTile : public ProductTile {
public:
    explicit SupplementTile(ProductModel item) : ProductTile(ProductTileKind::supplement(), std::move(item)) {}
};

// The rows of a catalogue tab and the state of their switches. A switch turned by the merchant
// waits for the reply to the request it sent; that wait is kept by the item's product id, so it
// lives on when the tab lists its items again. The backend's switch takes no value, it flips the
// flag, and a second one would undo the first: a switch goes through the write pipeline, and one
// whose outcome is unknown holds its item (drawn neither on nor off) until a look-up, whoever
// made it, reads the list. A press of a held item's switch sends nothing and is told to the tab
// (held callback). Every switch of the model is disabled while the machine's current state is the
// kind's loading state, and while one of its switches waits.
class ProductTileModel : public RecordListModel<ProductModel> {
public:
    // Told with the product id and the switch's new value, each time a switch changes.
    using OnChanged = std::function<void(const QString& productId, bool value)>;

    ProductTileModel(const ProductTileKind& kind, MerchantBloc* bloc, QObject* parent = nullptr);

    const ProductTileKind& kind() const { return m_kind; }
    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }
    // Told with what the merchant reads when a switch was not made (or is being checked).
    void setOnFailed(std::function<void(const QString& text)> onFailed) { m_onFailed = std::move(onFailed); }
    // Told with the product id when a held item's switch is pressed.
    void setOnHeld(std::function<void(const QString& productId)> onHeld) { m_onHeld = std::move(onHeld); }
    // How the switches are sent: the tab's write, which holds and follows each item's switch.
    void setSender(WriteSender sender) { m_sender = std::move(sender); }

    bool isOn(int row) const;
    bool switchesEnabled() const;
    bool isWaiting(const QString& productId) const { return m_waiting.contains(productId); }
    // A switch of the item whose outcome is not known yet holds it.
    bool isUnsettled(const QString& productId) const;
    // Turns the row's switch over (when the switches are enabled): sends the request and tells
    // the change. Gives whether it did. A held item's switch sends nothing.
    bool toggle(int row);
    void repaintAll();

private:
    void onState(const MerchantStatePtr& state);
    void onSwitchEnded(const QString& productId, bool value, const MerchantStatePtr& last);

    const ProductTileKind& m_kind;
    QPointer<MerchantBloc> m_bloc;
    QHash<QString, bool> m_waiting; // product id -> the value set, until the reply
    std::function<void(const QString&)> m_onHeld;
    OnChanged m_onChanged;
    std::function<void(const QString&)> m_onFailed;
    WriteSender m_sender;
};

// Paints ProductTileModel rows 5 px apart and turns a switch on a click on it. Pressing a row
// shrinks it to 95 % over 150 ms; releasing brings it back. A switch slides over 300 ms.
class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpacing = 5;

    explicit ProductTileDelegate(QAbstractItemView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void repaint(const QModelIndex& index) const;

    QPointer<QAbstractItemView> m_view;
    mutable NetworkImageRows m_pictures;
    QPersistentModelIndex m_pressed;
    QVariantAnimation m_press;
    QString m_sliding; // the product id whose switch slides
    QVariantAnimation m_slide;
};
