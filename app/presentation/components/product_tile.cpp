/*
 * Draws list rows that carry an on/off switch and takes a tap on that switch through to a write.
 * The delegate turns a release on the switch into ProductTileModel::toggle, which notes the wanted
 * value in m_waiting, sends an event to the bloc and gets the result back in onSwitchEnded.
 * Painting reads the same model: a waiting value goes before the record's own, and one waiting
 * entry locks the switches of the whole list. ProductTileKind supplies the event and state types,
 * so products and supplements share the code. ProductTile::draw both measures and paints.
 */
#include "app/presentation/components/product_tile.h"

#include "app/data/writes/sellable_switch_write.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/state/list_request.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace TilePainting;

namespace {

// Binds one family of event and state types to plain callables, so the model and the delegate need
// no templates. Event must be constructible from a product id and a moved-in WriteSender; the
// failure text is empty for a state that is not Error.
template <typename Event, typename Loading, typename Success, typename Error>
ProductTileKind tileKind(const char* name, SellableSwitchWrite::Item item, bool accentPlaceholder, const QColor& priceTint)
{
    return {QString::fromLatin1(name),
            [item](const QString& productId) { return SellableSwitchWrite::target(item, productId); },
            [](MerchantBloc& bloc, const QString& productId, WriteSender write, QObject* context, ProductTileKind::SwitchEnded ended) {
                bloc.add(Event(productId, std::move(write)), context, std::move(ended));
            },
            stateIs<Loading>,
            stateIs<Success>,
            stateIs<Error>,
            [](const MerchantStatePtr& state) {
                const auto* failed = stateAs<Error>(state);
                return failed ? failed->data : QString();
            },
            accentPlaceholder,
            priceTint};
}

// The supplement placeholder: a plate with a plus over it.
void paintSupplementPlaceholder(QPainter& painter, const QRectF& box, const QColor& color)
{
    // Everything scales with the box's shorter side: a 100 x 100 box gives a plate 42 across, an
    // inner ring of 25.2, a pen 3.5 wide and a plus about 10 long. The pen stays at least 1.5 wide
    // in small boxes.
    const qreal side = std::min(box.width(), box.height()) * 0.42;
    const QRectF plate(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max<qreal>(1.5, side / 12), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(plate);
    painter.drawEllipse(plate.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2));
    const QPointF c = plate.center();
    painter.drawLine(QPointF(c.x() - side * 0.12, c.y()), QPointF(c.x() + side * 0.12, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - side * 0.12), QPointF(c.x(), c.y() + side * 0.12));
    painter.restore();
}

} // namespace

const ProductTileKind& ProductTileKind::product()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const ProductTileKind kind
        = tileKind<OnOffProductEvent, OnOffProductLoadingState, OnOffProductSuccessState, OnOffProductErrorState>(
            "product", SellableSwitchWrite::Item::product, false, ProductTile::kAccent);
    return kind;
}

const ProductTileKind& ProductTileKind::supplement()
{
    static const ProductTileKind kind
        = tileKind<OnOffSupplementEvent, OnOffSupplementLoadingState, OnOffSupplementSuccessState, OnOffSupplementErrorState>(
            "supplement", SellableSwitchWrite::Item::supplement, true, ProductTile::kOrange);
    return kind;
}

QString ProductTile::pictureAddress(const ProductModel& item)
{
    // The first address that is present wins, in this order; being present is the test, not being
    // non-empty. An item with none of the three gives an empty string.
    for (const std::optional<QString>* address : {&item.fileAvant, &item.imageUrl, &item.file}) {
        if (address->has_value())
            return **address;
    }
    return {};
}

QString ProductTile::priceText(const ProductModel& item)
{
    return NumFormat::money(item.sellingPrice.toDouble());
}

QString ProductTile::text(const ProductModel& item)
{
    if (!item.description)
        return item.name;
    return item.name + QLatin1Char('\n') + *item.description;
}

QRect ProductTile::switchRect(const QRect& rect)
{
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // QRect::right() is left + width - 1, so 1 is added back to end the switch exactly at the
    // padded edge. Painting and the delegate's hit test both take the position from here and so
    // stay in step.
    return QRect(QPoint(inner.right() + 1 - kSwitchSize.width(), inner.center().y() - kSwitchSize.height() / 2), kSwitchSize);
}

