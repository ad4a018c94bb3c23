/*
 * Draws the rows of a product picker and handles their taps, showing price and quantity fields on
 * a selected card. Clicks reach eventFilter() through the viewport, pass to tap() and leave
 * through report(), which gives the callback values read from the typed text. That text and the
 * editing flag are kept in m_states under the product id, shared by painting, editors and reports.
 * The model is only read here. syncEditors() has to run after a change of selection for the fields
 * to open or close.
 */
#include "app/presentation/components/selected_product_package.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/components/tile_painting.h"
#include "app/utils/typed_amount.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <QStyle>

#include <cmath>
#include <limits>

using namespace TilePainting;

namespace {

using Rows = RecordListModel<SelectedProductPackage>;

constexpr int kSideMargin = 16;
constexpr int kVerticalMargin = 8;
constexpr int kPadding = 12;
constexpr int kPicture = 60;
constexpr int kCheck = 24;
constexpr int kPriceWidth = 80;
constexpr int kQuantityWidth = 60;
constexpr int kFieldHeight = 35;
constexpr int kFieldGap = 8;
const QColor kGrey = QColor(150, 150, 150);

// Painting, hit testing and field placement all start from this rectangle, so a change of margin
// moves them together. A row 400 wide gives a card 368 wide.
QRect cardOf(const QRect& row)
{
    return row.adjusted(kSideMargin, kVerticalMargin, -kSideMargin, -kVerticalMargin);
}

// Text and fields start 12 + 60 + 12 = 84 to the right of the card's left edge, past the picture.
int middleLeft(const QRect& card)
{
    return card.left() + kPadding + kPicture + kPadding;
}

// Leaves 12 + 24 + 12 = 48 at the right for the check box and the space on both its sides.
int middleRight(const QRect& card)
{
    return card.right() - kPadding - kCheck - kPadding;
}

// The grey shopping bag of a product without picture.
void paintBag(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF body(box.center().x() - 11, box.center().y() - 6, 22, 18);
    p.drawRoundedRect(body, 2, 2);
    // Angles count in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse as
    // the handle. Its ends come out 1 above the body's top edge.
    p.drawArc(QRectF(body.center().x() - 6, body.top() - 8, 12, 14), 0, 180 * 16);
    p.restore();
}

// The grey symbol of a picture that could not be had: a frame crossed out.
void paintNoPicture(QPainter& p, const QRectF& box, const QColor& color)
{
    paintNetworkImagePlaceholder(p, box, color);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.center() + QPointF(-14, -14), box.center() + QPointF(14, 14));
    p.restore();
}

// A small field that keeps whatever is typed and, when the amount reader cannot take it, says so:
// a red frame and the reason on hover, never characters dropped behind the merchant's back.
QLineEdit* field(const QString& objectName, const QString& hint, int width, TypedAmount::Rules rules)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setFixedSize(width, kFieldHeight);
    // The refused rule stands last because it weighs as much as the focus rule; the later one
    // wins, so a refused field stays red while it is being typed in.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(128, 128, 128, 110); border-radius: 8px; padding: 0 4px;"
                                       " font-size: 13px; } QLineEdit:focus { border: 1px solid #DC5D2A; }"
                                       " QLineEdit[refused=\"true\"] { border: 1px solid #D32F2F; color: #D32F2F; }"));
    const auto check = [edit, rules](const QString& text) {
        const bool refused = TypedAmount::cannotTake(text, rules);
        // Nothing is restyled unless the verdict flips. A property not yet set reads as false, so
        // a field that starts out valid is left alone.
        if (edit->property("refused").toBool() == refused)
            return;
        edit->setProperty("refused", refused);
        edit->setToolTip(refused ? TypedAmount::read(text, rules).message() : QString());
        // A style sheet does not notice a changed dynamic property by itself; unpolishing and
        // polishing makes it match the rules again, so the property must be set first.
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    };
    // textChanged also fires for setText(), so text put back into a newly opened field is checked
    // at once.
    QObject::connect(edit, &QLineEdit::textChanged, edit, check);
    return edit;
}

