// The offline cash-sale uploader against the local test backend and real SQLite files: no sale
// lost, none sent twice, whatever fails and wherever the program stops.
#include "app/services/offline_sales_uploader.h"

#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_owner.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"
#include "app/data/requests/backend_answers.h"
#include "app/data/requests/http_transport.h"
#include "app/data/signed_in_session.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/today_sales_cache.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using rec::Json;
using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCreate = kApi + "BeneficiaireTransaction/CreateTransaction";
const QString kReport = kApi + "TransactionsDays/GetSalesReport";

QString saleByIdAddress(const QString& id)
{
    return kApi + "TransactionsDays/GetSaleTransaction/" + id;
}

QString searchAddress(const QString& reference)
{
    return kApi + "BeneficiaireTransaction/SearchSaleByReference/" + reference;
}

QString nowText(qint64 secondsAgo = 0)
{
    return QDateTime::currentDateTime().addSecs(-secondsAgo).toString(Qt::ISODateWithMs);
}

struct Sale {
    QString salesId;
    QString reference;
    double amount = 7500;
    QString createdAt = nowText();
};

// A queued cash sale as the sale flow writes it.
Json queuedRow(const Sale& sale)
{
    Json line = Json::object();
    line["Productid"] = "P-1";
    line["Name"] = "Riz 1kg";
    line["Quantity"] = 3;
    line["ProductAmount"] = sale.amount / 3;
    line["IsFromPos"] = true;
    line["WithConsigne"] = false;
    Json transaction = Json::object();
    transaction["BeneficiaryId"] = "B-7";
    transaction["Transactiontypecode"] = "03";
    transaction["Amount"] = sale.amount;
    transaction["Reference"] = rec::toStd(sale.reference);
    transaction["Method"] = "Cash";
    transaction["SalesId"] = rec::toStd(sale.salesId);
    transaction["Storagelocationid"] = "S-1";
    transaction["SalesProducts"] = Json::array({line});
    transaction["TaxeCodes"] = Json::array();
    transaction["IsGift"] = false;
    transaction["IsOffline"] = true;
    transaction["Referenceticket"] = rec::toStd(sale.reference);
    Json row = Json::object();
    row["transaction"] = transaction;
    row["payment"] = Json::object();
    row["createdAt"] = rec::toStd(sale.createdAt);
    return row;
}

// The backend's record of a sale.
Json saleRecord(const QString& saleId, const QString& reference, double amount, const QString& date = nowText())
{
    Json sale = Json::object();
    sale["saleId"] = rec::toStd(saleId);
    sale["reference"] = rec::toStd(reference);
    sale["referenceTicket"] = rec::toStd(reference);
    sale["date"] = rec::toStd(date);
    sale["totalAmount"] = amount;
    sale["totalPaid"] = amount;
    sale["status"] = "Validee";
    sale["statusCode"] = "01";
    sale["isFullyPaid"] = true;
    return sale;
}

QByteArray createAnswer(bool success, const QString& status, const QString& salesId, const QString& reference = {})
{
    Json answer = Json::object();
    answer["message"] = success ? "Vente effectuee" : "Refus";
    answer["status"] = rec::toStd(status);
    answer["isSuccess"] = success;
    answer["transactionDate"] = rec::toStd(nowText());
    answer["reference"] = rec::toStd(reference);
    answer["resteTransaction"] = 0;
    answer["salesId"] = rec::toStd(salesId);
    return rec::dumpUtf8(answer);
}

QByteArray searchAnswer(const Json& sale)
{
    Json answer = Json::object();
    answer["message"] = "";
    answer["isSuccess"] = true;
    answer["transactionDate"] = sale["date"];
    answer["reference"] = sale["reference"];
    answer["resteTransaction"] = 0;
    answer["salesId"] = sale["saleId"];
    answer["saleHistoryDetail"] = sale;
    return rec::dumpUtf8(answer);
}

QByteArray reportOf(const std::vector<Json>& sales)
{
    Json report = Json::object();
    report["sales"] = Json::array();
    for (const Json& sale : sales)
        report["sales"].push_back(sale);
    return rec::dumpUtf8(report);
}

const QString kShop = QStringLiteral("B-7"); // the shop queuedRow's sales name
const QString kOtherShop = QStringLiteral("B-9");

// A session of a shop's seller, begun as a sign-in begins it.
void signInTo(const QString& shop, const QString& login, const QString& token)
{
    ResultModel session;
    session.isSuccess = true;
    session.token = token;
    session.beneficiaryId = shop;
    session.login = login;
    SignedInSession::instance().replace(session);
}

// Runs fixed SQL on the queue's file through a connection of its own, as a second program would.
void execOn(const QString& path, const char* sql)
{
    SqliteDatabase db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
    db.exec(sql);
}

// Names the instances of a parameterised test after their case.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& test)
{
    return test.param.name;
}

constexpr const char* kRefuseDeletes = "CREATE TRIGGER refuse_deletes BEFORE DELETE ON offline_sales_queue "
                                       "BEGIN SELECT RAISE(ABORT, 'deletion refused'); END";
constexpr const char* kRefuseInserts = "CREATE TRIGGER refuse_inserts BEFORE INSERT ON offline_sales_queue "
                                       "BEGIN SELECT RAISE(ABORT, 'insertion refused'); END";

class OfflineUploadTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInTo(kShop, QStringLiteral("ama"), QStringLiteral("tok-SECRET-shop-a"));
        m_savedLimit = saleReplyTimeLimit; // a test whose backend never answers shortens it
        ASSERT_TRUE(queueDir.isValid());
        reopenQueue();
    }

    void TearDown() override
    {
        setNowSource({}); // a test that moved "now" and stopped early
        closeQueue();
        saleReplyTimeLimit = m_savedLimit;
        BackendTest::TearDown();
    }

    // The queue's parts as a fresh start of the program makes them.
    void reopenQueue()
    {
        closeQueue();
        repository = std::make_unique<OfflineSalesQueueRepository>(OfflineSalesQueueRepository::Locations{queueDir.path(), {}});
        queue = std::make_unique<PosOfflineCashSaleCubit>(*repository);
        connectivity = std::make_unique<ConnectivityCubit>(network, network, QStringList{"probe.merchant-services.test"});
        sendLog = std::make_unique<OfflineSaleSendLog>(repository->databasePath());
        unsettled = std::make_unique<UnsettledWrites>(repository->databasePath());
        makeUploader();
    }

    void makeUploader()
    {
        uploader = std::make_unique<OfflineSalesUploader>(
            OfflineSalesUploader::Parts{queue.get(), connectivity.get(), sendLog.get(), &todaySales, &clock, unsettled.get()});
    }

    void closeQueue()
    {
        uploader.reset();
        unsettled.reset();
        sendLog.reset();
        connectivity.reset();
        queue.reset();
        repository.reset();
    }

    QString databasePath() const { return QDir(queueDir.path()).filePath(OfflineSalesQueueRepository::fileName); }

    void enqueue(const Sale& sale) { QCoro::waitFor(repository->add(queuedRow(sale))); }

    std::vector<Json> storedRows() { return QCoro::waitFor(repository->getAll()); }

    // Runs the task to its end, moving the manual clock on while it waits.
    void drive(QCoro::Task<> task)
    {
        bool done = false;
        auto watched = [](QCoro::Task<> running, bool& finished) -> QCoro::Task<> {
            co_await std::move(running);
            finished = true;
        }(std::move(task), done);
        ASSERT_TRUE(waitUntil([&] {
            if (!done)
                clock.advance(50ms);
            return done;
        }, 60000));
    }

    void upload() { drive(uploader->_uploadOfflineSales()); }

    // Waits for the end of a run that a timer or a listener started, moving the manual clock on
    // while it waits (a look-up pauses between its attempts).
    bool runEnded()
    {
        return waitUntil([&] {
            if (uploader->_isUploading())
                clock.advance(50ms);
            return !uploader->_isUploading();
        }, 60000);
    }

    int createsSent() const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address == kCreate; }));
    }

    std::vector<QString> sentReferences() const
    {
        std::vector<QString> references;
        for (const RecordedRequest& r : backend->requests()) {
            if (r.address == kCreate)
                references.push_back(rec::fromStd(r.json()["Reference"].get<std::string>()));
        }
        return references;
    }

    // What a session's start does: the record's checker looks up every write left unknown; what
    // it settles starts a run, waited for here.
    void checkHeldWrites()
    {
        UnsettledWriteChecker checker(*unsettled, clock);
        registerUnsettledWriteLookUps(checker);
        for (const UnsettledWrite& write : unsettled->all())
            QCoro::waitFor(checker.checkNow(write.id));
        ASSERT_TRUE(runEnded());
    }

    QVariant legacyValue() { return QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).getData()); }

    void setLegacy(const std::vector<Json>& rows)
    {
        Json list = Json::array();
        for (const Json& row : rows)
            list.push_back(row);
        ASSERT_TRUE(QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(rec::dump(list))));
    }

    QTemporaryDir queueDir;
    SimulatedNetwork network;
    ManualClock clock;
    TodaySalesCache todaySales;
    std::unique_ptr<OfflineSalesQueueRepository> repository;
    std::unique_ptr<PosOfflineCashSaleCubit> queue;
    std::unique_ptr<ConnectivityCubit> connectivity;
    std::unique_ptr<OfflineSaleSendLog> sendLog;
    std::unique_ptr<UnsettledWrites> unsettled; // the record of unsettled writes, in the queue's file
    std::unique_ptr<OfflineSalesUploader> uploader;

private:
    std::chrono::milliseconds m_savedLimit{};
};

const Sale kSale{"5b6f3c2e-d7a1-11ee-9c1b-8f3a5e7d2c41", "48151623"};

// ---- the create answer is lost, the backend recorded the sale ----------------------------------

struct FoundCase {
    const char* name;
    qint64 createdSecondsAgo;
    std::function<void(TestBackend&, const Sale&)> holdSale;
};

class TimedOutCreate : public OfflineUploadTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(TimedOutCreate, IsFoundOnTheBackendAndSentOnce)
{
    Sale sale = kSale;
    sale.createdAt = nowText(GetParam().createdSecondsAgo);
    enqueue(sale);
    saleReplyTimeLimit = 400ms; // the backend never answers: the time-out is what the test is about
    backend->on("POST", kCreate).hang();
    GetParam().holdSale(*backend, sale);

    upload();

    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_FALSE(uploader->retryPlanned());

    upload(); // and nothing more on the next run
    EXPECT_EQ(createsSent(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, TimedOutCreate,
    ::testing::Values(
        FoundCase{"ById", 0,
                  [](TestBackend& b, const Sale& s) {
                      b.on("GET", saleByIdAddress(s.salesId))
                          .reply(200, rec::dumpUtf8(saleRecord(s.salesId, s.reference, s.amount)));
                  }},
        FoundCase{"BySearch", 0,
                  [](TestBackend& b, const Sale& s) {
                      b.on("GET", searchAddress(s.reference))
                          .reply(200, searchAnswer(saleRecord(s.salesId, s.reference, s.amount)));
                  }},
        FoundCase{"InTodaysReport", 0,
                  [](TestBackend& b, const Sale& s) {
                      b.on("POST", kReport).reply(200, reportOf({saleRecord("SRV-9", s.reference, s.amount)}));
                  }},
        FoundCase{"InYesterdaysReport", 86400,
                  [](TestBackend& b, const Sale& s) {
                      b.on("POST", kReport)
                          .reply(200, reportOf({saleRecord("SRV-9", s.reference, s.amount, s.createdAt)}));
                  }}),
    caseName<FoundCase>);

// ---- a slow backend: the create answer comes after the client gave up ------------------------------

struct SlowCase {
    const char* name;
    bool recordsTheSale; // the backend ends by holding the sale it was slow to answer
};

class SlowBackend : public OfflineUploadTest, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(SlowBackend, AnUnansweredSaleIsPostedAgainOnlyOnceItsSettleTimeHasPassedEvenAcrossARestart)
{
    // "Now" as the record reads it, moved on past the settle time below.
    qint64 shift = 0;
    setNowSource([&shift] { return QDateTime::currentDateTime().addMSecs(shift); });
    saleReplyTimeLimit = 400ms; // the answer comes only after the limit: the time-out is the event here
    enqueue(kSale);
    // The answer comes long after the client's limit; until then every look-up answers 404.
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference)).after(1500ms);

    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_TRUE(uploader->isSettling(kSale.salesId));
    EXPECT_FALSE(uploader->retryPlanned()) << "a held sale waits for the record's look-ups, not for a run every 12 s";
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() == int(backend->requests().size()); }));
    if (GetParam().recordsTheSale)
        backend->on("GET", saleByIdAddress(kSale.salesId))
            .reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));

    // A restart: the record, the queue and the uploader are opened again over the same file. The
    // sale is looked up; none posts it again while it may still be being recorded.
    reopenQueue();
    EXPECT_TRUE(uploader->isSettling(kSale.salesId));
    checkHeldWrites();
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().empty(), GetParam().recordsTheSale);
    EXPECT_EQ(uploader->isSettling(kSale.salesId), !GetParam().recordsTheSale);

    // Once the settle time has passed since the first send, a look-up that still finds nothing
    // lets the sale go again.
    shift = std::chrono::milliseconds(unsettled->settleTime()).count() + 1000;
    checkHeldWrites();
    upload();
    setNowSource({});
    EXPECT_EQ(createsSent(), GetParam().recordsTheSale ? 1 : 2);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_FALSE(uploader->isSettling(kSale.salesId));
}