// Without a painter this only measures: it returns the height the same item would be painted at
// for that width. The height of rect is ignored in both cases, which lets sizeHint pass 0.
int ProductTile::draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& baseFont, qreal pixelRatio) const
{
    const QColor text = palette.color(QPalette::Text);
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    // Beside the picture, before the switch: the name and description, then the price.
    const int left = inner.left() + kPictureSide + 12;
    // The floor of 40 keeps the wrapping width positive when the row is too narrow for picture,
    // text and switch.
    const int width = std::max(40, inner.right() + 1 - kSwitchSize.width() - 12 - left);
    const QFont nameFont = font(baseFont, 15, QFont::Bold);
    const QFont descriptionFont = font(baseFont, 13);
    const QFont priceFont = font(baseFont, 12, QFont::DemiBold);
    const int nameHeight = wrappedText(nullptr, QRect(0, 0, width, 0), item.name, nameFont, text, 2);
    const bool nameOnOneLine = nameHeight <= QFontMetrics(nameFont).height();
    // A name that wraps to a second line takes the description's place, so the text block has at
    // most two lines above the price.
    const bool showsDescription = item.description && !item.description->isEmpty() && nameOnOneLine;
    const int descriptionHeight = showsDescription ? QFontMetrics(descriptionFont).height() : 0;
    const int priceHeight = pill(nullptr, {}, priceText(item), priceFont, text, {}).height();
    // The taller of picture and text sets the height: a name of 20, a description of 17, the gap
    // of 6 and a price of 22 need 65, which counts only if the picture is lower than that.
    const int contentHeight = std::max(kPictureSide, nameHeight + descriptionHeight + 6 + priceHeight);
    const int height = contentHeight + 2 * kPadding;
    if (!painter)
        return height;

    const QRect row(rect.topLeft(), QSize(rect.width(), height));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(withOpacity(text, 0.12), 1));
    painter->setBrush(palette.color(QPalette::Base));
    // The half-pixel inset centres the 1-wide border on pixels and keeps it inside the row.
    painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // The picture, or its placeholder while it loads.
    const QRect picture(inner.left(), inner.top() + (contentHeight - kPictureSide) / 2, kPictureSide, kPictureSide);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(picture), 10, 10);
    // This inner save confines the rounded clip to the picture; without its restore the texts and
    // the switch would be clipped away.
    painter->save();
    painter->setClipPath(clip);
    painter->fillPath(clip, kind.accentPlaceholder ? withOpacity(kAccent, 0.15) : withOpacity(text, 0.08));
    if (const std::optional<QPixmap> pixmap
        = NetworkImageLoader::instance().picture(pictureAddress(item), picture.size() * pixelRatio)) {
        painter->drawPixmap(picture, *pixmap);
    } else if (kind.accentPlaceholder) {
        paintSupplementPlaceholder(*painter, QRectF(picture), kAccent);
    } else {
        paintNetworkImagePlaceholder(*painter, QRectF(picture), withOpacity(text, 0.4));
    }
    painter->restore();

    // Centres the text block: texts 58 high in a content height of 80 start 11 below the padded
    // top. The sum must match the one behind contentHeight.
    int y = inner.top() + (contentHeight - (nameHeight + descriptionHeight + 6 + priceHeight)) / 2;
    y += wrappedText(painter, QRect(left, y, width, 0), item.name, nameFont, text, 2);
    if (showsDescription)
        y += wrappedText(painter, QRect(left, y, width, 0), *item.description, descriptionFont, withOpacity(text, 0.6), 1);
    pill(painter, QPoint(left, y + 6), priceText(item), priceFont, kind.priceTint, withOpacity(kind.priceTint, 0.14));

    // The switch.
    const QRectF track = QRectF(switchRect(QRect(rect.topLeft(), QSize(rect.width(), height))));
    // Set after the picture and texts are painted, so only the switch is dimmed.
    if (!switchEnabled)
        painter->setOpacity(0.45);
    const QColor off = withOpacity(text, 0.25);
    const QColor on = kSwitchOn;
    const auto mix = [](int a, int b, qreal t) { return int(std::lround(a + (b - a) * t)); };
    // Alpha is blended along with the colour channels, because the off colour is translucent.
    // Position 0 gives off, 1 gives on, and values between follow the slide.
    const QColor fill = QColor(mix(off.red(), on.red(), switchPosition), mix(off.green(), on.green(), switchPosition),
                               mix(off.blue(), on.blue(), switchPosition), mix(off.alpha(), on.alpha(), switchPosition));
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 6;
    painter->setBrush(Qt::white);
    // The knob travels the track's width less its height, leaving a margin of 3 at both ends: on a
    // 40 x 24 track a knob of 18 moves 16, from 3 to 19, and ends at 37.
    painter->drawEllipse(QRectF(track.left() + 3 + switchPosition * (track.width() - track.height()), track.top() + 3, knob, knob));
    painter->restore();
    return height;
}

