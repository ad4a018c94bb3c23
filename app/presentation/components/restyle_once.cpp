/*
 * Collapses bursts of palette and language changes into one deferred redraw, using a pending flag
 * and a zero timer.
 */
#include "app/presentation/components/restyle_once.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

RestyleOnce::RestyleOnce(QWidget* owner, std::function<void()> redraw) : m_owner(owner), m_redraw(std::move(redraw)) {}

void RestyleOnce::changed(const QEvent* event)
{
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::LanguageChange)
        return;
    if (m_pending)
        return;
    m_pending = true;
    // The owner as context drops the call if it is destroyed first. Clearing the flag before
    // redrawing lets a change raised by the redraw schedule another.
    QTimer::singleShot(0, m_owner, [this] {
        m_pending = false;
        m_redraw();
    });
}
