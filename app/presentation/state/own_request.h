#pragma once

#include "app/presentation/state/merchant_bloc.h"

#include <QObject>

#include <concepts>
#include <functional>
#include <utility>

// One request that a screen sends through the machine, and whether it still runs: running from
// start() until that very request's handler has ended, whatever other requests emit meanwhile. A
// button's busy state and a poll follow it, never the machine's latest state:
//
//   m_accept.start(m_bloc, AcceptOrderEvent(id), [this](const MerchantStatePtr& last) { ... });
//   button->setBusy(m_accept.isRunning());   // or connect runningChanged
//
// start() while the request runs sends nothing, so a second press or a poll tick whose last
// request has not answered does not add another.
class OwnRequest : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRunning() const { return m_running; }

    // Sends the event unless this request runs already (or there is no machine); true when sent.
    // whenEnded runs after the running state has ended, with the last state the request emitted.
    template <std::derived_from<MerchantEvent> Event>
    bool start(MerchantBloc* bloc, Event event, MerchantBloc::RequestEnded whenEnded = {})
    {
        if (m_running || !bloc)
            return false;
        setRunning(true);
        try {
            bloc->add(std::move(event), this, [this, whenEnded = std::move(whenEnded)](const MerchantStatePtr& last) {
                setRunning(false);
                emit ended(last);
                if (whenEnded)
                    whenEnded(last);
            });
        } catch (...) {
            setRunning(false);
            throw;
        }
        return true;
    }

signals:
    void runningChanged(bool running);
    // The request has ended; last is the last state it emitted (its loading state when its
    // handler failed before any answer).
    void ended(const MerchantStatePtr& last);

private:
    void setRunning(bool running)
    {
        if (m_running == running)
            return;
        m_running = running;
        emit runningChanged(running);
    }

    bool m_running = false;
};