// A held sale is taken up by the record's own look-ups, with their growing pauses: found, it
// leaves the queue without another post; the uploader plans no run of its own meanwhile.
TEST_F(OfflineUploadTest, AHeldSaleFoundByTheRecordsLookUpsLeavesTheQueueWithoutAnotherPost)
{
    saleReplyTimeLimit = 400ms;
    enqueue(kSale);
    backend->on("POST", kCreate).hang();
    upload();
    ASSERT_TRUE(uploader->isSettling(kSale.salesId));
    ASSERT_FALSE(uploader->retryPlanned());

    UnsettledWriteChecker checker(*unsettled, clock);
    registerUnsettledWriteLookUps(checker);
    checker.start();
    const size_t asked = backend->requests().size();
    clock.advance(10s); // the record's first look-ups find nothing yet
    ASSERT_TRUE(waitUntil([&] { return backend->requests().size() > asked; }));
    EXPECT_EQ(storedRows().size(), 1u);

    backend->on("GET", saleByIdAddress(kSale.salesId))
        .reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1s);
        return !uploader->isSettling(kSale.salesId) && !uploader->_isUploading();
    }, 60000));
    ASSERT_TRUE(runEnded());
    EXPECT_TRUE(storedRows().empty());
    EXPECT_EQ(createsSent(), 1);
    checker.stop();
}

// A connection refused sends nothing: the sale is known not sent, held by nothing, and sent as
// soon as the backend answers again.
TEST_F(OfflineUploadTest, AConnectionRefusedIsKnownNotSentAndTheSaleGoesAsSoonAsTheBackendIsBack)
{
    enqueue(kSale);
    const AppSettings reachable = AppSettings::current();
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    upload();
    EXPECT_EQ(createsSent(), 0);
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_FALSE(uploader->isSettling(kSale.salesId)) << "nothing was sent: nothing to wait for";
    EXPECT_TRUE(unsettled->all().empty());

    AppSettings::setCurrent(reachable);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, SlowBackend,
                         ::testing::Values(SlowCase{"RecordsTheSale", true}, SlowCase{"NeverRecordsIt", false}),
                         caseName<SlowCase>);

TEST_F(OfflineUploadTest, ASilentLookUpEndsTheRunAndPostsNothing)
{
    HttpTransport::defaultTimeLimit = 300ms;
    enqueue(kSale);
    QCoro::waitFor(sendLog->noteSent(kSale.salesId)); // an earlier attempt whose answer was lost
    backend->on("GET", saleByIdAddress(kSale.salesId)).hang();
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));

    qint64 shift = 0;
    setNowSource([&shift] { return QDateTime::currentDateTime().addMSecs(shift); });
    upload();
    EXPECT_FALSE(uploader->_isUploading());
    EXPECT_EQ(createsSent(), 0) << "a look-up without an answer says nothing: the sale is not posted again";
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_TRUE(uploader->isSettling(kSale.salesId)) << "held for the record's checker";
    EXPECT_FALSE(uploader->retryPlanned()) << "a held sale is not asked about by a run every 12 s";

    backend->on("GET", saleByIdAddress(kSale.salesId)).reply(404, "", "text/plain");
    const size_t asked = backend->requests().size();
    upload();
    EXPECT_EQ(backend->requests().size(), asked) << "a run asks nothing about a held sale";

    // Absent once the settle time has passed since it was held: it goes, once.
    shift = std::chrono::milliseconds(unsettled->settleTime()).count() + 1000;
    checkHeldWrites();
    setNowSource({});
    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
}

// ---- an outage longer than the settle time ---------------------------------------------------------

// A backend that keeps the queued sales it records under the id and reference the till gave them,
// and answers the look-ups from what it holds.
struct SaleStore {
    std::map<QString, Json> held;    // by sale id
    std::map<QString, Json> late;    // recorded, but only later (recordLate)
    std::map<QString, int> records;  // how many times each sale was recorded
    std::map<QString, std::chrono::milliseconds> recordedAt; // by the test's clock
    QSet<QString> recordsLate;       // the first post's connection closes; recorded at recordLate()
    QSet<QString> dropsFirstPost;    // the first post's connection closes; never recorded
    std::function<std::chrono::milliseconds()> now;

    void recordLate()
    {
        for (auto& [id, sale] : late) {
            held[id] = sale;
            ++records[id];
            recordedAt[id] = now();
        }
        late.clear();
    }
};

void serve(TestBackend& backend, std::shared_ptr<SaleStore> store)
{
    backend.on("POST", kCreate).answerWith([store](const RecordedRequest& request) {
        const Json body = request.json();
        const QString id = rec::fromStd(body.value("SalesId", std::string()));
        const QString reference = rec::fromStd(body.value("Reference", std::string()));
        if (store->dropsFirstPost.remove(id))
            return Route().closeWithoutAnswer();
        const Json sale = saleRecord(id, reference, body.value("Amount", 0.0));
        if (store->recordsLate.remove(id)) {
            store->late[id] = sale;
            return Route().closeWithoutAnswer();
        }
        store->held[id] = sale;
        ++store->records[id];
        store->recordedAt[id] = store->now();
        return Route().reply(200, createAnswer(true, "01", id, reference));
    });
    backend.onAnyBelow("GET", kApi + "TransactionsDays/GetSaleTransaction").answerWith([store](const RecordedRequest& request) {
        const auto found = store->held.find(request.address.section(QLatin1Char('/'), -1));
        return found == store->held.end() ? Route().reply(404, "", "text/plain") : Route().reply(200, rec::dumpUtf8(found->second));
    });
    backend.onAnyBelow("GET", kApi + "BeneficiaireTransaction/SearchSaleByReference").answerWith([store](const RecordedRequest& request) {
        const std::string reference = rec::toStd(request.address.section(QLatin1Char('/'), -1));
        for (const auto& [id, sale] : store->held) {
            if (sale["reference"] == reference)
                return Route().reply(200, searchAnswer(sale));
        }
        return Route().reply(404, "", "text/plain");
    });
    backend.on("POST", kReport).answerWith([store](const RecordedRequest&) {
        std::vector<Json> sales;
        for (const auto& [id, sale] : store->held)
            sales.push_back(sale);
        return Route().reply(200, reportOf(sales));
    });
}

