/*
 * Shows queued bars one after another over the given area. showSnackBar puts a bar in the queue;
 * showNext takes the first one still alive, shows it and starts the shared timer unless the bar
 * persists. Timeout, a bar's own request and removeCurrentSnackBar all end in close, which calls
 * showNext again.
 */
#include "app/presentation/navigation/message_host.h"

#include "app/presentation/navigation/navigator.h"

#include <QAccessible>
#include <QWidget>

MessageHost::MessageHost(QWidget* area) : m_area(area)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_current)
            close(m_current, SnackBarClosedReason::timeout);
    });
}

MessageHost* MessageHost::of(const QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    return navigator ? &navigator->messages() : nullptr;
}

void MessageHost::showSnackBar(SnackBarBase* bar)
{
    // As a child of the area, a bar is deleted with it even while it waits.
    bar->setParent(m_area);
    bar->hide();
    connect(bar, &SnackBarBase::closeRequested, this, [this, bar](SnackBarClosedReason reason) { close(bar, reason); });
    m_queue.push_back(bar);
    if (!m_current)
        showNext();
}

void MessageHost::removeCurrentSnackBar(SnackBarClosedReason reason)
{
    if (m_current)
        close(m_current, reason);
}

void MessageHost::close(SnackBarBase* bar, SnackBarClosedReason reason)
{
    if (bar != m_current) {
        // Still queued: drop it from the queue.
        std::erase(m_queue, QPointer<SnackBarBase>(bar));
        // A bar dropped here sends no closed signal, and the visible message keeps its timer.
        bar->deleteLater();
        return;
    }
    // Left running, the timer would cut the next bar short.
    m_timer.stop();
    m_current = nullptr;
    bar->hide();
    emit bar->closed(reason);
    // Deleted later because the request may come from a signal the bar is still emitting.
    bar->deleteLater();
    showNext();
}

void MessageHost::showNext()
{
    while (!m_queue.empty() && !m_queue.front())
        m_queue.pop_front();
    if (m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_current->show();
    m_current->startEntrance(area());
    // Above the current page and any dialog or sheet open over it.
    if (auto* navigator = qobject_cast<Navigator*>(m_area))
        navigator->restack();
    else
        raiseLayer();
    // A persisting bar gets no timeout and stays until something else closes it.
    if (!m_current->persist())
        m_timer.start(m_current->displayDuration());
    QAccessibleEvent announcement(m_current.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
    if (m_current->onVisible)
        m_current->onVisible();
}

QRect MessageHost::area() const
{
    if (const auto* navigator = qobject_cast<const Navigator*>(m_area))
        return navigator->messageArea();
    return m_area->rect();
}

void MessageHost::raiseLayer()
{
    if (m_current)
        m_current->raise();
}

void MessageHost::relayout()
{
    if (m_current)
        m_current->setGeometry(m_current->placement(area()));
}