// Must agree with the rules built in readQuantity(), or the field could accept a text that is then
// reported as no quantity.
TypedAmount::Rules quantityRules(const ProductModel& product)
{
    TypedAmount::Rules rules = TypedAmount::quantity;
    rules.decimalsAllowed = product.isDecimal;
    return rules;
}

} // namespace

SelectedProductPackageDelegate::SelectedProductPackageDelegate(QAbstractItemView* view, OnSelectionChanged onSelectionChanged)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_onSelectionChanged(std::move(onSelectionChanged))
    , m_images(new NetworkImageRows(view))
{
    // An item view receives its mouse events on the viewport, so the filter is installed there and
    // not on the view.
    view->viewport()->installEventFilter(this);
    // The press feedback: the pressed row shrinks to 95 % and grows back on release.
    m_press.setDuration(200);
    m_press.setStartValue(1.0);
    m_press.setEndValue(0.95);
    m_press.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this] {
        if (m_view)
            m_view->viewport()->update();
    });
}

// Looks up without creating an entry and returns null for an unknown product. The pointer leads
// into the map, so use it at once and do not keep it.
const SelectedProductPackageDelegate::RowState* SelectedProductPackageDelegate::rowState(const QString& productId) const
{
    const auto found = m_states.constFind(productId);
    return found == m_states.constEnd() ? nullptr : &*found;
}

// Creates the entry on first use and never reseeds it, so typed text outlives repaints, closed
// editors and changes in the model. With no price or quantity in the row, the fields start with
// the catalogue selling price and "1". Being const, it can be called from paint() and
// createEditor().
SelectedProductPackageDelegate::RowState& SelectedProductPackageDelegate::stateFor(const SelectedProductPackage& row) const
{
    auto found = m_states.find(row.product.productId);
    if (found != m_states.end())
        return *found;
    RowState state;
    state.priceText = TypedAmount::fieldText(row.price ? *row.price : row.product.sellingPrice.toDouble());
    state.quantityText = row.quantity ? TypedAmount::fieldText(*row.quantity) : QStringLiteral("1");
    return *m_states.insert(row.product.productId, state);
}

// Has three outcomes: a number, nothing for an empty field, or not a number for text that does not
// read. Nothing means no price of its own, for which priceLine() shows the catalogue price.
std::optional<double> SelectedProductPackageDelegate::readPrice(const QString& text)
{
    const TypedAmount::Reading reading = TypedAmount::read(text);
    if (reading.fault == TypedAmount::Fault::empty)
        return std::nullopt;
    // A price that does not read is kept as not a number, which creation refuses: the catalogue
    // price is never put in its place without a word.
    return reading.ok() ? reading.value : std::numeric_limits<double>::quiet_NaN();
}

double SelectedProductPackageDelegate::readQuantity(const QString& text, bool decimalsAllowed)
{
    TypedAmount::Rules rules = TypedAmount::quantity;
    rules.decimalsAllowed = decimalsAllowed;
    const TypedAmount::Reading reading = TypedAmount::read(text, rules);
    // An emptied field means one piece, the same default that stateFor() and quantityLine() use.
    if (reading.fault == TypedAmount::Fault::empty)
        return 1.0;
    // What does not read (or is too long) counts as no quantity, which creation refuses.
    return reading.ok() ? reading.value : 0.0;
}

QString SelectedProductPackageDelegate::realText(double value)
{
    return rec::Number(value).toString();
}

QString SelectedProductPackageDelegate::priceLine(const SelectedProductPackage& row)
{
    return NumFormat::money(row.price ? *row.price : row.product.sellingPrice.toDouble());
}

QString SelectedProductPackageDelegate::quantityLine(const SelectedProductPackage& row)
{
    return Texts::qty() + (row.quantity ? realText(*row.quantity) : QStringLiteral("1"));
}

// A price typed in that equals the catalogue price does not count as changed: 1500 against 1500
// shows no chip, 1400 does.
bool SelectedProductPackageDelegate::showsChangedPrice(const SelectedProductPackage& row)
{
    return row.price && *row.price != row.product.sellingPrice.toDouble();
}