// The backend cannot be reached (its connections refused) for twenty times the settle time, with
// queued sales in the outage: one whose answer was lost and that the backend recorded late, one
// whose post it never recorded, one queued during the outage. The merchant answers every
// question with its default. Nothing is asked while the backend cannot be reached, no sale leaves
// the device, and once the backend answers again each sale is on it exactly once: the one never
// sent at once, the others as soon as their look-up tells (the settle time counts only the time
// the backend could be reached).
TEST_F(OfflineUploadTest, AnOutageLongerThanTheSettleTimeLosesNoSaleAndEachGoesOnceWhenTheBackendReturns)
{
    qint64 shift = 0; // "now" as the record reads it, moved on with the test's clock
    setNowSource([&shift] { return QDateTime::currentDateTime().addMSecs(shift); });
    // Time moves on only while nothing is under way (no run, every request received answered),
    // so that each wait is the one the program chose, however slow the machine.
    const auto tickWhenIdle = [&](std::chrono::milliseconds step) {
        if (uploader->_isUploading() || backend->finishedRoutes() != int(backend->requests().size()))
            return;
        shift += step.count();
        clock.advance(step);
    };
    unsettled->setSettleTime(60s);
    auto store = std::make_shared<SaleStore>();
    store->now = [this] { return clock.now(); };
    serve(*backend, store);
    const Sale recordedLate{"3c1d7a52-d7a1-11ee-9c1b-8f3a5e7d2c51", "11235813"};
    const Sale neverRecorded{"4d2e8b63-d7a1-11ee-9c1b-8f3a5e7d2c52", "21345589"};
    const Sale queuedInTheOutage{"5e3f9c74-d7a1-11ee-9c1b-8f3a5e7d2c53", "14423337"};
    store->recordsLate.insert(recordedLate.salesId);
    store->dropsFirstPost.insert(neverRecorded.salesId);
    enqueue(recordedLate);
    enqueue(neverRecorded);
    upload();
    ASSERT_TRUE(uploader->isSettling(recordedLate.salesId));
    ASSERT_TRUE(uploader->isSettling(neverRecorded.salesId));

    // The session's checker looks up what is held; the merchant answers every question with its
    // default (recorded), as Enter does.
    UnsettledWriteChecker checker(*unsettled, clock);
    registerUnsettledWriteLookUps(checker);
    checker.setPauses({1s, 2s});
    int questions = 0;
    QObject::connect(&checker, &UnsettledWriteChecker::undecided, &checker, [&](const UnsettledWrite& write) {
        ++questions;
        unsettled->decide(write.id, WriteOutcome::done);
    });
    checker.start();
    QSignalSpy lookUps(&checker, &UnsettledWriteChecker::lookUpEnded);
    // Fifty seconds of the settle time pass with the backend answering: nothing found yet.
    ASSERT_TRUE(waitUntil([&] {
        tickWhenIdle(250ms);
        return shift >= 50000;
    }, 60000));
    ASSERT_GE(lookUps.size(), 4);
    ASSERT_EQ(store->records.size(), 0u);

    const AppSettings reachable = AppSettings::current();
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    HttpTransport::closeConnections(); // none kept open reaches it either
    enqueue(queuedInTheOutage);
    upload();
    EXPECT_EQ(QCoro::waitFor(sendLog->noteOf(queuedInTheOutage.salesId)), OfflineSaleSendLog::Note::none)
        << "a post refused before it left is not 'sent'";
    EXPECT_FALSE(uploader->isSettling(queuedInTheOutage.salesId)) << "nothing to look up";
    ASSERT_TRUE(BackendAnswers::instance().unreachableSince());
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() == int(backend->requests().size()); }));
    store->recordLate(); // it lands while the till cannot see it
    // Twenty minutes without the backend: the checker and the uploader keep trying.
    const qint64 outageStart = shift;
    const qsizetype lookUpsBefore = lookUps.size();
    ASSERT_TRUE(waitUntil([&] {
        tickWhenIdle(2s);
        return shift >= outageStart + 1200000;
    }, 120000));
    EXPECT_GT(lookUps.size(), lookUpsBefore + 20);
    EXPECT_EQ(questions, 0) << "nothing is asked while the backend cannot be reached";
    EXPECT_EQ(storedRows().size(), 3u) << "no sale leaves the device";
    EXPECT_EQ(store->records.size(), 1u) << "nothing reached the backend during the outage";

    AppSettings::setCurrent(reachable);
    const std::chrono::milliseconds returned = clock.now();
    ASSERT_TRUE(waitUntil([&] {
        tickWhenIdle(100ms);
        return storedRows().empty() && !uploader->_isUploading();
    }, 120000));
    for (const Sale& sale : {recordedLate, neverRecorded, queuedInTheOutage}) {
        SCOPED_TRACE(sale.reference.toStdString());
        EXPECT_EQ(store->records[sale.salesId], 1) << "on the backend exactly once";
        EXPECT_EQ(QCoro::waitFor(sendLog->noteOf(sale.salesId)), OfflineSaleSendLog::Note::confirmed);
    }
    EXPECT_LT(store->recordedAt[queuedInTheOutage.salesId] - returned, 5s)
        << "the sale never sent goes with the backend's first answer";
    EXPECT_LT(clock.now() - returned, 20s) << "the one never recorded goes once the rest of its settle time has passed";
    EXPECT_EQ(questions, 0);
    checker.stop();
}

// ---- a sale the backend refuses ----------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    int status;
    QByteArray body;
    const char* words;
};

class RefusedSale : public OfflineUploadTest, public ::testing::WithParamInterface<RefusalCase> {};

