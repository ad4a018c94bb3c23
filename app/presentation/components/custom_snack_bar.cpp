/*
 * Draws and animates a message bar and turns pointer gestures into requests to close it. The
 * constructor builds the text, the optional action button and the animation; startEntrance then
 * lays them out for the given area, stores the resting place in m_target and starts the slide. The
 * animation and the drag both move the bar relative to m_target, so it must be set before either
 * runs. The bar does not close itself: it emits closeRequested with a reason and leaves the rest
 * to the listener.
 */
#include "app/presentation/components/custom_snack_bar.h"

#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/theme_brightness.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

constexpr int kContentStart = 16;
constexpr int kActionGap = 8;
constexpr int kBodyTextSize = 14;
constexpr int kLabelLargeSize = 14;

QFont labelLargeFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(kLabelLargeSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

QColor CustomSnackBar::defaultBackground()
{
    return activeTheme().messageColors(MessageKind::banner).background;
}

// The label reads m_settings.text because settings has been moved from by then; this relies on
// m_settings being declared before m_content.
CustomSnackBar::CustomSnackBar(CustomSnackBarSettings settings, const QWidget* themeSource)
    : m_settings(std::move(settings))
    , m_content(new QLabel(m_settings.text, this))
{
    setObjectName(QStringLiteral("customSnackBar"));
    m_content->setObjectName(QStringLiteral("customSnackBarText"));
    m_content->setWordWrap(true);
    QFont body = m_content->font();
    body.setPixelSize(kBodyTextSize);
    m_content->setFont(body);
    // The body text of a message sits on an inverse surface.
    const QColor textColor = activeTheme().messageColors(MessageKind::banner).text;
    // HexArgb writes the alpha into the colour name, so a translucent colour stays translucent in
    // the style sheet.
    m_content->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(textColor.name(QColor::HexArgb)));

    if (m_settings.action) {
        const SnackBarAction& action = *m_settings.action;
        m_actionButton = new QPushButton(action.label, this);
        m_actionButton->setObjectName(QStringLiteral("customSnackBarAction"));
        m_actionButton->setFlat(true);
        m_actionButton->setFont(labelLargeFont(m_actionButton->font()));
        // Without a colour of its own the action takes the scheme's primary under a night theme
        // and its secondary otherwise.
        const QColor actionColor = action.textColor.value_or(isNightTheme(themeSource) ? activeTheme().colorScheme.primary
                                                                                      : activeTheme().colorScheme.secondary);
        m_actionButton->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 4px; padding: 8px; }")
                .arg(actionColor.name(QColor::HexArgb),
                     action.backgroundColor ? action.backgroundColor->name(QColor::HexArgb) : QStringLiteral("transparent")));
        // The handler runs before the close request, and a missing handler still closes the bar.
        connect(m_actionButton, &QPushButton::clicked, this, [this] {
            if (m_settings.action->onPressed)
                m_settings.action->onPressed();
            emit closeRequested(SnackBarClosedReason::action);
        });
    }
    onVisible = m_settings.onVisible;
    setAccessibleName(m_settings.text);

    m_entrance.setStartValue(0.0);
    m_entrance.setEndValue(1.0);
    m_entrance.setDuration(250);
    connect(&m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Slides in from one full width to the right, fast at first and slowly at the end, while
        // its height unfolds from the top right.
        const qreal t = value.toReal();
        // The animation itself runs linearly, so each curve can shape its own movement. Halfway,
        // at t = 0.5, the slide is at 0.875 and the unfolding at 0.5: a bar 400 wide is 50 pixels
        // from its place and shows half its height.
        const qreal slide = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
        const qreal unfold = QEasingCurve(QEasingCurve::InOutQuart).valueForProgress(t);
        move(m_target.topLeft() + QPoint(qRound((1.0 - slide) * m_target.width()), 0));
        // At least one pixel row stays in the mask, so the region is not empty at the start. The
        // mask goes away at the end, or it would keep clipping the bar if its size changed later.
        setMask(QRegion(0, 0, width(), std::max(1, qRound(unfold * height()))));
        if (t >= 1.0)
            clearMask();
    });
}

// On a screen 390 wide the room is 360. A label of 60 gives 68 / 360 = 0.19 and fits under a
// threshold of 0.25; one of 90 gives 98 / 360 = 0.27 and does not. A screen of 30 or less leaves
// no room, and the check on room also prevents a division by zero.
bool CustomSnackBar::actionFitsInRow(qreal labelWidth, int screenWidth, qreal threshold)
{
    const qreal room = screenWidth - 2.0 * kFloatingMargin;
    return room > 0 && (labelWidth + kActionGap) / room <= threshold;
}

