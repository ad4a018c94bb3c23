/*
 * Checks what happens when a sale's detail page starts: an incomplete sale is filled in by
 * repeated look-ups, its taxes are worked out and the saved printer is connected. The fixture
 * supplies a backend with scripted replies, a hand-moved clock and a recording connector. A test
 * scripts the replies first, calls started(), then waits until a timer is pending before it
 * advances the clock, because a retry is armed only once the previous attempt has ended. Results
 * are read from the startup's accessors and from the requests the backend recorded.
 */
#include "app/presentation/screens/sale_details/sale_details_startup.h"

#include "app/services/printing/bluetooth_printer_service.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"
#include "support/sale_history_samples.h"
#include "support/wait_until.h"

#include <QTest>

using namespace SaleSamples;
using namespace std::chrono_literals;

namespace {

// A connector whose status the test announces; it records the addresses it was asked for.
class ScriptedConnector : public platform::BluetoothPrinterConnector {
public:
    QStringList asked;
    QCoro::Task<bool> connect(platform::BluetoothPrinterDevice device, bool) override
    {
        asked << device.address;
        // Connecting reports failure, so a connected state seen by a test can come only from
        // announce().
        co_return false;
    }
    QCoro::Task<bool> send(QByteArray) override { co_return false; }
    QCoro::Task<bool> disconnect() override { co_return false; }
    void announce(platform::BluetoothPrinterStatus status) { setStatus(status); }
};

} // namespace

class SaleDetailsStartupTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        connector = std::make_shared<ScriptedConnector>();
    }

    // Counts by prefix: the bare by-id address counts the look-ups of every sale, while the
    // address with "/S-2" appended counts those of that sale.
    int callsTo(const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address.startsWith(address); }));
    }
    std::unique_ptr<SaleDetailsStartup> started(const rec::Json& sale)
    {
        auto startup = std::make_unique<SaleDetailsStartup>(SaleHistoryModel::fromMap(sale), clock, connector);
        startup->start();
        return startup;
    }

    // The startups are locals of the test bodies, so the clock and the connector outlive them.
    ManualClock clock;
    std::shared_ptr<ScriptedConnector> connector;
};

TEST_F(SaleDetailsStartupTest, ProductHydrationTriesFourTimesOnTheClockAndStopsAtACompleteSale)
{
    const QString byId = QString::fromLatin1(kSaleByIdAddress);
    // The backend knows the sale, but its payments still come without amounts.
    backend->on("GET", byId + "/S-1").reply(200, rec::dumpUtf8(sale("S-1", "10000001", "2026-12-16T09:00:00", 1500)));
    // The search by reference finds nothing either, so no attempt can complete the sale by that
    // way.
    backend->on("GET", QString::fromLatin1(kSearchAddress) + "/10000001").reply(404, "{}");
    auto startup = started(sale("S-1", "10000001", "2026-12-16T09:00:00", 1500));
    ASSERT_TRUE(waitUntil([&] { return callsTo(byId) == 1; }));
    EXPECT_TRUE(startup->isHydratingProducts()) << "a sale whose payments are all 0";
    // The first attempt runs at once and the others follow 800, 1800 and 3000 ms after the one
    // before, so the fourth comes 5600 ms after the start on this clock.
    for (const auto& [wait, calls] : {std::pair{800ms, 2}, std::pair{1800ms, 3}, std::pair{3000ms, 4}}) {
        // Advancing before the timer is armed would start the delay from the later time, and the
        // retry would then seem late.
        ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() == 1; }));
        clock.advance(wait - 1ms);
        // The clock stands 1 ms short of the delay, at 799 ms for the first retry; the real pause
        // gives a request sent too early the time to reach the backend.
        QTest::qWait(30);
        EXPECT_EQ(callsTo(byId), calls - 1) << "not before " << wait.count() << " ms";
        clock.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return callsTo(byId) == calls; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !startup->isHydratingProducts(); }));
    clock.advance(10s);
    QTest::qWait(30);
    EXPECT_EQ(callsTo(byId), 4) << "four attempts at most";
    EXPECT_EQ(startup->transaction().salesProducts.size(), 2u);

    // A complete sale at the second attempt ends the hydration there.
    backend->on("GET", byId + "/S-2").reply(200, "{}").after(0ms);
    auto second = started(sale("S-2", "10000002", "2026-12-16T09:00:00", 900));
    // Both conditions matter: the first reply must have been handled and the retry armed before
    // the reply is replaced below, or the first attempt could already see the complete sale.
    ASSERT_TRUE(waitUntil([&] { return callsTo(byId + "/S-2") == 1 && clock.pendingCount() == 1; }));
    backend->on("GET", byId + "/S-2").reply(200, rec::dumpUtf8(sale("S-2", "10000002", "2026-12-16T09:00:00", 900, "01", 900)));
    clock.advance(800ms);
    ASSERT_TRUE(waitUntil([&] { return !second->isHydratingProducts(); }));
    EXPECT_EQ(callsTo(byId + "/S-2"), 2);
    EXPECT_EQ(second->transaction().beneficiaryTransactions.at(0).amount.toDouble(), 900);
    EXPECT_EQ(second->receiptProducts().size(), 2u);
    // No retry may stay armed after the sale is complete.
    EXPECT_EQ(clock.pendingCount(), 0);

    // A sale of the offline queue is never looked up.
    rec::Json offline = sale("uuid-9", "20000001", "2026-12-16T09:00:00", 500);
    offline["statusCode"] = "OFFLINE";
    auto third = started(offline);
    // Nothing is expected to happen, so there is no condition to wait for; the pause only gives a
    // wrong look-up time to show.
    QTest::qWait(100);
    EXPECT_FALSE(third->isHydratingProducts());
    EXPECT_EQ(callsTo(byId + "/uuid-9"), 0);
}

