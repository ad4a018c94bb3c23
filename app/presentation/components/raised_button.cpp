/*
 * Paints a rounded, raised push button and sizes it around a label or a child widget. The setters
 * store colours, fonts and sizes, and sizeHint and paintEvent read them back. Whether an action
 * was given at construction is remembered, because the painting treats a button that never had one
 * differently from one that is disabled for now.
 */
#include "app/presentation/components/raised_button.h"

#include "app/presentation/components/fill_on_this_thread.h"
#include "app/presentation/components/focus_ring.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

RaisedButton::RaisedButton(std::function<void()> onPressed, QWidget* parent) : QAbstractButton(parent)
{
    setProperty("ownFocusRing", true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_hasAction = bool(onPressed);
    setEnabled(m_hasAction);
    // An empty std::function would throw when called, so only a real action is connected.
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

void RaisedButton::setSurface(const QColor& color, const QColor& disabledColor, const std::optional<QColor>& border)
{
    m_color = color;
    m_disabledColor = disabledColor;
    m_border = border;
    update();
}

void RaisedButton::setLabel(const QString& text, const QFont& font, const QColor& color)
{
    setText(text);
    m_labelFont = font;
    m_labelColor = color;
    updateGeometry();
    update();
}

// Meant for one call per button, since a widget takes a single layout. The layout makes the button
// the child's parent, and the child lets mouse events through so that clicks on it still press the
// button.
void RaisedButton::setChild(QWidget* child)
{
    m_child = child;
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(child, 0, 0, Qt::AlignCenter);
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RaisedButton::setSizes(int minimumWidth, int height)
{
    m_minimumWidth = minimumWidth;
    m_height = height;
    setMinimumHeight(height);
    updateGeometry();
}

// The 32 matches the side margins of 16 set in setChild: content 100 wide gives 132, while content
// 20 wide gives 52 and falls back to the default minimum of 64.
QSize RaisedButton::sizeHint() const
{
    int content = m_child ? m_child->sizeHint().width() : QFontMetrics(m_labelFont).horizontalAdvance(text());
    return QSize(std::max(m_minimumWidth, content + 32), m_height);
}

void RaisedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom inset of 2.5 leaves room for the shadow, whose last layer is moved down by the
    // same 2.5 and would otherwise be clipped.
    const QRectF surfaceRect = QRectF(rect()).adjusted(1, 0.5, -1, -2.5);
    const bool heldBack = looksHeldBack();
    // Held back: flat and faded over whatever is behind it, in either theme.
    if (heldBack)
        painter.setOpacity(0.38);
    // The elevation: a soft shadow below the surface.
    for (int i = 1; i <= 3 && !heldBack; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(surfaceRect.translated(0, i * kElevation / 3), kCornerRadius, kCornerRadius);
        fillPathOnThisThread(painter, shadow, QColor(0, 0, 0, isEnabled() && !isDown() ? 18 : 8));
    }
    QPainterPath surface;
    surface.addRoundedRect(surfaceRect, kCornerRadius, kCornerRadius);
    QColor fill = surfaceColor();
    if (isDown())
        fill = fill.darker(112);
    else if (underMouse() && isEnabled())
        fill = fill.lighter(106);
    fillPathOnThisThread(painter, surface, fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(surface);
    }
    if (!m_child && !text().isEmpty()) {
        painter.setPen(m_labelColor);
        painter.setFont(m_labelFont);
        painter.drawText(surfaceRect, Qt::AlignCenter, text());
    }
    paintFocusRing(painter, this, surfaceRect, kCornerRadius);
}
