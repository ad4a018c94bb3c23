#include "app/services/audio/custom_audio_handler.h"
#include "app/services/notification/background_order_service.h"
#include "app/utils/unawaited.h"
#include "app/services/notification/new_order_notification_service.h"

#include "support/audio_fakes.h"
#include "support/backend_fixture.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

rec::Json parse(const char* text)
{
    return rec::Json::parse(text);
}

// The alert on recording facilities and a hand-driven clock.
class NewOrderAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service outlives each test, so it is handed this test's facilities first; the two
        // callbacks then count into the fixture's own members.
        service().reset({sound, wake, &clock});
        service().setOnNavigate([this] { ++navigations; });
        service().setOnNewOrder([this] { ++popups; });
    }
    // Puts the real facilities back while the fixture's clock still exists, since the service was
    // given a pointer to it.
    void TearDown() override { service().reset(NewOrderNotificationService::systemFacilities()); }

    static NewOrderNotificationService& service() { return NewOrderNotificationService::instance(); }

    // Declared before `sound`, which is built from it: members are initialised in the order of
    // their declaration.
    ManualClock clock;
    std::shared_ptr<RecordingAlertSound> sound = std::make_shared<RecordingAlertSound>(clock);
    std::shared_ptr<RecordingWakeChannel> wake = std::make_shared<RecordingWakeChannel>();
    int navigations = 0;
    int popups = 0;
};

} // namespace