// ---- the model -------------------------------------------------------------------------------

ProductTileModel::ProductTileModel(const ProductTileKind& kind, MerchantBloc* bloc, QObject* parent)
    : RecordListModel<ProductModel>([](const ProductModel& item) { return item.name; }, parent)
    , m_kind(kind)
    , m_bloc(bloc)
{
    // A null bloc is accepted: the rows still show, but switchesEnabled stays false and toggle
    // does nothing.
    if (bloc)
        QObject::connect(bloc, &MerchantBloc::stateEmitted, this, [this](const MerchantStatePtr& state) { onState(state); });
}

bool ProductTileModel::isOn(int row) const
{
    if (row < 0 || row >= int(records().size()))
        return false;
    const ProductModel& item = records()[size_t(row)];
    // A switch under way shows the value asked for: a record with isSellable false reads as on
    // while true is waiting for its id.
    return m_waiting.value(item.productId, item.isSellable);
}

bool ProductTileModel::switchesEnabled() const
{
    // One switch runs at a time for the whole list, and a loading state of this kind on the bloc
    // locks it too, even when this model did not send the event.
    return m_bloc && m_waiting.isEmpty() && !m_kind.isLoading(m_bloc->state());
}

bool ProductTileModel::isUnsettled(const QString& productId) const
{
    return unsettledWriteOn(m_kind.target(productId)).has_value();
}

bool ProductTileModel::toggle(int row)
{
    if (!switchesEnabled() || row < 0 || row >= int(records().size()))
        return false;
    const QString productId = records()[size_t(row)].productId;
    // An item whose earlier write is still unsettled gets no second one; the holder is told
    // through m_onHeld instead.
    if (isUnsettled(productId)) {
        if (m_onHeld)
            m_onHeld(productId);
        return false;
    }
    // Read before the insert below, since isOn answers from m_waiting afterwards. The insert comes
    // before the send so that the switches are locked and onSwitchEnded has an entry to remove.
    const bool value = !isOn(row);
    m_waiting.insert(productId, value);
    repaintAll();
    m_kind.send(*m_bloc, productId, m_sender, this,
                [this, productId, value](const MerchantStatePtr& last) { onSwitchEnded(productId, value, last); });
    // Reports the new value without waiting for the result; onSwitchEnded reports the opposite one
    // if the write does not succeed.
    if (m_onChanged)
        m_onChanged(productId, value);
    return true;
}

void ProductTileModel::onSwitchEnded(const QString& productId, bool value, const MerchantStatePtr& last)
{
    // Removed first, so that isOn reads the record again and the list is unlocked when the
    // callbacks run. The repaint comes last to show what they changed.
    m_waiting.remove(productId);
    if (m_kind.isSuccess(last)) {
        // The switched value, whatever a list read before the switch ended said.
        if (m_onChanged)
            m_onChanged(productId, value);
    } else {
        // Not made, or held while it is checked: the list shows the item as it was.
        if (m_onChanged)
            m_onChanged(productId, !value);
        if (m_onFailed)
            m_onFailed(m_kind.failureText(last));
    }
    repaintAll();
}

void ProductTileModel::onState(const MerchantStatePtr& state)
{
    // The lock covers the whole list, so each of these states repaints all rows, not just the
    // switched one.
    if (m_kind.isLoading(state) || m_kind.isSuccess(state) || m_kind.isError(state))
        repaintAll();
}

void ProductTileModel::repaintAll()
{
    // An empty list has no first or last index to signal.
    if (!records().empty())
        emit dataChanged(index(0), index(int(records().size()) - 1));
}

// ---- the delegate ----------------------------------------------------------------------------

