#include "app/presentation/state/connectivity_cubit.h"

#include "app/config/app_settings.h"
#include "app/data/requests/backend_answers.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <memory>

using platform::ConnectionKind;
using namespace std::chrono_literals;

namespace {

class FakeConnections : public platform::NetworkConnections {
public:
    QList<ConnectionKind> kinds{ConnectionKind::ethernet};
    QList<ConnectionKind> current() const override { return kinds; }
    void announce(const QList<ConnectionKind>& now)
    {
        kinds = now;
        emit changed(now);
    }
};

// One pending look-up; the test decides when and how it ends.
class Gate : public QObject {
    Q_OBJECT
signals:
    void released(bool resolved);
};

// Answers from a table at once, or, when gated, only when the test releases the look-up.
class FakeLookup : public platform::HostLookup {
public:
    QMap<QString, bool> answers;
    bool gated = false;
    QStringList asked;
    QList<std::chrono::milliseconds> limits;
    std::vector<std::unique_ptr<Gate>> gates;

    QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit) override
    {
        asked << host;
        limits << limit;
        if (!gated)
            co_return answers.value(host, false);
        gates.push_back(std::make_unique<Gate>());
        co_return co_await qCoro(gates.back().get(), &Gate::released);
    }
    // Ends a pending look-up and lets the probe that waits on it go on.
    void release(size_t index, bool resolved)
    {
        emit gates.at(index)->released(resolved);
        QCoreApplication::processEvents();
    }
};

const QStringList kHosts{"countries.test", "one.test", "two.test"};

void tick(ConnectivityCubit& cubit)
{
    QMetaObject::invokeMethod(&cubit.probeTimer(), "timeout");
}

// A holder whose look-ups wait until the test releases them.
class GatedProbeTest : public ::testing::Test {
protected:
    GatedProbeTest() { lookup.gated = true; }

    FakeConnections connections;
    FakeLookup lookup;
    ConnectivityCubit cubit{connections, lookup, kHosts};
};

} // namespace

TEST(ConnectivityCubit, NoConnectionIsOfflineWithoutAnyLookUp)
{
    FakeConnections connections;
    connections.kinds = {ConnectionKind::none};
    FakeLookup lookup;
    ConnectivityCubit cubit(connections, lookup, kHosts);
    QSignalSpy changes(&cubit, &ConnectivityCubit::stateChanged);
    EXPECT_TRUE(cubit.state()); // before init

    QCoro::waitFor(cubit.init());
    EXPECT_FALSE(cubit.state());
    EXPECT_TRUE(cubit.networkUnavailable());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(lookup.asked.isEmpty());
}

TEST(ConnectivityCubit, AConnectionIsOnlineWhetherOrNotTheHostsResolve)
{
    const struct {
        QMap<QString, bool> answers;
        QStringList asked;
    } cases[] = {
        {{{"countries.test", true}}, {"countries.test"}},
        {{{"one.test", true}}, {"countries.test", "one.test"}},
        {{}, kHosts}, // a name service that answers nothing
    };
    for (const auto& c : cases) {
        FakeConnections connections;
        connections.kinds = {ConnectionKind::none};
        FakeLookup lookup;
        lookup.answers = c.answers;
        ConnectivityCubit cubit(connections, lookup, kHosts);
        QCoro::waitFor(cubit.init());
        ASSERT_FALSE(cubit.state());

        connections.announce({ConnectionKind::wifi});
        EXPECT_TRUE(cubit.state()) << c.asked.join(',').toStdString();
        EXPECT_EQ(lookup.asked, c.asked);
        for (auto limit : lookup.limits)
            EXPECT_EQ(limit, 2000ms);
    }
}

// The backend can be reached again when the network comes back, and when the backend answers
// after a request of the application got no reply: each is told once.
TEST(ConnectivityCubit, TheBackendReturnsWithTheNetworkOrItsNextAnswer)
{
    FakeConnections connections;
    connections.kinds = {ConnectionKind::none};
    FakeLookup lookup;
    ConnectivityCubit cubit(connections, lookup, kHosts);
    QSignalSpy returns(&cubit, &ConnectivityCubit::backendReturned);
    QCoro::waitFor(cubit.init());
    EXPECT_EQ(returns.count(), 0);
    connections.announce({ConnectionKind::wifi});
    EXPECT_EQ(returns.count(), 1);
    connections.announce({ConnectionKind::wifi, ConnectionKind::ethernet});
    EXPECT_EQ(returns.count(), 1) << "online already";

    BackendAnswers& answers = BackendAnswers::instance();
    answers.noteReply();
    EXPECT_EQ(returns.count(), 1) << "it never went silent";
    answers.noteNoReply();
    answers.noteNoReply();
    answers.noteReply();
    answers.noteReply();
    EXPECT_EQ(returns.count(), 2);
    cubit.close();
    answers.noteNoReply();
    answers.noteReply();
    EXPECT_EQ(returns.count(), 2) << "closed";
}

