/*
 * Builds the bar across the top of a screen and the round button that leaves the page. The bar is
 * put together once, in its constructor, as one row of left side, title and right side. BackButton
 * handles its own shape, wording and navigation, so the bar connects nothing to it.
 */
#include "app/presentation/components/custom_app_bar.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/enter_activation.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/navigation/navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

BackButton::BackButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("backButton"));
    setCursor(Qt::PointingHandCursor);
    markLayoutControl(this);
    setFixedSize(sizeHint());
    retranslate();
    // The navigator is looked up at the click, not here: the bar creates this button without a
    // parent, so its place in the widget tree is not settled yet.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->canPop())
            navigator->pop();
    });
}

void BackButton::retranslate()
{
    setToolTip(Texts::back());
    setAccessibleName(toolTip());
}

void BackButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Limits presses to the disc, since the widget itself is a square. At the corner (0, 0) both
// distances are 19, and 361 + 361 = 722 exceeds 19 × 19 = 361, so a click there does nothing.
bool BackButton::hitButton(const QPoint& position) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF delta = QPointF(position) - centre;
    return delta.x() * delta.x() + delta.y() * delta.y() <= kRadius * kRadius;
}

void BackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? QColor(0xEE, 0xEE, 0xEE) : QColor(Qt::white));
    painter.drawEllipse(QRectF(rect()).center(), kRadius, kRadius);
    // The widget is 38 wide, so the 24 wide symbol starts at 19 − 12 = 7.
    const QRectF symbol(QRectF(rect()).center() - QPointF(12, 12), QSizeF(24, 24));
    paintIcon(painter, PaintedIcon::back, symbol, appColor);
}

QWidget* backButton(QWidget* context)
{
    return new BackButton(context);
}

namespace {

QWidget* emptyBox(int width)
{
    auto* box = new QWidget;
    box->setFixedWidth(width);
    return box;
}

} // namespace

CustomAppBar::CustomAppBar(const CustomAppBarOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_transparent(options.isTransparent)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(kHeight);
    // The selector names this widget, so the title and actions inside do not take over the clear
    // background. In the other case the attribute is needed for a plain QWidget subclass to paint
    // a background set by a style sheet.
    if (m_transparent)
        setStyleSheet(QStringLiteral("QWidget#appBar { background: transparent; }"));
    else
        setAttribute(Qt::WA_StyledBackground);

    auto* row = new QHBoxLayout(this);
    // The back button and the actions stand clear of the window's edges.
    row->setContentsMargins(kEdgeMargin, 0, kEdgeMargin, 0);
    row->setSpacing(0);
    row->addWidget(options.showBackBtn ? new BackButton : emptyBox(kSideBoxWidth), 0, Qt::AlignVCenter);
    row->addSpacing(kGap);
    // The layout makes the bar the parent of the title and the actions, so one set of options can
    // serve one bar. The title is centred between the two sides, so its position depends on how
    // wide they are.
    if (options.title)
        row->addWidget(options.title, 1, Qt::AlignCenter);
    else
        row->addStretch(1);
    if (options.actions.isEmpty()) {
        row->addWidget(emptyBox(kSideBoxWidth));
    } else {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(0);
        actions->addSpacing(kGap);
        for (QWidget* action : options.actions)
            actions->addWidget(action, 0, Qt::AlignVCenter);
        // Adding the inner layout to the row is what gives its action widgets the bar as parent.
        row->addLayout(actions);
    }
}

QWidget* customAppBar(QWidget* context, const CustomAppBarOptions& options)
{
    return new CustomAppBar(options, context);
}

// The button comes back without a parent and with nothing connected: the caller connects its click
// and passes it on in the bar's actions, or owns it.
QToolButton* appBarAction(const QString& objectName, const QString& tooltip, const QIcon& icon)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
