/*
 * Folds connection changes, a repeating timer and init() into one online flag. Each of them runs
 * probeAndEmit(), which numbers its probes so that the one started last decides. A probe that
 * moves the state from offline to online also emits backendReturned(); BackendAnswers'
 * answeringAgain leads to the same signal without a probe or a change of state.
 */
#include "app/presentation/state/connectivity_cubit.h"

#include "app/config/app_settings.h"
#include "app/data/requests/backend_answers.h"

#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

using platform::ConnectionKind;

namespace {

QCoro::Task<bool> hasInternetAccess(QList<ConnectionKind> kinds, platform::HostLookup& lookup, QStringList hosts)
{
    // all_of is true for an empty list as well, so no connection at all also counts as offline,
    // without a look-up.
    if (std::all_of(kinds.cbegin(), kinds.cend(), [](ConnectionKind k) { return k == ConnectionKind::none; }))
        co_return false;
    for (const QString& host : hosts) {
        // The hosts wait one after the other: three silent ones take up to 6 s, while the first
        // that resolves ends the loop.
        if (co_await lookup.resolves(host, ConnectivityCubit::lookupLimit))
            co_return true;
    }
    co_return true;
}

} // namespace

QStringList ConnectivityCubit::settingsProbeHosts(const AppSettings& settings)
{
    QStringList hosts;
    const QString countriesHost = QUrl(settings.countriesServiceAddress).host();
    if (!countriesHost.isEmpty())
        hosts << countriesHost;
    return hosts + settings.connectivityProbeHosts;
}

ConnectivityCubit::ConnectivityCubit(platform::NetworkConnections& connections, platform::HostLookup& lookup,
                                         QStringList probeHosts, QObject* parent)
    : Cubit(true, parent), m_connections(connections), m_lookup(lookup), m_probeHosts(std::move(probeHosts))
{
    m_subscription = connect(&m_connections, &platform::NetworkConnections::changed, this,
                             &ConnectivityCubit::onConnectionsChanged);
    m_backendAnswers = connect(&BackendAnswers::instance(), &BackendAnswers::answeringAgain, this,
                               &ConnectivityCubit::backendReturned);
    m_timer.setInterval(probeInterval);
    connect(&m_timer, &QTimer::timeout, this, &ConnectivityCubit::onTimer);
    m_timer.start();
}

ConnectivityCubit::ConnectivityCubit(QObject* parent)
    : ConnectivityCubit(platform::NetworkConnections::system(), platform::HostLookup::system(),
                          settingsProbeHosts(AppSettings::current()), parent)
{
}

QCoro::Task<> ConnectivityCubit::init()
{
    QPointer<ConnectivityCubit> self(this);
    co_await QCoro::sleepFor(initDelay);
    if (self)
        co_await probeAndEmit();
}

void ConnectivityCubit::close()
{
    m_closed = true;
    disconnect(m_subscription);
    disconnect(m_backendAnswers);
    m_timer.stop();
}

void ConnectivityCubit::onConnectionsChanged(const QList<ConnectionKind>& kinds)
{
    // m_lastKinds holds nothing before the first report, so that report always probes, even when
    // its list is empty.
    if (m_lastKinds == kinds)
        return;
    m_lastKinds = kinds;
    probeAndEmit();
}

void ConnectivityCubit::onTimer()
{
    if (!m_lastProbeRunning)
        probeAndEmit();
}

QCoro::Task<> ConnectivityCubit::probeAndEmit()
{
    QPointer<ConnectivityCubit> self(this);
    // If probe 5 starts while probe 4 waits, 4 resumes, finds 5 and leaves m_lastProbeRunning set,
    // since 5 is still running.
    const quint64 probe = ++m_probesStarted;
    m_lastProbeRunning = true;
    const bool online = co_await hasInternetAccess(m_connections.current(), m_lookup, m_probeHosts);
    if (!self || self->m_probesStarted != probe)
        co_return; // a later probe, started on newer news of the connections, decides
    self->m_lastProbeRunning = false;
    if (self->m_closed)
        co_return;
    // Compared before emitState() replaces the old state. The state starts as true, so a first
    // online probe is no return.
    const bool cameBack = online && !self->state();
    self->emitState(online);
    if (cameBack)
        emit self->backendReturned();
}