// The strip is 80 + 8 + 60 = 148 wide and ends 12 above the card's bottom; the + 1 is there
// because QRect::bottom() is the last row inside. paint() writes its price line in the same place,
// so text and fields replace each other without a jump.
QRect SelectedProductPackageDelegate::fieldsRect(const QRect& row)
{
    const QRect card = cardOf(row);
    return QRect(middleLeft(card), card.bottom() - kPadding - kFieldHeight + 1, kPriceWidth + kFieldGap + kQuantityWidth, kFieldHeight);
}

// Price and quantity come from the typed text, not from the model. The product's entry should
// already exist, as it does after tap() or createEditor(), since the lookup would otherwise insert
// a default one.
void SelectedProductPackageDelegate::report(const ProductModel& product, bool selected) const
{
    const RowState& state = m_states[product.productId];
    if (m_onSelectionChanged)
        m_onSelectionChanged(product, selected, readPrice(state.priceText), readQuantity(state.quantityText, product.isDecimal));
}

void SelectedProductPackageDelegate::tap(const QModelIndex& index)
{
    const SelectedProductPackage* row = Rows::recordAt(index);
    if (!row)
        return;
    // The callback may change the model and leave the row pointer dangling, so the work goes on
    // with a copy.
    const SelectedProductPackage copy = *row;
    RowState& state = stateFor(copy);
    // Set before the report, so that the flag is in place if the callback leads to syncEditors().
    // Deselecting does not clear it; the other users test isSelected as well.
    if (!copy.isSelected)
        state._editing = true;
    report(copy.product, !copy.isSelected);
}

// Brings the open editors in line with the model and m_states. Rows already in the right state are
// skipped, so it can be called repeatedly without rebuilding fields that are in use.
void SelectedProductPackageDelegate::syncEditors()
{
    if (!m_view || !m_view->model())
        return;
    QAbstractItemModel* model = m_view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, 0);
        const SelectedProductPackage* row = Rows::recordAt(index);
        // Uses the lookup that creates nothing, so a pass over a long list adds no entries.
        const RowState* state = row ? rowState(row->product.productId) : nullptr;
        const bool open = row && row->isSelected && state && state->_editing;
        if (open && !m_view->isPersistentEditorOpen(index))
            m_view->openPersistentEditor(index);
        else if (!open && m_view->isPersistentEditorOpen(index))
            m_view->closePersistentEditor(index);
    }
}

QSize SelectedProductPackageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(rowWidth(option), kHeight);
}

void SelectedProductPackageDelegate::paintPicture(QPainter& p, const QRect& box, const SelectedProductPackage& row, int rowIndex) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), 8, 8);
    p.fillPath(clip, QColor(238, 238, 238));
    const QString address = row.product.imageUrl.value_or(QString());
    if (address.isEmpty()) {
        paintBag(p, box, kGrey);
    } else {
        const qreal ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
        // The loader is asked for device pixels: at a ratio of 2 the 60 × 60 picture is requested
        // as 120 × 120. The same size must go to every loader call here, as it is passed along
        // with the address.
        const QSize pixels = QSize(kPicture, kPicture) * ratio;
        NetworkImageLoader& loader = NetworkImageLoader::instance();
        if (const std::optional<QPixmap> picture = loader.picture(address, pixels)) {
            // A picture can be present and still be only a fallback, so this is tested before
            // anything is drawn from it.
            if (loader.gaveFallback(address, pixels)) {
                paintNoPicture(p, box, kGrey);
            } else {
                // The clip rounds the picture's corners and lasts until the restore at the end.
                p.setClipPath(clip);
                p.drawPixmap(box, *picture);
            }
        } else {
            // Records which row wants this picture at this size, and draws the placeholder for
            // now.
            m_images->note(address, pixels, rowIndex);
            paintNetworkImagePlaceholder(p, box, kGrey);
        }
    }
    p.restore();
}

void SelectedProductPackageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SelectedProductPackage* row = Rows::recordAt(index);
    if (!row)
        return;
    const RowState& state = stateFor(*row);
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRect card = cardOf(option.rect);
    // The pressed row stays recorded after the release, which lets the same card play the way back
    // to full size.
    if (index.row() == m_pressedRow) {
        const qreal scale = m_press.currentValue().toReal();
        const QPointF centre = QRectF(card).center();
        // Moving the origin to the card's centre and back makes the card shrink around its middle;
        // scaling alone would pull it towards the viewport's corner. At 0.95 a card 368 wide is
        // drawn about 350 wide.
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
    }
    const bool night = option.widget && isNightTheme(option.widget->window());
    p.setPen(row->isSelected ? QPen(kAccent, 2) : QPen(night ? QColor(80, 80, 80) : QColor(224, 224, 224), 1));
    p.setBrush(night ? option.widget->window()->palette().color(QPalette::Window).lighter(135) : QColor(Qt::white));
    // The inset of 1 keeps the 2 wide outline of a selected card inside the card.
    p.drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);

    paintPicture(p, QRect(card.left() + kPadding, card.center().y() - kPicture / 2, kPicture, kPicture), *row, index.row());

    const QColor text = option.palette.color(QPalette::Text);
    const int left = middleLeft(card);
    // On a very narrow view the middle column could drop to zero or below, so at least 10 is kept
    // for measuring and eliding.
    const int width = std::max(10, middleRight(card) - left);
    int y = card.top() + kPadding;
    y += wrappedText(&p, QRect(left, y, width, 0), row->product.name, TilePainting::font(option.font, 16, QFont::Bold), text, 2);
    if (!row->product.reference.isEmpty()) {
        const QFont small = TilePainting::font(option.font, 12);
        p.setFont(small);
        p.setPen(kGrey);
        const QFontMetrics metrics(small);
        p.drawText(QRect(left, y + 2, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(Texts::refColon() + row->product.reference, Qt::ElideRight, width));
    }
    // While the fields are open they take this place, so price, chip and quantity are not painted
    // beneath them.
    if (!(row->isSelected && state._editing)) {
        // Keeps the position and height of the fields but widens the strip from 148 to the whole
        // middle column.
        const QRect line = fieldsRect(option.rect).adjusted(0, 0, width - fieldsRect(option.rect).width(), 0);
        const QFont priceFont = TilePainting::font(option.font, 14, QFont::DemiBold);
        const QString price = priceLine(*row);
        p.setFont(priceFont);
        p.setPen(row->isSelected ? kAccent : kGrey);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, price);
        int x = line.left() + QFontMetrics(priceFont).horizontalAdvance(price) + 8;
        const QFont chipFont = TilePainting::font(option.font, 11, QFont::DemiBold);
        if (showsChangedPrice(*row)) {
            // Called without a painter to learn the chip's size, which is needed to centre it
            // vertically before it is drawn.
            const QSize chip = pill(nullptr, {}, Texts::priceChanged(), chipFont, {}, {});
            x += pill(&p, QPoint(x, line.center().y() - chip.height() / 2), Texts::priceChanged(), chipFont, Qt::white, kAccent)
                     .width()
                 + 8;
        }
        p.setFont(TilePainting::font(option.font, 13));
        p.setPen(withOpacity(text, 0.75));
        // The quantity takes what is left after the price and the chip; a long price can use up
        // the line, and the width then stops at 0.
        p.drawText(QRect(x, line.top(), std::max(0, line.right() - x), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   quantityLine(*row));
    }

    // The check box.
    const QRectF check(card.right() - kPadding - kCheck + 1, card.center().y() - kCheck / 2.0, kCheck, kCheck);
    if (row->isSelected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(check, 6, 6);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = check.center();
        p.drawPolyline(QList<QPointF>{c + QPointF(-5, 0), c + QPointF(-1.5, 4), c + QPointF(5.5, -4)});
    } else {
        p.setPen(QPen(kGrey, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(check.adjusted(1, 1, -1, -1), 6, 6);
    }
    p.restore();
}

// Turns a left press and release on the same card into a tap. Events other than press, release and
// double click go on to the base class, and other mouse buttons pass through untouched.
bool SelectedProductPackageDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_view || watched != m_view->viewport()
        || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
            && event->type() != QEvent::MouseButtonDblClick))
        return QStyledItemDelegate::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = m_view->indexAt(at);
    const bool inCard = index.isValid() && cardOf(m_view->visualRect(index)).contains(at);
    // Qt sends a double click in place of the second press, so it is handled as a press; otherwise
    // the second of two quick taps would lose its feedback.
    if (event->type() != QEvent::MouseButtonRelease) {
        if (!inCard)
            return false;
        m_pressedRow = index.row();
        m_press.setDirection(QAbstractAnimation::Forward);
        m_press.start();
        // Swallowing the press keeps the view from running its own press handling for the card.
        return true;
    }
    // Releasing on another row, or in the margin around the card, gives up the tap.
    const bool tapped = inCard && index.row() == m_pressedRow;
    // If the shrinking is still running, the change of direction turns it round where it is and
    // start() does nothing; if it has finished, start() plays it back from 0.95.
    m_press.setDirection(QAbstractAnimation::Backward);
    m_press.start();
    if (tapped)
        tap(index);
    return tapped;
}