TEST_F(NewOrderAlertTest, OrderKeysFollowTheFieldsInOrderThenTheText)
{
    // Most entries carry two fields to show which one wins: `saleid` before `id`, `id` before
    // `reference`. A null field is passed over, and a number becomes its text, 12 giving "12". An
    // entry with no usable field is its own key, as compact JSON.
    const struct {
        const char* entry;
        QString key;
    } cases[] = {
        {R"({"saleId":null,"saleid":"7"})", "7"},
        {R"({"saleid":"7","id":"9"})", "7"},
        {R"({"id":12,"reference":"R"})", "12"},
        {R"({"orderId":null,"commandeId":"C-1"})", "C-1"},
        {R"({"salesId":"S","code":"X"})", "S"},
        {R"({"uuid":"u-1","date":"2024"})", "u-1"},
        {R"({"createdAt":"2024-01-01"})", "2024-01-01"},
        {R"({"date":"2024-01-02"})", "2024-01-02"},
        {R"({"name":"x","total":3})", R"({"name":"x","total":3})"},
        {R"({"saleid":null})", R"({"saleid":null})"},
        {R"("just text")", R"("just text")"},
        {R"(42)", "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewOrderNotificationService::orderKey(parse(c.entry)), c.key) << c.entry;
    // The typed model must give the same key as its JSON, or one order would look like two.
    OrderModel order;
    order.saleid = QStringLiteral("S-9");
    EXPECT_EQ(NewOrderNotificationService::orderKey(order), QStringLiteral("S-9"));
}

TEST_F(NewOrderAlertTest, ANewOrderIsAnnouncedOnceHoweverOftenItsListArrives)
{
    // Each step: the list handed in, then whether the alert plays, the pop-ups and wake calls so far.
    const struct {
        const char* list;
        bool playing;
        int popups;
        int wakes;
    } steps[] = {
        {R"([{"saleId":null,"saleid":"7"}])", true, 1, 1}, // first list: every order is new
        {R"([{"saleid":"7"}])", true, 1, 1},                // the same order again
        {R"([{"saleid":"7"}])", true, 1, 1},                // and again (5 s refresh, refresh button)
        {R"([{"saleid":"7"},{"saleid":"8"}])", true, 1, 1}, // new key while playing: nothing more
        {R"([{"saleid":"8"}])", true, 1, 1},                // shorter list: the orders screen stops it, not the key rule
        {R"([])", false, 1, 1},                            // empty while playing: stops
        {R"([])", false, 1, 1},
        {R"([{"saleid":"8"}])", true, 2, 2},                // came back: new again
    };
    // The steps share one service, so each depends on the keys left by the one before, and the
    // counts are running totals. Order 8 is known from the fourth step, forgotten when the list is
    // empty, and therefore new again in the last, which makes the second pop-up.
    for (const auto& step : steps) {
        service().checkNewOrders(parse(step.list));
        EXPECT_EQ(service().isPlaying(), step.playing) << step.list;
        EXPECT_EQ(popups, step.popups) << step.list;
        EXPECT_EQ(wake->calls.size(), step.wakes) << step.list;
    }
    EXPECT_EQ(wake->calls.first(), QStringLiteral("awakeapp"));
    // One navigation for each alert that started, like the pop-ups; order 8 joining a running
    // alert added none.
    EXPECT_EQ(navigations, 2);
    // The known keys are those of the latest list, not a growing history: 7 is gone.
    EXPECT_EQ(service().knownOrderKeys(), QSet<QString>{QStringLiteral("8")});
}

TEST_F(NewOrderAlertTest, BeepsAtOnceThenEveryThreeSecondsAndStopsAfterTwoMinutes)
{
    LogCapture logs;
    service().checkNewOrders(parse(R"([{"saleid":"1"}])"));
    EXPECT_FALSE(logs.contains(QStringLiteral("Erreur: wakeApp"))) << "a PC has no native side to wake: no fault";
    ASSERT_EQ(sound->alerts.size(), 1);
    // The first alert comes at time zero, before the clock has moved at all.
    EXPECT_EQ(sound->alerts.first(), 0ms);
    ASSERT_EQ(sound->tones.size(), 1);
    EXPECT_EQ(sound->tones.first().frequencyHz, 1200);
    EXPECT_EQ(sound->tones.first().length, 400ms);

    // Both ends count: 9 s gives alerts at 0, 3, 6 and 9 s.
    clock.advance(9s);
    EXPECT_EQ(sound->alerts, (QList<std::chrono::milliseconds>{0ms, 3000ms, 6000ms, 9000ms}));
    // A new key while playing does not extend the two minutes.
    service().checkNewOrders(parse(R"([{"saleid":"1"},{"saleid":"2"}])"));
    // 9 s + 111 s reaches exactly 120 s after the first order, although the second key came at 9
    // s.
    clock.advance(111s);
    EXPECT_FALSE(service().isPlaying());
    // 117 / 3 = 39 intervals, plus the alert at 0 s, makes 40.
    EXPECT_EQ(sound->alerts.size(), 40) << "0 s to 117 s every 3 s; the tick at 120 s comes after the stop";
    clock.advance(30s);
    EXPECT_EQ(sound->alerts.size(), 40);
    // Silence alone could hide a timer that still runs; nothing may be left waiting on the clock.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(NewOrderAlertTest, StartUpSaysThatTheSystemBeepsAreUsedOnlyWhereTheyAre)
{
    const QString windowsLine = QStringLiteral("Windows: beeps système utilisés");
    for (const bool systemBeeps : {false, true}) {
        sound->systemBeeps = systemBeeps;
        // A fresh capture for each pass, so that a line logged in one cannot satisfy or spoil the
        // check of the other.
        LogCapture logs;
        QCoro::waitFor(service().initialize());
        EXPECT_EQ(logs.contains(windowsLine), systemBeeps) << logs.all().toStdString();
    }
}

TEST_F(NewOrderAlertTest, StoppingEndsTheBeepsAtOnce)
{
    service().checkNewOrders(parse(R"([{"saleid":"1"}])"));
    // Past the alert at 3 s and short of the one at 6 s: two alerts so far, and the minute after
    // the stop must add none.
    clock.advance(4s);
    service().stopNotificationSequence();
    clock.advance(60s);
    EXPECT_EQ(sound->alerts.size(), 2);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(CustomAudioHandlerTest, PlaysNamedSoundsOfItsOwnAndStops)
{
    auto player = std::make_unique<RecordingAudioPlayer>();
    // The handler takes ownership of the player, so this plain pointer is kept to read the record.
    // It must not be used once the handler is given another player at the end.
    RecordingAudioPlayer* recorded = player.get();
    CustomAudioHandler::instance().setPlayer(std::move(player));
    CustomAudioHandler::instance().play();
    CustomAudioHandler::instance().play(QStringLiteral("request_sound"));
    CustomAudioHandler::instance().stop();
    // Playing without a name and playing "request_sound" lead to the same resource, hence the same
    // path twice.
    EXPECT_EQ(recorded->played, QStringList(2, QStringLiteral(":/assets/sounds/request_sound.wav")));
    EXPECT_EQ(recorded->stops, 1);
    EXPECT_TRUE(QFile::exists(CustomAudioHandler::soundPath(CustomAudioHandler::kRequestSound))) << "shipped in the library";
    CustomAudioHandler::instance().setPlayer(nullptr);
}

namespace {

const QString kNewOrders = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/GetAllSalesStatusOrderByDescDate");

class BackgroundOrderServiceTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        service().reset(wake, clock);
        // The standard answer for these tests: two orders. A test that needs another registers it
        // again for the same address.
        backend->on("GET", kNewOrders).reply(200, R"([{"saleid":"1","salesProducts":[]},{"saleid":"2","salesProducts":[]}])");
    }
    void TearDown() override
    {
        // The service leaves the fixture's clock and wake channel before the base class takes the
        // backend down.
        service().reset(platform::createWakeChannel(), Clock::system());
        BackendTest::TearDown();
    }
    static BackgroundOrderService& service() { return BackgroundOrderService::instance(); }
    int polls() const
    {
        // Counts requests to the order list alone, so that other traffic, such as signing in, does
        // not disturb the numbers.
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address == kNewOrders; }));
    }

    ManualClock clock;
    std::shared_ptr<RecordingWakeChannel> wake = std::make_shared<RecordingWakeChannel>();
};

} // namespace

