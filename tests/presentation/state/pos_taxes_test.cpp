#include "app/presentation/state/pos_taxes.h"

#include "app/data/local_cache_store.h"
#include "app/data/requests/http_transport.h"
#include "app/data/offline_data_manager.h"
#include "app/data/requests/host_country.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "support/backend_fixture.h"
#include "support/recorded_requests.h"
#include "support/wait_until.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kTaxes = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarysTaxes/GetBeneficiarysTaxes");
constexpr const char* kShopTaxes = R"([{"code":"TVA","isFixAmount":false,"taxeValue":18,"isApply":true},
                                      {"code":"TIMBRE","isFixAmount":true,"taxeValue":500,"isApply":true},
                                      {"code":"OLD","isFixAmount":true,"taxeValue":100,"isApply":false}])";

QStringList knownCodes()
{
    const std::optional<std::vector<TaxModel>>& applied = PosTaxes::instance().appliedTaxes();
    return applied ? TaxModel::codesOf(*applied) : QStringList{QStringLiteral("<none>")};
}

bool read()
{
    return QCoro::waitFor(PosTaxes::instance().read());
}

// The kept copy as it is on disk now.
QVariant keptOnDisk()
{
    return QCoro::waitFor(LocalCacheStore::instance().read(QString::fromLatin1(PosTaxes::cacheKey)));
}

} // namespace

class PosTaxesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        HttpTransport::defaultTimeLimit = 600ms; // a silent backend is one of the failures here
    }
    void TearDown() override
    {
        PosTaxes::instance().clear();
        BackendTest::TearDown();
    }
};

// A read that fails in any way leaves the list known as it was: a failed read is never "no tax".
// Only an answer that reads whole replaces it, an empty one included (a shop without taxes).
TEST_F(PosTaxesTest, AFailedReadNeverBecomesNoTax)
{
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    ASSERT_TRUE(read());
    ASSERT_EQ(knownCodes(), (QStringList{"TVA", "TIMBRE"}));
    EXPECT_FALSE(PosTaxes::instance().lastReadFailed());

    struct Failure {
        const char* name;
        std::function<void(Route&)> answer;
    };
    const Failure failures[] = {
        {"a closed connection", [](Route& r) { r.closeWithoutAnswer(); }},
        {"a silent server", [](Route& r) { r.hang(); }},
        {"a server error", [](Route& r) { r.reply(500, "{}"); }},
        {"a reply that is no list", [](Route& r) { r.reply(200, "{}"); }},
        {"a list with an unreadable tax", [](Route& r) { r.reply(200, R"([{"code":"TVA","taxeValue":"dix-huit"}])"); }},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.answer(backend->on("GET", kTaxes));
        EXPECT_FALSE(read());
        EXPECT_EQ(knownCodes(), (QStringList{"TVA", "TIMBRE"}));
        EXPECT_TRUE(PosTaxes::instance().lastReadFailed());
    }

    // A read that cannot even be sent (no backend host known) ends before it is waited for.
    HostCountry::use({});
    EXPECT_FALSE(read());
    EXPECT_EQ(knownCodes(), (QStringList{"TVA", "TIMBRE"}));
    HostCountry::use(QStringLiteral("tg"));

    backend->on("GET", kTaxes).reply(200, "[]");
    EXPECT_TRUE(read());
    EXPECT_EQ(knownCodes(), QStringList{});
    EXPECT_FALSE(PosTaxes::instance().lastReadFailed());
}