// The backend refuses a queued sale, in its words (a refusal status, or an answer that is not a
// success) and no check finds it: the merchant is shown those words, and nothing asks the backend
// again, at any pace and across a restart, until the merchant retries.
TEST_P(RefusedSale, ShowsTheBackendsWordsAndGoesAgainOnlyOnTheMerchantsRetry)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(GetParam().status, GetParam().body);
    const QString words = QString::fromUtf8(GetParam().words);
    QSignalSpy refused(uploader.get(), &OfflineSalesUploader::refused);
    upload();
    EXPECT_EQ(createsSent(), 1);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(storedRows().size(), 1u) << "a refused sale stays on the device";
    EXPECT_FALSE(uploader->isSettling(kSale.salesId));
    EXPECT_FALSE(uploader->retryPlanned()) << "not retried at any rate";
    EXPECT_EQ(QCoro::waitFor(sendLog->refusals()).value(kSale.salesId), words);

    const size_t asked = backend->requests().size();
    clock.advance(10min);
    emit connectivity->stateChanged(); // the connectivity turns online again
    ASSERT_TRUE(runEnded());
    upload();
    reopenQueue(); // a restart
    upload();
    EXPECT_EQ(backend->requests().size(), asked) << "no request after the refusal";

    // The merchant's retry (History's "Réessayer"): it goes, and the words come back to the screen.
    const OfflineSalesUploader::SingleUpload retried = QCoro::waitFor(uploader->uploadOne(storedRows()[0]));
    EXPECT_EQ(createsSent(), 2);
    EXPECT_FALSE(retried.confirmed);
    EXPECT_EQ(retried.refusal, words);

    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    EXPECT_TRUE(QCoro::waitFor(uploader->uploadOne(storedRows()[0])).confirmed) << "the stock was supplied meanwhile";
    EXPECT_TRUE(storedRows().empty());
    EXPECT_EQ(createsSent(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedSale,
    ::testing::Values(RefusalCase{"AStatus400WithItsWords", 400, R"({"message":"Stock insuffisant pour Riz 1kg"})",
                                  "Stock insuffisant pour Riz 1kg"},
                      RefusalCase{"AnAnswerThatIsNotASuccess", 200, createAnswer(false, "02", "0"), "Refus"}),
    caseName<RefusalCase>);

// ---- the queue belongs to the shop that queued it ---------------------------------------------

int requestsWithToken(const TestBackend& backend, const QString& token)
{
    const QByteArray bearer = "Bearer " + token.toUtf8();
    return int(std::count_if(backend.requests().begin(), backend.requests().end(),
                             [&](const RecordedRequest& r) { return r.header("Authorization") == bearer; }));
}

// Another shop's seller signs in on the same till: the sale waits, whoever asks for it, and goes
// with its own shop's next session.
TEST_F(OfflineUploadTest, AShopsSaleIsNeverSentWithAnotherShopsTokenAndGoesWhenItsShopSignsInAgain)
{
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    QCoro::waitFor(queue->addToList(queuedRow(kSale), true)); // as the sale flow queues it
    ASSERT_EQ(storedRows().size(), 1u);
    EXPECT_EQ(storedRows()[0][OfflineSaleOwner::shopKey], rec::toStd(kShop));
    EXPECT_EQ(storedRows()[0][OfflineSaleOwner::sellerKey], "ama");

    const QString otherToken = QStringLiteral("tok-SECRET-shop-b");
    signInTo(kOtherShop, QStringLiteral("kofi"), otherToken); // a sign-in starts a run
    ASSERT_TRUE(runEnded());
    upload();
    const OfflineSalesUploader::SingleUpload retried = QCoro::waitFor(uploader->uploadOne(storedRows()[0]));
    EXPECT_TRUE(retried.otherShop);
    EXPECT_FALSE(retried.confirmed);
    EXPECT_EQ(requestsWithToken(*backend, otherToken), 0);
    EXPECT_EQ(storedRows().size(), 1u);

    const QString ownToken = QStringLiteral("tok-SECRET-shop-a-again");
    signInTo(kShop, QStringLiteral("ama"), ownToken);
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(requestsWithToken(*backend, ownToken), int(backend->requests().size()));
    EXPECT_TRUE(storedRows().empty());
}

TEST_F(OfflineUploadTest, NothingIsAskedOfTheBackendWithoutASignedInSession)
{
    enqueue(kSale);
    QCoro::waitFor(sendLog->noteSent(kSale.salesId)); // a sale that would be looked up first
    SignedInSession::instance().replace(std::nullopt); // the sign-in screen
    upload();
    EXPECT_FALSE(QCoro::waitFor(uploader->uploadOne(storedRows()[0])).confirmed);
    EXPECT_FALSE(uploader->retryPlanned());
    EXPECT_TRUE(backend->requests().empty());
    EXPECT_EQ(storedRows().size(), 1u);
}

// B signs in while A's sale is out: the answer, come for a session that ended, changes nothing
// (the sale stays queued, held in A's record); nothing about it is asked with B's token; A back,
// the record's look-up finds it and it leaves the queue without another post.
TEST_F(OfflineUploadTest, AnAnswerThatComesAfterItsSessionEndedChangesNothing)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference)).after(800ms);
    unawaited(uploader->_uploadOfflineSales());
    ASSERT_TRUE(waitUntil([&] { return createsSent() == 1; }));
    const QString otherToken = QStringLiteral("tok-SECRET-shop-b");
    signInTo(kOtherShop, QStringLiteral("kofi"), otherToken);
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() == int(backend->requests().size()); }));
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_TRUE(QCoro::waitFor(TodaySalesCache::readToday()).empty());
    EXPECT_EQ(requestsWithToken(*backend, otherToken), 0);

    backend->on("GET", saleByIdAddress(kSale.salesId))
        .reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));
    signInTo(kShop, QStringLiteral("ama"), QStringLiteral("tok-SECRET-shop-a-again"));
    ASSERT_TRUE(runEnded());
    EXPECT_TRUE(uploader->isSettling(kSale.salesId));
    checkHeldWrites();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
}