void CustomSnackBar::arrange(int screenWidth)
{
    // A widget takes one layout at a time, so the old one must go before a new grid is set. The
    // label and the button survive this, as they are children of the bar and not of the layout.
    delete layout();
    auto* grid = new QGridLayout(this);
    const QMargins padding = m_settings.padding.value_or(QMargins(kContentStart, 14, 0, 14));
    grid->setContentsMargins(padding);
    grid->setHorizontalSpacing(0);
    grid->addWidget(m_content, 0, 0);
    if (!m_actionButton)
        return;
    const qreal labelWidth = QFontMetricsF(m_actionButton->font()).horizontalAdvance(m_actionButton->text());
    const qreal threshold = m_settings.actionOverflowThreshold.value_or(kDefaultActionOverflowThreshold);
    m_actionOnSecondRow = !actionFitsInRow(labelWidth, screenWidth, threshold);
    if (m_actionOnSecondRow) {
        // The first row keeps 40 % of the room free after the content.
        grid->setColumnMinimumWidth(1, qRound(0.4 * (screenWidth - 2 * kFloatingMargin)));
        grid->addWidget(m_actionButton, 1, 0, 1, 2, Qt::AlignRight);
    } else {
        grid->setColumnMinimumWidth(1, kActionGap);
        grid->setColumnStretch(0, 1); // the content takes the room; the action keeps its size
        grid->addWidget(m_actionButton, 0, 2);
        grid->setColumnMinimumWidth(3, kActionGap);
    }
}

bool CustomSnackBar::isAccessibleNavigation() const
{
    return QAccessible::isActive();
}

// Needs arrange to have run, since the height comes from the layout. A floating bar in an area 390
// wide at (0, 0) gets the width 390 − 15 − 15 = 360, the left edge 15 and the top 56 + 15 = 71.
// The width setting can narrow the bar but not widen it.
QRect CustomSnackBar::placement(const QRect& area) const
{
    const int inset = isAccessibleNavigation() ? 0 : kTopInset;
    const QMargins margin = m_settings.margin.value_or(behavior() == SnackBarBehavior::floating
                                                           ? QMargins(kFloatingMargin, kFloatingMargin, kFloatingMargin, 0)
                                                           : QMargins());
    int width = area.width() - margin.left() - margin.right();
    if (m_settings.width)
        width = std::min(width, *m_settings.width);
    // heightForWidth gives −1 when the content has no height that depends on width; the size hint
    // then stands in.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    const int left = area.left() + (area.width() - width) / 2;
    return QRect(left, area.top() + inset + margin.top(), std::max(0, width), height);
}

void CustomSnackBar::startEntrance(const QRect& area)
{
    // The order matters: the grid decides the height, placement reads it, and the animation moves
    // towards the stored result.
    arrange(area.width());
    m_target = placement(area);
    setGeometry(m_target);
    // With an assistive tool active the bar appears in place at once, without slide or mask.
    if (isAccessibleNavigation())
        return;
    m_entrance.start();
}

void CustomSnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = behavior() == SnackBarBehavior::floating ? m_settings.cornerRadius.value_or(kDefaultCornerRadius) : 0.0;
    // A soft shadow for the elevation, then the surface.
    const qreal elevation = m_settings.elevation.value_or(kDefaultElevation);
    // At elevation 5 each pass has alpha 10 × 5 / 5 = 10. The surface ends one pixel above the
    // bottom, and there the three passes overlap into a visible edge. An elevation of 0 skips the
    // shadow.
    for (int i = 1; i <= 3 && elevation > 0; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(rect()).adjusted(0, i, 0, 0), radius, radius);
        painter.fillPath(shadow, QColor(0, 0, 0, int(10 * elevation / 5)));
    }
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), radius, radius);
    // Without a colour of its own the bar asks the active theme at each paint.
    painter.fillPath(surface, m_settings.backgroundColor.value_or(defaultBackground()));
}

void CustomSnackBar::mousePressEvent(QMouseEvent* event)
{
    // Kept in global coordinates because the bar moves under the pointer during a drag, which
    // would shift local ones.
    m_pressAt = event->globalPosition();
    m_dragX = 0;
    event->accept();
}

void CustomSnackBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    m_dragX = event->globalPosition().x() - m_pressAt->x();
    move(m_target.topLeft() + QPoint(qRound(m_dragX), 0));
}

void CustomSnackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const qreal dragX = event->globalPosition().x() - m_pressAt->x();
    const qreal dragY = event->globalPosition().y() - m_pressAt->y();
    m_pressAt.reset();
    // The distance is taken without its sign, so left and right both count. A bar 360 wide closes
    // as swiped beyond 108 pixels; movement under 8 both ways is a tap, and 50 sideways sends it
    // back. With dismissDirection none, a long drag also ends back in place.
    if (std::abs(dragX) > width() * 0.3 && m_settings.dismissDirection != DismissDirection::none) {
        emit closeRequested(SnackBarClosedReason::swipe);
    } else if (std::abs(dragX) < 8 && std::abs(dragY) < 8) {
        emit closeRequested(SnackBarClosedReason::dismiss);
    } else {
        move(m_target.topLeft()); // not far enough: back in place
    }
}
