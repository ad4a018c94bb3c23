#pragma once

#include "platform/host_lookup.h"
#include "platform/network_connections.h"

#include "app/presentation/state/cubit.h"
#include "app/utils/online_status.h"

#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class AppSettings;

// Whether the application is online. It probes at every change of the network connections and
// every 10 s: offline when no connection is reported; otherwise the probe hosts are looked up in
// turn (2 s each at most) and the answer is online whether or not they resolve — the look-ups
// only decide how soon the answer comes. Probes never block the thread. A change of the
// connections probes at once, even while an earlier probe still waits on its look-ups; the probe
// started last decides, and an earlier one that finishes after it changes nothing. The timer does
// not start a probe while the last one started is still running.
class ConnectivityCubit : public Cubit<bool>, public OnlineStatus {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds probeInterval{10'000};
    static constexpr std::chrono::milliseconds lookupLimit{2'000};
    static constexpr std::chrono::milliseconds initDelay{50};

    // The probe hosts of the settings: the countries service's host, then the public probe hosts.
    static QStringList settingsProbeHosts(const AppSettings& settings);

    ConnectivityCubit(platform::NetworkConnections& connections, platform::HostLookup& lookup,
                        QStringList probeHosts, QObject* parent = nullptr);
    // The OS services with the probe hosts of the settings in force.
    explicit ConnectivityCubit(QObject* parent = nullptr);

    // The state: online. True until a probe says otherwise.
    bool networkUnavailable() const { return !state(); }

    // Waits 50 ms, then probes once and emits the result.
    QCoro::Task<> init();
    // Stops listening to connection changes and stops the periodic probe; probes still running
    // then change nothing.
    void close();

    bool isOnline() const override { return state(); }
    QCoro::Task<> probe() override { return init(); }
    QMetaObject::Connection onChange(QObject* context, std::function<void()> changed) override
    {
        return connect(this, &CubitBase::stateChanged, context, std::move(changed));
    }

    // The periodic probe's timer (10 s, repeating).
    QTimer& probeTimer() { return m_timer; }

signals:
    // The backend can be reached again: it answered after a request that got no reply, or the
    // network came back. What failed to be read meanwhile is read again then.
    void backendReturned();

private:
    void onConnectionsChanged(const QList<platform::ConnectionKind>& kinds);
    void onTimer();
    QCoro::Task<> probeAndEmit();

    platform::NetworkConnections& m_connections;
    platform::HostLookup& m_lookup;
    QStringList m_probeHosts;
    std::optional<QList<platform::ConnectionKind>> m_lastKinds;
    QMetaObject::Connection m_subscription;
    QMetaObject::Connection m_backendAnswers;
    QTimer m_timer;
    bool m_closed = false;
    quint64 m_probesStarted = 0;
    bool m_lastProbeRunning = false;
};
