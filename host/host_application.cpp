/*
 * Wraps Qt's event delivery in a catch-all, so an exception from a handler reaches the hook, or
 * stderr while no hook is set.
 */
#include "host/host_application.h"

#include <cstdio>
#include <exception>

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HostApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (m_hook) {
            m_hook(std::current_exception());
        } else {
            std::fputs("merchant: an exception escaped an event handler\n", stderr);
        }
        // The event counts as unhandled and the loop carries on.
        return false;
    }
}