// One sale whose answer was lost, while screens ask for runs every two seconds for two minutes:
// only the record's checker looks it up, with its growing pauses.
TEST_F(OfflineUploadTest, OneUnknownSaleMakesABoundedNumberOfLookUpsHoweverOftenRunsStart)
{
    saleReplyTimeLimit = 400ms; // the backend never answers the sale: the time-out is the event here
    enqueue(kSale);
    backend->on("POST", kCreate).hang();
    upload();
    ASSERT_TRUE(uploader->isSettling(kSale.salesId));

    UnsettledWriteChecker checker(*unsettled, clock);
    registerUnsettledWriteLookUps(checker);
    QSignalSpy lookUps(&checker, &UnsettledWriteChecker::lookUpEnded);
    checker.start();
    for (int i = 0; i < 60; ++i) {
        clock.advance(2s);
        unawaited(uploader->_uploadOfflineSales()); // the span is the clock's 120 s: a run moves it on not
        ASSERT_TRUE(waitUntil([&] { return !uploader->_isUploading(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return lookUps.count() >= 3; })); // the checker did look, more than once
    const int asked = int(backend->requests().size()) - createsSent();
    // The answer's own look-ups (4 requests at most), then each of the checker's look-ups (4 at
    // most: by id, the search, two days' reports) at 5, 15, 35 and 75 s.
    EXPECT_LE(asked, 4 + 4 * 4);
    EXPECT_EQ(createsSent(), 1);
    checker.stop();
}

// A queue file of the version that kept no shop: its rows stay; each belongs to the shop its own
// request names, and one that names none is listed but never sent.
TEST_F(OfflineUploadTest, AnOldQueueFileKeepsItsRowsAndSendsOnlyItsShopsSales)
{
    closeQueue();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(databasePath() + QLatin1String(suffix));
    const Sale ownerless{"6c7a4d3f-e8b2-11ee-8d2c-9f4b6e8e3d52", "59262734"};
    const Sale otherShops{"7d8b5e4a-f9c3-11ee-9e3d-a05c7f9f4e63", "60373845"};
    {
        SqliteDatabase db = SqliteDatabase::open(databasePath(), SqliteDatabase::Mode::ReadWriteCreate);
        db.exec("CREATE TABLE offline_sales_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, payload TEXT NOT NULL, "
                "created_at TEXT NOT NULL)");
        db.exec("PRAGMA user_version = 1");
        Json noShop = queuedRow(ownerless);
        noShop["transaction"]["BeneficiaryId"] = "";
        Json otherShop = queuedRow(otherShops);
        otherShop["transaction"]["BeneficiaryId"] = rec::toStd(kOtherShop);
        for (const QByteArray& payload : {rec::dumpUtf8(queuedRow(kSale)), rec::dumpUtf8(noShop),
                                          rec::dumpUtf8(otherShop), QByteArray("not a sale")})
            db.prepare("INSERT INTO offline_sales_queue (payload, created_at) VALUES (?1, '2026-12-01T09:00:00')")
                .bind(1, payload)
                .run();
    }
    reopenQueue();
    const std::vector<Json> listed = storedRows();
    ASSERT_EQ(listed.size(), 3u) << "the unreadable row is kept, not listed";
    EXPECT_EQ(listed[0].value(OfflineSaleOwner::shopKey, Json()), rec::toStd(kShop));
    EXPECT_FALSE(listed[1].contains(OfflineSaleOwner::shopKey));
    EXPECT_EQ(listed[2].value(OfflineSaleOwner::shopKey, Json()), rec::toStd(kOtherShop));
    EXPECT_FALSE(listed[0].contains(OfflineSaleOwner::sellerKey)) << "who sold it is not known";

    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    upload();
    EXPECT_EQ(sentReferences(), std::vector<QString>{kSale.reference});
    EXPECT_EQ(storedRows().size(), 2u);
    EXPECT_TRUE(QCoro::waitFor(uploader->uploadOne(storedRows()[0])).otherShop);
    EXPECT_EQ(createsSent(), 1);
    SqliteDatabase db = SqliteDatabase::open(databasePath(), SqliteDatabase::Mode::ReadOnly);
    SqliteStatement count = db.prepare("SELECT count(*) FROM offline_sales_queue");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 3);
}

// A server error tells nothing of the sale: the backend may have stored it before it failed. The
// sale is looked up, never posted again blind.
TEST_P(SlowBackend, AServerErrorIsLookedUpAndTheSaleIsNeverPostedTwice)
{
    const bool stored = GetParam().recordsTheSale;
    enqueue(kSale);
    backend->on("POST", kCreate).reply(500, R"({"message":"Internal server error"})");
    if (stored)
        backend->on("GET", saleByIdAddress(kSale.salesId))
            .reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));

    upload();
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().empty(), stored);
    EXPECT_EQ(uploader->isSettling(kSale.salesId), !stored) << "what is not found is held, not sent again";
    EXPECT_FALSE(uploader->retryPlanned());
}

// ---- refusals and look-alikes ---------------------------------------------------------------------

// A refusal that names the backend's own id for the sale, an id that cannot be looked up: the
// backend may hold the sale under that id alone, so the sale is held, never posted again blind,
// and the next look-up asks for that id first.
TEST_F(OfflineUploadTest, ARefusalNamingAnIdThatCannotBeLookedUpIsHeldAndThatIdIsAskedFirst)
{
    HttpTransport::defaultTimeLimit = 300ms;
    saleReplyTimeLimit = 300ms;
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(false, "02", "SRV-77"));
    backend->on("GET", saleByIdAddress("SRV-77")).hang();

    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_TRUE(uploader->isSettling(kSale.salesId));

    backend->on("GET", saleByIdAddress("SRV-77")).reply(200, rec::dumpUtf8(saleRecord("SRV-77", "SRV-REF-77", kSale.amount)));
    checkHeldWrites(); // the record's look-up asks for that id first, across a restart too
    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
}

// What the uploader makes of a sale listed under the queued sale's reference, after the backend
// answered that it did not take the sale: it holds it, the refusal stands (the merchant's retry
// sends it again), or it is held for the record's look-ups.
enum class LookAlikeVerdict { confirmed, refused, held };

struct LookAlikeCase {
    const char* name;
    QString listedId;
    double listedAmount;
    LookAlikeVerdict verdict;
    qint64 listedSecondsAgo = 0; // the backend's date of the listed sale, by its own clock
};

class LookAlikeInReport : public OfflineUploadTest, public ::testing::WithParamInterface<LookAlikeCase> {};

TEST_P(LookAlikeInReport, CountsOnlyWithTheSalesIdOrTheAmountAndDay)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(false, "02", "0"));
    backend->on("POST", kReport)
        .reply(200, reportOf({saleRecord(GetParam().listedId, kSale.reference, GetParam().listedAmount,
                                         nowText(GetParam().listedSecondsAgo))}));
    QSignalSpy refused(uploader.get(), &OfflineSalesUploader::refused);

    upload();

    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().empty(), GetParam().verdict == LookAlikeVerdict::confirmed);
    EXPECT_FALSE(uploader->retryPlanned());
    EXPECT_EQ(refused.size(), GetParam().verdict == LookAlikeVerdict::refused ? 1 : 0);
    EXPECT_EQ(uploader->isSettling(kSale.salesId), GetParam().verdict == LookAlikeVerdict::held);
}

