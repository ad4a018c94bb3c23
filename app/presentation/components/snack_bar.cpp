/*
 * Shows short messages in two ways that share the same box painting and label styling. snackBar()
 * finds the MessageHost of its context, drops the current message and hands over a new
 * SnackBarMessage, which works out its own place among the page's controls and slides up to it.
 * StackSnackBar bypasses the host: its caller places the view, and an offset, often driven by an
 * animation, moves the painted box inside it.
 */
#include "app/presentation/components/snack_bar.h"

#include "app/data/models/record.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/message_clearance.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/navigation/message_host.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QTextEdit>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kCornerRadius = 7;
constexpr int kSideMargin = 15;
constexpr int kBottomMargin = 10;
constexpr int kTextSize = 14;

void styleMessageLabel(QLabel* label, const QColor& color)
{
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(kTextSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // HexArgb keeps the alpha of the colour, and the transparent background lets the rounded box
    // painted by the parent show behind the text.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

void paintBox(QWidget* widget, const QRectF& rect, const QColor& color, qreal radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect, radius, radius);
    painter.fillPath(box, color);
}

} // namespace

QColor snackBarBackground(const QWidget* widget)
{
    return AppThemes::standardMessageColors(isNightTheme(widget)).background;
}

QColor snackBarTextColor(const QWidget* widget)
{
    return AppThemes::standardMessageColors(isNightTheme(widget)).text;
}

// Both colours are filled in, so the message does not fall back to those of its theme source. An
// absent duration is passed on as it is and becomes the default in the SnackBarMessage
// constructor.
SnackBarOptions messageOptions(MessageKind kind, std::optional<std::chrono::milliseconds> duration)
{
    const MessageColors colors = activeTheme().messageColors(kind);
    return {colors.background, colors.text, duration};
}

void snackBar(QWidget* context, const QString& message, const SnackBarOptions& options)
{
    MessageHost* host = MessageHost::of(context);
    if (!host)
        return;
    host->removeCurrentSnackBar();
    host->showSnackBar(new SnackBarMessage(rec::normalizeMessageText(message), options, context));
}

// Colours are settled here and themeSource is not kept, so a message already on screen does not
// follow a later theme change.
SnackBarMessage::SnackBarMessage(const QString& text, const SnackBarOptions& options, const QWidget* themeSource)
    : m_label(new QLabel(text, this))
    , m_background(options.bgColor.value_or(snackBarBackground(themeSource)))
    , m_duration(options.duration.value_or(kSnackBarDefaultDuration))
{
    setObjectName(QStringLiteral("snackBar"));
    // It has no action of its own: a click on it reaches what it lies over (the Sell or Confirm
    // button it often follows), never lost to the message.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setObjectName(QStringLiteral("snackBarText"));
    styleMessageLabel(m_label, options.textColor.value_or(snackBarTextColor(themeSource)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_label);
}

namespace {

// A control a merchant acts on: a button, a field, a drop-down.
bool takesInput(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// Where the shown part of widget lies in host.
QRect shownRect(const QWidget* widget, const QWidget* host)
{
    // The visible region leaves out what a scroll area or another parent clips, so a control
    // scrolled out of sight does not push the message up. An empty result becomes a null
    // rectangle, which intersects nothing.
    const QRect shown = widget->visibleRegion().boundingRect();
    return shown.isEmpty() ? QRect() : QRect(widget->mapTo(host, shown.topLeft()), shown.size());
}

} // namespace

// Works in the host's coordinates. For an area of 400 by 600 at the origin and a height of 50, the
// first target is 370 wide with its top at 540 and its bottom at 589. If a button's top is at 530,
// the next candidate has its bottom at 520.
QRect SnackBarMessage::placement(const QRect& area) const
{
    const int width = std::max(0, area.width() - 2 * kSideMargin);
    // The text wraps, so the height depends on the width; the size hint serves when the layout
    // gives no height for it.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    QRect target(area.left() + kSideMargin, area.bottom() + 1 - kBottomMargin - height, width, height);
    const QWidget* host = parentWidget();
    if (!host)
        return target;
    // The controls shown under the area, and among them the buttons the message always keeps
    // clear of (the Sell it often follows).
    std::vector<QRect> controls;
    std::vector<QRect> keptClear;
    for (const QWidget* widget : host->findChildren<QWidget*>()) {
        // The message's own label is skipped along with the message, and disabled controls may be
        // covered.
        if (widget == this || isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled())
            continue;
        const bool clear = keepsMessagesClear(widget);
        if (!clear && !takesInput(widget))
            continue;
        const QRect at = shownRect(widget, host);
        if (!at.intersects(area))
            continue;
        controls.push_back(at);
        // The whole button is recorded here, clipped part included, while controls holds just the
        // part that shows.
        if (clear)
            keptClear.push_back(QRect(widget->mapTo(host, QPoint(0, 0)), widget->size()));
    }
    // As low as it can be without covering a control the merchant may need next: at the bottom,
    // else just above one of the controls, never above the area.
    std::vector<int> bottoms{target.bottom()};
    // Only places higher than the default bottom are added, so the message cannot end up lower
    // than its margin allows.
    for (const QRect& control : controls)
        if (control.top() - kBottomMargin < target.bottom())
            bottoms.push_back(control.top() - kBottomMargin);
    std::sort(bottoms.begin(), bottoms.end(), std::greater<>());
    // Bottoms run from lowest to highest, so the first free candidate is the lowest one, and once
    // one sticks out above the area the rest would too.
    for (const int bottom : bottoms) {
        QRect candidate = target;
        candidate.moveBottom(bottom);
        if (candidate.top() < area.top())
            break;
        if (std::none_of(controls.begin(), controls.end(), [&](const QRect& control) { return control.intersects(candidate); }))
            return candidate;
    }
    // No such place: above the buttons it must keep clear, as low as that allows.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& at : keptClear) {
            if (at.intersects(target) && at.top() - kBottomMargin - target.height() >= area.top()) {
                target.moveBottom(at.top() - kBottomMargin);
                moved = true;
            }
        }
    }
    return target;
}

