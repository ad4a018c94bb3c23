/*
 * Turns a downward mouse drag or F5 on the watched widgets into a run of the action. The event
 * filter carries a drag across three events: a press at the top stores its global y, a move far
 * enough marks the pull, and the release clears both fields before running the action. While
 * m_pressY is -1, moves and releases pass through.
 */
#include "app/presentation/components/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// The scroll area a watched widget belongs to (itself, or the area of its viewport).
QAbstractScrollArea* areaOf(QObject* watched)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(watched))
        return area;
    return watched->parent() ? qobject_cast<QAbstractScrollArea*>(watched->parent()) : nullptr;
}

// A widget that is neither a scroll area nor the child of one counts as at its top, so a pull
// works there too.
bool atTop(QObject* watched)
{
    QAbstractScrollArea* area = areaOf(watched);
    return !area || area->verticalScrollBar()->value() == area->verticalScrollBar()->minimum();
}

} // namespace

PullToRefresh::PullToRefresh(std::initializer_list<QWidget*> widgets, std::function<void()> action, QObject* parent)
    : QObject(parent), m_action(std::move(action))
{
    for (QWidget* widget : widgets)
        watch(widget);
}

void PullToRefresh::watch(QWidget* widget)
{
    // Mouse events reach a scroll area's viewport and key events the area itself, so both get the
    // filter.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(this);
    widget->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && atTop(watched)) {
            m_pressY = int(mouse->globalPosition().y());
            m_pulled = false;
        }
        break;
    }
    case QEvent::MouseMove:
        // After a press at y 300, a move to 359 passes on and one to 360 marks the pull; dragging
        // back up does not unmark it.
        if (m_pressY >= 0 && int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - m_pressY >= kDistance) {
            m_pulled = true;
            return true; // a pull is no selection drag
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressY >= 0) {
            const bool pulled = m_pulled;
            m_pressY = -1;
            m_pulled = false;
            if (pulled) {
                m_action();
                return true; // a pull is no tap
            }
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            m_action();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