INSTANTIATE_TEST_SUITE_P(
    SameEightDigits, LookAlikeInReport,
    ::testing::Values(LookAlikeCase{"OtherTerminalsSale", "SRV-OTHER", 1200, LookAlikeVerdict::refused},
                      LookAlikeCase{"SameAmountAndDay", "SRV-OTHER", 7500, LookAlikeVerdict::confirmed},
                      LookAlikeCase{"SameSalesId", kSale.salesId, 1200, LookAlikeVerdict::confirmed},
                      // The backend's clock a day behind the till's: maybe this very sale, never sent again.
                      LookAlikeCase{"SameAmountDatedTheDayBefore", "SRV-OTHER", 7500, LookAlikeVerdict::held, 86400}),
    caseName<LookAlikeCase>);

// ---- duplicates, failed deletions, failed cache writes ----------------------------------------

TEST_F(OfflineUploadTest, SameSaleInTheQueueAndTheLegacyListIsSentOnce)
{
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    // Both copies at the start of a run.
    enqueue(kSale);
    setLegacy({queuedRow(kSale)});
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_FALSE(legacyValue().isValid());

    // A copy that turns up once the sale is confirmed, and cannot be moved into the queue.
    execOn(databasePath(), kRefuseInserts);
    setLegacy({queuedRow(kSale)});
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_FALSE(legacyValue().isValid());

    reopenQueue(); // a restart does not forget it
    setLegacy({queuedRow(kSale)});
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_FALSE(legacyValue().isValid());
}

TEST_F(OfflineUploadTest, RowBackAfterAFailedDeletionIsNotSentAgain)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    execOn(databasePath(), kRefuseDeletes);

    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().size(), 1u); // the deletion failed: the row is still in the file

    reopenQueue(); // even after a restart
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_EQ(storedRows().size(), 1u);

    execOn(databasePath(), "DROP TRIGGER refuse_deletes");
    upload();
    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
}

TEST_F(OfflineUploadTest, TodaysSalesThatCannotBeWrittenDoNotKeepTheRow)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    // The preference file's place is taken by a folder: every write of the store fails.
    const QString prefs = storeFile();
    QFile::remove(prefs);
    ASSERT_TRUE(QDir().mkpath(prefs));

    upload();

    EXPECT_EQ(createsSent(), 1);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_FALSE(uploader->retryPlanned());
    EXPECT_EQ(QCoro::waitFor(sendLog->noteOf(kSale.salesId)), OfflineSaleSendLog::Note::confirmed);
}

TEST_F(OfflineUploadTest, ConfirmedSaleGoesToTodaysSales)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));

    upload();

    const std::vector<SaleHistoryModel> today = QCoro::waitFor(TodaySalesCache::readToday());
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today[0].saleId, "SRV-1");
    EXPECT_EQ(today[0].reference, kSale.reference);
    EXPECT_EQ(today[0].statusCode, "01");
}

TEST_F(OfflineUploadTest, AnUploaderClosedWhileItsSaleIsOutStopsAndTheSaleIsLookedUpNotSentAgain)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference)).after(200ms);
    backend->on("GET", saleByIdAddress(kSale.salesId)).reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));

    unawaited(uploader->_uploadOfflineSales());
    ASSERT_TRUE(waitUntil([&] { return createsSent() == 1; }));
    uploader.reset(); // its selling screen closed with the answer still on its way
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() >= 1; }));
    QTest::qWait(100); // the answer reaches the run of the uploader that is gone
    EXPECT_EQ(storedRows().size(), 1u) << "kept for the next run";

    makeUploader();
    checkHeldWrites(); // held: the record's checker looks it up
    upload();
    EXPECT_EQ(createsSent(), 1) << "noted sent: looked up, not sent again";
    EXPECT_TRUE(storedRows().empty());
}

// ---- one run at a time ---------------------------------------------------------------------------

TEST_F(OfflineUploadTest, TriggersDuringARunAreDroppedAndEachRowIsSentOnce)
{
    const Sale second{"9d2e7c1a-d7a1-11ee-9c1b-8f3a5e7d2c42", "27182818"};
    enqueue(kSale);
    enqueue(second);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1")).after(200ms);

    bool firstDone = false;
    auto first = [](OfflineSalesUploader& u, bool& done) -> QCoro::Task<> {
        co_await u._uploadOfflineSales();
        done = true;
    }(*uploader, firstDone);
    ASSERT_TRUE(waitUntil([&] { return createsSent() == 1; }));
    EXPECT_TRUE(uploader->_isUploading());

    // A second selling screen, the poll and the connectivity listener ask meanwhile.
    bool secondDone = false;
    auto again = [](OfflineSalesUploader& u, bool& done) -> QCoro::Task<> {
        co_await u._uploadOfflineSales();
        done = true;
    }(*uploader, secondDone);
    EXPECT_TRUE(secondDone);
    emit connectivity->stateChanged(); // the connectivity listener, online

    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(createsSent(), 2);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_EQ(sentReferences(), (std::vector<QString>{kSale.reference, second.reference}));
}

TEST_F(OfflineUploadTest, OfflineSendsNothingThenOnlineSendsOnce)
{
    enqueue(kSale);
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    network.setOnline(false);

    upload();
    EXPECT_EQ(createsSent(), 0);
    EXPECT_TRUE(uploader->retryPlanned());
    EXPECT_EQ(storedRows().size(), 1u);

    network.setOnline(true); // the probe says online: the holder's listener starts a run
    ASSERT_TRUE(waitUntil([&] { return createsSent() == 1 && !uploader->_isUploading(); }));
    EXPECT_TRUE(storedRows().empty());
    EXPECT_EQ(createsSent(), 1);
}

// ---- legacy rows and rows that are not sales -----------------------------------------------------