TEST_F(SaleDetailsStartupTest, TaxesComeFromTheReferenceSearch)
{
    rec::Json detail = sale("S-5", "10000005", "2026-12-16T09:00:00", 10000, "01", 10000);
    rec::Json reply = rec::parse(QString::fromUtf8(searchReply(true, "S-5", detail)));
    // A plain value is a percentage and a fixed one an amount: 18 % of 10 000 is 1 800, plus 500
    // makes 2 300.
    reply["taxes"] = rec::Json::parse(R"([{"taxeValue": 18}, {"taxeValue": 500, "isFixAmount": true}])");
    backend->on("GET", QString::fromLatin1(kSearchAddress) + "/10000005").reply(200, rec::dumpUtf8(reply));
    auto startup = started(detail);
    ASSERT_TRUE(waitUntil([&] { return startup->hydratedTaxAmount().has_value(); }));
    EXPECT_DOUBLE_EQ(*startup->hydratedTaxAmount(), 2300);
    EXPECT_FALSE(startup->isHydratingProducts()) << "a complete sale is not hydrated";
}

// A reference search may answer with another sale: neither its lines nor its taxes are taken.
TEST_F(SaleDetailsStartupTest, AReferenceSearchThatFindsAnotherSaleLendsNothing)
{
    const QString search = QString::fromLatin1(kSearchAddress);
    backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + "/S-7").reply(404, "{}");
    rec::Json other = rec::parse(QString::fromUtf8(
        searchReply(true, "S-99", sale("S-99", "99999999", "2026-12-16T09:00:00", 4000, "01", 4000))));
    other["taxes"] = rec::Json::parse(R"([{"taxeValue": 18}])");
    backend->on("GET", search + "/10000007").reply(200, rec::dumpUtf8(other));
    rec::Json shown = sale("S-7", "10000007", "2026-12-16T09:00:00", 1500);
    // With its own lines removed, any line found at the end would have come from the other sale.
    shown["salesProducts"] = rec::Json::array();
    auto startup = started(shown);
    // Four hydration attempts and the tax search, each asking by the reference once.
    for (const auto wait : {800ms, 1800ms, 3000ms}) {
        ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() == 1; }));
        clock.advance(wait);
    }
    ASSERT_TRUE(waitUntil([&] { return !startup->isHydratingProducts() && callsTo(search) == 5; }));
    // The fifth request has been received, but its reply may still be on its way through the event
    // loop; pending events run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(startup->transaction().saleId, "S-7");
    EXPECT_TRUE(startup->transaction().salesProducts.empty());
    EXPECT_TRUE(startup->receiptProducts().empty());
    EXPECT_FALSE(startup->hydratedTaxAmount().has_value());
}

TEST_F(SaleDetailsStartupTest, TheSavedPrinterIsConnectedOnlyByItsBluetoothAddress)
{
    struct Case {
        const char* saved;
        // The addresses the connector should be asked for; an empty list means that no connection
        // is tried. The last case shows that outer blanks are trimmed and that an address without
        // colons is accepted as written.
        QStringList asked;
    } cases[] = {{"COM3", {}}, {"00:11:22:AA:BB:CC", {"00:11:22:AA:BB:CC"}}, {" 001122AABBCC ", {"001122AABBCC"}}};
    rec::Json complete = sale("S-6", "10000006", "2026-12-16T09:00:00", 500, "01", 500);
    for (const Case& c : cases) {
        // One connector serves all cases, so the addresses of the previous case must go.
        connector->asked.clear();
        QCoro::waitFor(BluetoothPrinterService::setPreferredPrinter(QString::fromLatin1(c.saved), QStringLiteral("Caisse")));
        auto startup = started(complete);
        if (c.asked.isEmpty())
            QTest::qWait(100); // no connection: nothing to wait for but a wrong one
        else
            ASSERT_TRUE(waitUntil([&] { return startup->selectedPrinter().has_value(); })) << c.saved;
        EXPECT_EQ(connector->asked, c.asked) << c.saved;
        EXPECT_EQ(startup->selectedPrinter().has_value(), !c.asked.isEmpty()) << c.saved;
        if (startup->selectedPrinter()) {
            EXPECT_EQ(startup->selectedPrinter()->name, QStringLiteral("Caisse"));
        }
        EXPECT_FALSE(startup->isPrinterConnected()) << "the connector's status alone says connected";
        // The status is followed even in the first case, where no printer was selected.
        connector->announce(platform::BluetoothPrinterStatus::connected);
        EXPECT_TRUE(startup->isPrinterConnected());
        connector->announce(platform::BluetoothPrinterStatus::disconnected);
        EXPECT_FALSE(startup->isPrinterConnected());
    }
    // Once the screen is gone, the status is no longer followed.
    {
        auto startup = started(complete);
        QTest::qWait(50);
    }
    // A startup still subscribed here would be called after its destruction.
    connector->announce(platform::BluetoothPrinterStatus::connected);
    EXPECT_EQ(platform::sharedBluetoothPrinterConnector()->status(), platform::BluetoothPrinterStatus::disconnected)
        << "the PC's own connector is never connected";
}