TEST(ConnectivityCubit, AnUnchangedAnnouncementDoesNotProbeAgain)
{
    FakeConnections connections;
    FakeLookup lookup;
    lookup.answers = {{"countries.test", true}};
    ConnectivityCubit cubit(connections, lookup, kHosts);

    connections.announce({ConnectionKind::ethernet});
    connections.announce({ConnectionKind::ethernet});
    EXPECT_EQ(lookup.asked.size(), 1);
    connections.announce({ConnectionKind::ethernet, ConnectionKind::wifi});
    EXPECT_EQ(lookup.asked.size(), 2);
    connections.announce({ConnectionKind::none});
    EXPECT_FALSE(cubit.state());
}

TEST_F(GatedProbeTest, TheTimerProbesEveryTenSecondsWithoutBlockingUntilClosed)
{
    EXPECT_TRUE(cubit.probeTimer().isActive());
    EXPECT_EQ(cubit.probeTimer().intervalAsDuration(), 10s);
    EXPECT_FALSE(cubit.probeTimer().isSingleShot());

    connections.kinds = {ConnectionKind::none};
    tick(cubit);
    EXPECT_FALSE(cubit.state()); // no look-up needed

    connections.kinds = {ConnectionKind::ethernet};
    tick(cubit);
    ASSERT_EQ(lookup.gates.size(), 1u); // the probe waits on its look-up; the tick returned
    EXPECT_FALSE(cubit.state());
    lookup.release(0, false);
    lookup.release(1, false);
    lookup.release(2, false);
    EXPECT_TRUE(cubit.state());

    cubit.close();
    EXPECT_FALSE(cubit.probeTimer().isActive());
    connections.announce({ConnectionKind::none});
    EXPECT_TRUE(cubit.state());
}

// A probe that waits on its look-ups while the cable is pulled must not bring the state back
// online when it ends: the probe started on the newer news decides.
TEST_F(GatedProbeTest, WhenProbesOverlapTheOneStartedLastDecides)
{
    tick(cubit);                                  // first probe: waits on its look-up
    connections.announce({ConnectionKind::none}); // second probe: offline at once
    EXPECT_FALSE(cubit.state());
    lookup.release(0, true); // the first probe finishes last
    EXPECT_FALSE(cubit.state());
}

TEST_F(GatedProbeTest, TheTimerStartsNoProbeWhileTheLastOneRuns)
{
    tick(cubit);
    ASSERT_EQ(lookup.gates.size(), 1u);
    tick(cubit);
    tick(cubit);
    EXPECT_EQ(lookup.gates.size(), 1u);

    connections.kinds = {ConnectionKind::none};
    lookup.release(0, true);
    EXPECT_TRUE(cubit.state());
    tick(cubit); // the last probe has ended: the next tick probes
    EXPECT_FALSE(cubit.state());
}

TEST(HostLookup, TheSystemResolverAnswersForLoopbackNames)
{
    EXPECT_TRUE(QCoro::waitFor(platform::HostLookup::system().resolves(QStringLiteral("localhost"), 2s)));
    EXPECT_TRUE(QCoro::waitFor(platform::HostLookup::system().resolves(QStringLiteral("127.0.0.1"), 2s)));
}

#include "connectivity_cubit_test.moc"

// The hosts probed come from the settings: the countries service's host first, then the
// public probe hosts, in order.
TEST(ConnectivityCubit, TheProbeHostsAreTheSettings)
{
    AppSettings settings;
    settings.connectivityProbeHosts = {QStringLiteral("one.example"), QStringLiteral("two.example")};
    EXPECT_EQ(ConnectivityCubit::settingsProbeHosts(settings), settings.connectivityProbeHosts);
    settings.countriesServiceAddress = QStringLiteral("https://countries.example/api/v1/countries");
    EXPECT_EQ(ConnectivityCubit::settingsProbeHosts(settings),
              (QStringList{"countries.example", "one.example", "two.example"}));
}
