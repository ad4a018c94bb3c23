/*
 * Draws focus rings in two ways: a function that self-painting controls call from their own
 * painting, and an overlay widget that rings other controls from outside. The overlay filters the
 * events of the whole application, notes whether the last input was a press or a key, and on each
 * focus change decides whether the focused control gets the ring. follow() records that control
 * and place() fits the overlay to its visible part; moves, resizes and shows lead back to place().
 */
#include "app/presentation/components/focus_ring.h"

#include "app/presentation/components/active_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius)
{
    if (!widget->hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(widget->palette().color(QPalette::WindowText), 2));
    // A stroke is centred on its path, so an inset of 1 keeps the 2-wide pen inside the shape,
    // from 0 to 2 off the edge. The thin line at 2.5 then covers 2 to 3. The radii shrink by the
    // same insets to keep the corners parallel, but not below 0.
    painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    painter.setPen(QPen(widget->palette().color(QPalette::Window), 1));
    painter.drawRoundedRect(shape.adjusted(2.5, 2.5, -2.5, -2.5), std::max<qreal>(0, radius - 2.5), std::max<qreal>(0, radius - 2.5));
    painter.restore();
}

namespace {

// Whether a style sheet on the widget or above it may give the widget a border of its own, in
// place of the theme's ring.
bool sheetMayReplaceBorder(const QWidget* widget)
{
    // A plain text search: border-radius or a border in a rule for some other widget counts too,
    // so a doubtful case gets the ring.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->styleSheet().contains(QLatin1String("border")))
            return true;
    return false;
}

} // namespace

KeyboardFocusRing::KeyboardFocusRing(QWidget* scope) : QWidget(scope), m_scope(scope)
{
    setObjectName(QStringLiteral("keyboardFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Installed on the application, the filter sees the events of every object in the GUI thread,
    // so each case below must check which object it concerns.
    qApp->installEventFilter(this);
}

bool KeyboardFocusRing::wantsRing(const QWidget* widget)
{
    if (!widget || widget->property("ownFocusRing").toBool())
        return false;
    // A panel given the focus for want of a control (a dialog's content) is no control.
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return false;
    // The edit field of an editable combo box or spin box is rung by its owner's border.
    if (qobject_cast<const QLineEdit*>(widget->focusProxy()))
        return false;
    // Push and tool buttons need the ring only when a sheet may have replaced their border; any
    // other control that got this far needs it.
    const bool sheetButton = qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
    return !(sheetButton && !sheetMayReplaceBorder(widget));
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Remembered because focus set by code after a click does not carry the mouse as its
        // reason.
        m_pointerFocus = true;
        break;
    case QEvent::KeyPress:
        m_pointerFocus = false;
        break;
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A click that opens a page which calls setFocus() gives another reason while the press is
        // still the last input, so it counts as pointer focus. Tab and Backtab count as keyboard
        // even then.
        const bool fromPointer = reason == Qt::MouseFocusReason || (m_pointerFocus && reason != Qt::TabFocusReason
                                                                    && reason != Qt::BacktabFocusReason);
        if (widget && widget == QApplication::focusWidget())
            follow(m_scope && m_scope->isAncestorOf(widget) && !fromPointer && wantsRing(widget) ? widget : nullptr);
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_target)
            follow(nullptr);
        break;
    // place() moves and shows the ring itself, which sends these same events here; the ring is
    // neither the target nor a panel holding it, so they do not call place() again.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // The control, or a panel holding it, moved.
        if (m_target && watched->isWidgetType()
            && (watched == m_target || static_cast<QWidget*>(watched)->isAncestorOf(m_target)))
            place();
        break;
    case QEvent::Hide:
        // The target is kept, so a later Show can bring the ring back if the focus has not left
        // meanwhile.
        if (watched == m_target)
            hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardFocusRing::follow(QWidget* widget)
{
    m_target = widget;
    place();
}

void KeyboardFocusRing::place()
{
    // Both pointers are QPointers and turn null when their widget is destroyed, so a deleted
    // control just hides the ring.
    if (!m_scope || !m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    // Only the part of the control that shows (a control half scrolled away is ringed where it
    // shows), in the root view's coordinates.
    const QRect shown = m_target->visibleRegion().boundingRect();
    if (shown.isEmpty()) {
        hide();
        return;
    }
    // mapTo() needs the scope to be an ancestor of the target, which the FocusIn case checks
    // before it calls follow().
    const QRect whole(m_target->mapTo(m_scope, QPoint(0, 0)), m_target->size());
    // A control of 100 × 40 at (10, 20) gets a ring of 106 × 46 at (7, 17). When part of the
    // control is hidden, the ring is cut to the visible part and loses its margin there.
    QRect ring = whole.adjusted(-kOutset, -kOutset, kOutset, kOutset);
    if (shown != m_target->rect())
        ring = ring.intersected(QRect(m_target->mapTo(m_scope, shown.topLeft()), shown.size()));
    setGeometry(ring);
    show();
    raise();
    update();
}

void KeyboardFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const AppTheme& theme = activeTheme();
    // The two strokes cover 0 to 2 and 2 to 3 from the edge, together the 3 of kOutset, so around
    // a fully visible control they stay outside it.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(theme.focusRing(), 2));
    painter.drawRoundedRect(outer, 10, 10);
    painter.setPen(QPen(theme.pageBackground, 1));
    painter.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 8.5, 8.5);
}