TEST_F(OfflineUploadTest, LegacyRowsGoOnlyOnceTheQueueIsEmpty)
{
    const Sale legacySale{"1f0e2d3c-d7a1-11ee-9c1b-8f3a5e7d2c43", "31415926"};
    const Sale lastLegacySale{"2a0e2d3c-d7a1-11ee-9c1b-8f3a5e7d2c44", "16180339"};
    enqueue(kSale);
    QCoro::waitFor(repository->add(Json{{"payment", Json::object()}, {"createdAt", "2024-03-01T10:00:00"}}));
    execOn(databasePath(), kRefuseInserts); // the legacy rows cannot be moved into the queue
    const Json notASale = Json{{"payment", Json::object()}, {"note", "no transaction"}};
    setLegacy({queuedRow(legacySale), notASale});
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1"));

    upload();

    EXPECT_EQ(sentReferences(), (std::vector<QString>{kSale.reference, legacySale.reference}));
    EXPECT_TRUE(storedRows().empty()); // the queue row without a sale is deleted
    EXPECT_EQ(rec::parse(legacyValue().toString()), Json::array({notASale})); // the legacy one without a sale stays

    setLegacy({queuedRow(lastLegacySale)});
    upload();
    EXPECT_EQ(createsSent(), 3);
    EXPECT_FALSE(legacyValue().isValid()); // the key goes with the last row
}

TEST_F(OfflineUploadTest, ALegacySaleAddedDuringARunIsKeptAndSent)
{
    const Sale first{"1f0e2d3c-d7a1-11ee-9c1b-8f3a5e7d2c43", "31415926"};
    const Sale added{"2a0e2d3c-d7a1-11ee-9c1b-8f3a5e7d2c44", "16180339"};
    QCoro::waitFor(repository->init());
    execOn(databasePath(), kRefuseInserts); // the legacy rows cannot be moved into the queue
    setLegacy({queuedRow(first)});
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1")).after(200ms);

    QCoro::Task<> running = uploader->_uploadOfflineSales();
    ASSERT_TRUE(waitUntil([&] { return createsSent() == 1; }));
    setLegacy({queuedRow(first), queuedRow(added)}); // another sale joins the list meanwhile
    ASSERT_TRUE(runEnded());

    EXPECT_EQ(sentReferences(), (std::vector<QString>{first.reference, added.reference}));
    EXPECT_FALSE(legacyValue().isValid());
}

// ---- the program stops at each step of a row ------------------------------------------------------

struct KillCase {
    const char* step;
    bool createHangs;   // the create request never gets its answer
    int createsAfterRestart;
};

class KilledUpload : public OfflineUploadTest, public ::testing::WithParamInterface<KillCase> {
protected:
    // Runs the helper program on this test's files; true when it ran to its end.
    bool runChild(const QString& step)
    {
        writeChildSettings();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(AppSettings::environmentVariable), settingsFile());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(OFFLINE_UPLOAD_CHILD), {storeDir(), queueDir.path(), step});
        EXPECT_TRUE(child.waitForStarted(10000));
        EXPECT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }

    QString settingsFile() const { return QDir(queueDir.path()).filePath("child-settings.json"); }

    void writeChildSettings()
    {
        const AppSettings& settings = AppSettings::current();
        Json file = Json::object();
        file["backendDomain"] = rec::toStd(settings.backendDomain);
        file["extraCertificateAuthorities"] = Json::array();
        for (const QString& authority : settings.extraCertificateAuthorities)
            file["extraCertificateAuthorities"].push_back(rec::toStd(authority));
        file["hostOverrides"] = Json::object();
        for (auto it = settings.hostOverrides.cbegin(); it != settings.hostOverrides.cend(); ++it)
            file["hostOverrides"][rec::toStd(it.key())] =
                rec::toStd(it->address.toString() + ":" + QString::number(it->port));
        QFile out(settingsFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(rec::dumpUtf8(file));
    }
};

TEST_P(KilledUpload, RestartSendsTheSaleExactlyOnce)
{
    enqueue(kSale);
    closeQueue(); // the parent holds no connection while the program runs
    if (GetParam().createHangs)
        backend->on("POST", kCreate).hang();
    else
        backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));

    EXPECT_FALSE(runChild(QString::fromLatin1(GetParam().step))); // stopped by SIGKILL
    const int createsBefore = createsSent();
    EXPECT_EQ(createsBefore, QLatin1String(GetParam().step) == QLatin1String("beforeSend") ? 0 : 1);

    // From now on the backend holds the sale (for all but the row stopped before sending).
    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    if (createsBefore > 0)
        backend->on("GET", saleByIdAddress(kSale.salesId))
            .reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));

    EXPECT_TRUE(runChild(QStringLiteral("none")));
    EXPECT_EQ(createsSent(), GetParam().createsAfterRestart);

    reopenQueue();
    EXPECT_TRUE(storedRows().empty());
    EXPECT_TRUE(runChild(QStringLiteral("none"))); // a third start sends nothing either
    EXPECT_EQ(createsSent(), GetParam().createsAfterRestart);
}

// The program stops while a slow backend still works on the upload (it records the sale only
// later). Started again at once, it looks the sale up, finds nothing yet and posts nothing: the
// hold is the record's, kept in the queue's file with the time of the first send. Once the
// backend holds the sale, the next start takes it out of the queue: one post in all.
TEST_F(KilledUpload, ARestartWhileTheBackendStillRecordsTheSalePostsItNoMore)
{
    enqueue(kSale);
    closeQueue();
    backend->on("POST", kCreate).hang();
    EXPECT_FALSE(runChild(QStringLiteral("createSending"))); // stopped while the request is out
    EXPECT_EQ(createsSent(), 1);

    backend->on("POST", kCreate).reply(200, createAnswer(true, "01", "SRV-1", kSale.reference));
    EXPECT_TRUE(runChild(QStringLiteral("none")));
    EXPECT_EQ(createsSent(), 1) << "posted again while the backend may still be recording it";
    reopenQueue();
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_TRUE(uploader->isSettling(kSale.salesId));
    closeQueue();

    backend->on("GET", saleByIdAddress(kSale.salesId))
        .reply(200, rec::dumpUtf8(saleRecord(kSale.salesId, kSale.reference, kSale.amount)));
    EXPECT_TRUE(runChild(QStringLiteral("none")));
    EXPECT_EQ(createsSent(), 1);
    reopenQueue();
    EXPECT_TRUE(storedRows().empty());
    EXPECT_FALSE(uploader->isSettling(kSale.salesId));
}

std::string stepName(const ::testing::TestParamInfo<KillCase>& test)
{
    return test.param.step;
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledUpload,
                         ::testing::Values(KillCase{"beforeSend", false, 1}, KillCase{"createSending", true, 1},
                                           KillCase{"answerReceived", false, 1}, KillCase{"rowDeleted", false, 1}),
                         stepName);

} // namespace