QWidget* SelectedProductPackageDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const SelectedProductPackage* row = Rows::recordAt(index);
    if (!row)
        return nullptr;
    // The edit handlers below outlive the row pointer, so they capture a copy of the product.
    const ProductModel product = row->product;
    const RowState& state = stateFor(*row);
    auto* editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("packageRowFields_") + product.productId);
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFieldGap);
    QLineEdit* price = field(QStringLiteral("packageRowPrice"), Texts::price(), kPriceWidth, TypedAmount::Rules{});
    // Filled from the kept text, so an editor that is closed and opened again shows what was
    // typed. setText() does not emit textEdited, so opening a row reports nothing.
    price->setText(state.priceText);
    auto* suffix = new QLabel(QStringLiteral("FCFA"), price);
    suffix->setStyleSheet(QStringLiteral("QLabel { color: gray; font-size: 10px; border: none; background: transparent; }"));
    suffix->adjustSize();
    suffix->move(kPriceWidth - suffix->width() - 5, (kFieldHeight - suffix->height()) / 2);
    // Reserves the suffix's width at the right, so typed digits do not run under the currency
    // label.
    price->setTextMargins(0, 0, suffix->width() + 2, 0);
    QLineEdit* quantity = field(QStringLiteral("packageRowQuantity"), Texts::qty2(), kQuantityWidth,
                                quantityRules(product));
    quantity->setText(state.quantityText);
    // The hints only guide on-screen keyboards; other input is still judged by the check in
    // field().
    quantity->setInputMethodHints(product.isDecimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(price);
    layout->addWidget(quantity);
    layout->addStretch(1);
    // The handlers belong to the editor, which the view's viewport may keep after the delegate is
    // gone, so they test this pointer first.
    QPointer<const SelectedProductPackageDelegate> self(this);
    const QString id = product.productId;
    connect(price, &QLineEdit::textEdited, editor, [self, id, product](const QString& text) {
        if (!self)
            return;
        // The text must be stored before the report, because report() reads it back from m_states.
        self->m_states[id].priceText = text;
        self->report(product, true);
    });
    connect(quantity, &QLineEdit::textEdited, editor, [self, id, product](const QString& text) {
        if (!self)
            return;
        self->m_states[id].quantityText = text;
        // Reports the product as selected, since syncEditors() opens the fields only on selected
        // rows.
        self->report(product, true);
    });
    return editor;
}

void SelectedProductPackageDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // The fields keep what was typed: a redraw never rewrites them.
}

void SelectedProductPackageDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // Edits are reported as they are typed, never written into the model.
}

void SelectedProductPackageDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Uses the row's current rectangle, so the fields follow their card when the view lays out its
    // rows again.
    editor->setGeometry(fieldsRect(option.rect));
}