TEST_F(BackgroundOrderServiceTest, StartsOncePollsEveryTwoMinutesAndStops)
{
    // Waiting for `start()` includes its first poll, so the count of 1 below can be checked
    // without waiting again.
    QCoro::waitFor(service().start());
    QCoro::waitFor(service().start());
    EXPECT_EQ(polls(), 1) << "the second start only logs";
    EXPECT_TRUE(logs->contains(QStringLiteral("Background order service already running")));
    EXPECT_FALSE(logs->contains(QStringLiteral("Error starting service"))) << "a PC has no native service: no fault";
    EXPECT_TRUE(logs->contains(QStringLiteral("Current order count: 2 (previous: 0)")));
    EXPECT_EQ(service().lastOrderCount(), 2);
    EXPECT_EQ(clock.pendingCount(), 1) << "one timer";

    // Each poll is awaited before the next tick: a tick while a poll is open sends nothing.
    clock.advance(120s);
    // The clock jumps at once but the answer still travels through the event loop. Waiting for the
    // request alone would be too early: the check must also be over, or the next tick would be
    // skipped.
    EXPECT_TRUE(waitUntil([&] { return polls() == 2 && !service().isChecking(); }));
    // A shorter list only logs the counts.
    backend->on("GET", kNewOrders).reply(200, R"([{"saleid":"1","salesProducts":[]}])");
    clock.advance(120s);
    EXPECT_TRUE(waitUntil([&] { return service().lastOrderCount() == 1 && !service().isChecking(); }));
    // A failed poll keeps the count and the timer.
    backend->on("GET", kNewOrders).reply(500, "{}");
    clock.advance(120s);
    EXPECT_TRUE(waitUntil([&] { return polls() == 4 && !service().isChecking(); }));
    // The count stays at the 1 of the last good answer; a failed poll is not taken for an empty
    // list.
    EXPECT_EQ(service().lastOrderCount(), 1);

    QCoro::waitFor(service().stop());
    EXPECT_FALSE(logs->contains(QStringLiteral("Error stopping service")));
    EXPECT_TRUE(logs->contains(QStringLiteral("Background order service stopped")));
    // Ten minutes would have brought five more polls had the timer survived the stop.
    clock.advance(600s);
    EXPECT_EQ(polls(), 4);
    EXPECT_EQ(clock.pendingCount(), 0);

    QCoro::waitFor(service().start());
    EXPECT_EQ(polls(), 5) << "a new start polls at once";
    // One `startService` before the stop, although `start()` was called twice: the repeated call
    // never reached the wake channel.
    EXPECT_EQ(wake->calls, (QStringList{"startService", "stopService", "startService"}));
}

TEST_F(BackgroundOrderServiceTest, APollThatGetsNoAnswerHoldsBackEveryLaterTick)
{
    backend->on("GET", kNewOrders).reply(200, "[]").holdUntilReleased();
    // Not awaited, because `start()` waits for its first poll, and that answer is held until the
    // end of the test.
    unawaited(service().start());
    ASSERT_TRUE(waitUntil([&] { return polls() == 1; }));
    for (int tick = 0; tick < 5; ++tick)
        clock.advance(120s);
    EXPECT_TRUE(service().isChecking());
    EXPECT_EQ(polls(), 1) << "ten minutes, still the one poll";
    EXPECT_EQ(clock.pendingCount(), 1) << "the timer runs on";
    // Stopping does not need the open poll to finish: this returns while the answer is still held.
    QCoro::waitFor(service().stop());
    // The one request of the list ends before the next test asks for it.
    backend->on("GET", kNewOrders).reply(200, "[]");
    backend->releaseHeld();
    // The service is shared, so a check left open here would make the next test's polls hold back.
    EXPECT_TRUE(waitUntil([&] { return !service().isChecking(); }));
}