// The last good list outlives the session and a restart of the program, for this shop only: the
// next session knows its taxes before any read answers, and another shop's sign-in drops them.
TEST_F(PosTaxesTest, TheLastGoodListIsKeptForThisShopOnly)
{
    QCoro::waitFor(OfflineDataManager().keepCachesFor(QStringLiteral("SHOP-1")));
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    ASSERT_TRUE(read());
    ASSERT_TRUE(waitUntil([] { return keptOnDisk().isValid(); }));

    PosTaxes::instance().clear(); // the session ends
    EXPECT_EQ(knownCodes(), QStringList{"<none>"});
    reopenStore(); // and the program starts again
    backend->on("GET", kTaxes).closeWithoutAnswer();
    QCoro::waitFor(PosTaxes::instance().showKept());
    EXPECT_EQ(knownCodes(), (QStringList{"TVA", "TIMBRE"}));
    EXPECT_FALSE(read());
    EXPECT_EQ(knownCodes(), (QStringList{"TVA", "TIMBRE"})) << "the kept list stays through a failed read";
    EXPECT_FALSE(PosTaxes::instance().readThisSession());

    PosTaxes::instance().clear();
    QCoro::waitFor(OfflineDataManager().keepCachesFor(QStringLiteral("SHOP-2")));
    QCoro::waitFor(PosTaxes::instance().showKept());
    EXPECT_EQ(knownCodes(), QStringList{"<none>"});

    // A kept copy that does not read is no list: the sale waits for a read.
    ASSERT_TRUE(QCoro::waitFor(LocalCacheStore::instance().write(QString::fromLatin1(PosTaxes::cacheKey), QStringLiteral("[{\"code\":"))));
    QCoro::waitFor(PosTaxes::instance().showKept());
    EXPECT_EQ(knownCodes(), QStringList{"<none>"});
}

// Whoever asks while a read is on its way shares it; a read that answers after its session ended
// lands nowhere and tells who waited on it that nothing was read.
TEST_F(PosTaxesTest, OneReadAtATimeAndNoneAcrossSessions)
{
    backend->on("GET", kTaxes).reply(200, kShopTaxes).holdUntilReleased();
    bool first = false;
    bool second = false;
    int ended = 0;
    const auto ask = [&ended](bool& answer) -> QCoro::Task<> {
        answer = co_await PosTaxes::instance().read();
        ++ended;
    };
    unawaited(ask(first));
    unawaited(ask(second));
    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", kTaxes) == 1; }));
    EXPECT_TRUE(PosTaxes::instance().isReading());
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return ended == 2; }));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(requestCount(*backend, "GET", kTaxes), 1);

    PosTaxes::instance().clear();
    bool late = true;
    unawaited(ask(late));
    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", kTaxes) == 2; }));
    PosTaxes::instance().clear(); // signed out while the read is on its way
    EXPECT_FALSE(PosTaxes::instance().isReading());
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return ended == 3; }));
    EXPECT_FALSE(late);
    EXPECT_EQ(knownCodes(), QStringList{"<none>"});
    EXPECT_FALSE(PosTaxes::instance().isReading());
}

// The taxes of the moment: a list the backend gave within freshFor is not read again; an older
// one is, and a read that fails leaves the list known.
TEST_F(PosTaxesTest, TheListOfTheMomentIsReadAgainOnceOlderThanTheFreshTime)
{
    const std::chrono::milliseconds fresh = PosTaxes::freshFor;
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    ASSERT_TRUE(read());
    EXPECT_TRUE(QCoro::waitFor(PosTaxes::instance().readUnlessFresh()));
    EXPECT_EQ(requestCount(*backend, "GET", kTaxes), 1) << "just read";

    PosTaxes::freshFor = 0ms;
    backend->on("GET", kTaxes).reply(200, R"([{"code":"TVA","isFixAmount":false,"taxeValue":20,"isApply":true}])");
    EXPECT_TRUE(QCoro::waitFor(PosTaxes::instance().readUnlessFresh()));
    EXPECT_EQ(requestCount(*backend, "GET", kTaxes), 2);
    ASSERT_EQ(knownCodes(), QStringList{"TVA"});
    EXPECT_EQ(PosTaxes::instance().appliedTaxes()->front().taxeValue.toDouble(), 20);

    backend->on("GET", kTaxes).reply(500, "{}");
    EXPECT_FALSE(QCoro::waitFor(PosTaxes::instance().readUnlessFresh()));
    EXPECT_EQ(requestCount(*backend, "GET", kTaxes), 3);
    EXPECT_EQ(knownCodes(), QStringList{"TVA"}) << "the list known stays";
    PosTaxes::freshFor = fresh;
}