// The place is computed once, from the controls shown at this moment. The slide starts the
// message's height plus the margin lower: 60 pixels for a height of 50. The animation frees itself
// at the end, or goes with the message if that is deleted sooner.
void SnackBarMessage::startEntrance(const QRect& area)
{
    const QRect target = placement(area);
    auto* rise = new QPropertyAnimation(this, "geometry", this);
    rise->setDuration(250);
    rise->setEasingCurve(QEasingCurve::OutCubic);
    rise->setStartValue(target.translated(0, target.height() + kBottomMargin));
    rise->setEndValue(target);
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnackBarMessage::paintEvent(QPaintEvent*)
{
    paintBox(this, rect(), m_background, kCornerRadius);
}

namespace {

// The box of a StackSnackBar: the message on the theme's message colours, 15 from each side.
class StackSnackBarBox : public QWidget {
public:
    explicit StackSnackBarBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The background is looked up at each paint and so follows the theme, unlike the label's
        // colour, which is fixed in its style sheet and has to be rewritten in changeEvent.
        paintBox(this, QRectF(rect()).adjusted(kSideMargin, 0, -kSideMargin, 0), snackBarBackground(this), kCornerRadius);
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            if (auto* label = findChild<QLabel*>())
                styleMessageLabel(label, snackBarTextColor(this));
        }
    }
};

} // namespace

// The label is created inside m_box, so m_box must stay declared before m_label in the class.
StackSnackBar::StackSnackBar(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_box(new StackSnackBarBox(this))
    , m_label(new QLabel(message, m_box))
{
    setObjectName(QStringLiteral("stackSnackBar"));
    m_label->setObjectName(QStringLiteral("stackSnackBarText"));
    setAttribute(Qt::WA_TransparentForMouseEvents); // reacts to no tap
    auto* layout = new QHBoxLayout(m_box);
    // The painted box is inset by kSideMargin, so adding it here leaves 16 pixels between the text
    // and the painted edge.
    layout->setContentsMargins(kSideMargin + 16, 14, kSideMargin + 16, 14);
    layout->addWidget(m_label);
    styleMessageLabel(m_label, snackBarTextColor(parent));
}

QSize StackSnackBar::sizeHint() const
{
    // The box sits in no layout of this view, so its size has to be passed on by hand.
    return m_box->sizeHint();
}

void StackSnackBar::setOffset(const QPointF& offset)
{
    m_offset = offset;
    placeBox();
}

void StackSnackBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBox();
}

void StackSnackBar::placeBox()
{
    // With a view 400 wide, offset (1, 0) puts the box at x = 400, where the view clips it
    // entirely. Pixels depend on the size, so resizeEvent calls this as well as setOffset.
    m_box->setGeometry(QRect(QPoint(qRound(m_offset.x() * width()), qRound(m_offset.y() * height())), size()));
}

StackSnackBar* stackSnackBar(QWidget* context, const QString& message, QVariantAnimation* offsetAnimation)
{
    auto* box = new StackSnackBar(message, context);
    if (offsetAnimation) {
        // With box as the context, the connection ends when the box is deleted, even if the
        // animation lives on.
        QObject::connect(offsetAnimation, &QVariantAnimation::valueChanged, box,
                         [box](const QVariant& value) { box->setOffset(value.toPointF()); });
        // Takes the animation's present value at once; otherwise the box would sit at offset zero
        // until the next change.
        box->setOffset(offsetAnimation->currentValue().toPointF());
    }
    return box;
}