ProductTileDelegate::ProductTileDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view), m_pictures(view)
{
    m_press.setDuration(150);
    m_press.setStartValue(1.0);
    m_press.setEndValue(0.95);
    m_press.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this] { repaint(m_pressed); });
    m_slide.setDuration(300);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    // The slide is tied to a product id, not to a row, so the whole viewport is repainted rather
    // than one rectangle.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this] {
        if (m_view)
            m_view->viewport()->update();
    });
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const ProductTileModel*>(index.model());
    const ProductModel* item = ProductTileModel::recordAt(index);
    if (!model || !item)
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    ProductTile tile(model->kind(), *item);
    const bool on = model->isOn(index.row());
    tile.switchPosition = on ? 1.0 : 0.0;
    // The waiting check comes first: a row whose own switch is still running shows the wanted
    // value, not the midway position.
    if (!model->isWaiting(item->productId) && model->isUnsettled(item->productId)) {
        tile.switchPosition = 0.5; // being checked: neither on nor off
    } else if (item->productId == m_sliding && m_slide.state() == QAbstractAnimation::Running) {
        const qreal t = m_slide.currentValue().toReal();
        // Turning off runs the same animation mirrored: at t = 0.25 the knob stands at 0.75.
        tile.switchPosition = on ? t : 1.0 - t;
    }
    tile.switchEnabled = model->switchesEnabled();
    // Address and device-pixel size are the same as those draw passes to the picture loader.
    m_pictures.note(ProductTile::pictureAddress(*item), QSize(ProductTile::kPictureSide, ProductTile::kPictureSide) * ratio,
                    index.row());

    const QRect rect = option.rect.adjusted(0, 0, 0, -kSpacing);
    painter->save();
    // m_pressed is kept after the release, so the row can grow back from 0.95 to 1.0. Moving the
    // origin to the centre first makes it shrink evenly: a 400-wide tile loses 10 on each side.
    if (index == m_pressed && m_press.currentValue().isValid()) {
        const qreal scale = m_press.currentValue().toReal();
        const QPointF centre = QRectF(rect).center();
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
    }
    tile.draw(painter, rect, option.palette, option.font, ratio);
    painter->restore();
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const ProductTileModel*>(index.model());
    const ProductModel* item = ProductTileModel::recordAt(index);
    if (!model || !item)
        return {};
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    // The same drawing code measures the row, so its height cannot drift from what is painted. The
    // pixel ratio plays no part in measuring.
    const int height = ProductTile(model->kind(), *item).draw(nullptr, QRect(0, 0, std::max(width, 280), 0), option.palette, option.font, 1.0);
    return QSize(width, height + kSpacing);
}

bool ProductTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    auto* tiles = dynamic_cast<ProductTileModel*>(model);
    if (!tiles)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double-click in place of the second press of two quick taps; treating it as a
    // press lets the second tap count.
    case QEvent::MouseButtonDblClick:
        m_pressed = index;
        m_press.setDirection(QAbstractAnimation::Forward);
        // Changing the direction turns a running animation around where it is; start is needed
        // only when it has stopped.
        if (m_press.state() != QAbstractAnimation::Running)
            m_press.start();
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect row = option.rect.adjusted(0, 0, 0, -kSpacing);
        // The release must be in the pressed row and within 6 pixels of the switch, which makes
        // the target easier to hit. Elsewhere it only ends the press effect.
        const bool onSwitch = m_pressed == index && ProductTile::switchRect(row).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint());
        m_press.setDirection(QAbstractAnimation::Backward);
        if (m_press.state() != QAbstractAnimation::Running)
            m_press.start();
        if (onSwitch && index.isValid()) {
            // Copied before toggle, whose callbacks may change the records behind this index.
            const QString productId = ProductTileModel::recordAt(index) ? ProductTileModel::recordAt(index)->productId : QString();
            if (tiles->toggle(index.row())) {
                m_sliding = productId;
                // Starting a running animation has no effect, so it is stopped first to make the
                // slide begin at 0.
                m_slide.stop();
                m_slide.start();
            }
        }
        return true;
    }
    default:
        return false;
    }
}

void ProductTileDelegate::repaint(const QModelIndex& index) const
{
    if (m_view && index.isValid())
        m_view->viewport()->update(m_view->visualRect(index));
}
