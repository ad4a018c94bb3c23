// The last step of a sale through the selling screen's state, against the local test backend and
// a real SQLite queue: what is queued or sent, what the seller is told, and that a sale paid at
// the counter is never lost, whatever store refuses it.
#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/change_credit_check.h"
#include "app/presentation/screens/selling/cash_sale_queue.h"
#include "app/presentation/screens/selling/change_credit_dialog.h"
#include "app/data/writes/late_change_credit.h"
#include "app/presentation/components/write_follow_ups.h"
#include "app/presentation/screens/selling/sell_cart_panel.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/data/local_cache_store.h"
#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/http_transport.h"
#include "app/data/preference_store.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/config/app_settings.h"
#include "app/services/offline_sales_uploader.h"
#include "app/presentation/screens/selling/sell_screen_hooks.h"
#include "app/data/today_sales_cache.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/num_format.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/file_faults.h"
#include "support/look_alike_answers.h"
#include "support/manual_clock.h"
#include "support/socat_pty_pair.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using rec::Json;
using namespace std::chrono_literals;

namespace {

// The test backend matches a route on the method and the full address, and the recorded requests
// are counted by comparing that same address. The constants built on this base must therefore
// spell the address exactly as the app requests it, or a route is not hit and a count stays at 0.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// Where a sale is sent at once or uploaded from the queue. creates() counts the requests to this
// address, which is how the tests prove that a sale went out once, or not at all.
const QString kCreate = kApi + "BeneficiaireTransaction/CreateTransaction";
// Read when a create request got no answer: the sale is looked for among the sales reported here.
// The tests script this route to say that the sale is there, that it is not, or that nothing can
// be said (a 500).
const QString kReport = kApi + "TransactionsDays/GetSalesReport";

// The price is that of one unit before tax, so line("P-1", "Riz 1kg", 2, 500) is worth 1 000 in
// the cart, not 500. The names are read as UTF-8, so accented letters may be used.
SaleProduct line(const char* id, const char* name, int quantity, double price)
{
    SaleProduct p;
    p.productId = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.quantity = quantity;
    p.productAmount = price;
    p.isFromPos = true;
    return p;
}

// The value is a percentage: 1 000 in the cart becomes 1 000 + 20 % = 1 200, the total that most
// amounts in these tests come from. The code is what a stored sale lists under TaxeCodes.
TaxModel vat()
{
    TaxModel tax;
    tax.code = QStringLiteral("TVA");
    tax.taxeValue = 20;
    tax.isApply = true;
    return tax;
}

// With no remainder given, the answer says that 0 is left and has no sale detail. With one, the
// same figure stands in two places, resteTransaction and the detail's remainingAmount, so that
// both tell the same story to whoever reads either. A remainder of 0 is still "given" and does add
// the detail.
QByteArray createAnswer(const QString& salesId, std::optional<double> remaining = std::nullopt)
{
    Json answer = Json::object();
    answer["message"] = "Vente effectuee";
    answer["status"] = "01";
    answer["isSuccess"] = true;
    // Dated at the moment the answer is built, which for a plain reply() is before the sale is
    // sent.
    answer["transactionDate"] = rec::toStd(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    answer["reference"] = "SRV-REF";
    answer["resteTransaction"] = remaining.value_or(0);
    answer["salesId"] = rec::toStd(salesId);
    if (remaining) {
        Json detail = Json::object();
        detail["saleId"] = rec::toStd(salesId);
        detail["date"] = answer["transactionDate"];
        // A fixed total, unrelated to the 1 200 of the usual cart. A test that looks at the
        // recorded total has to overwrite it, as the one on recorded totals does.
        detail["totalAmount"] = 4200.0;
        detail["remainingAmount"] = *remaining;
        answer["saleHistoryDetail"] = detail;
    }
    return rec::dumpUtf8(answer);
}

// Makes SQLite abort an insert into the queue while reads go on working, so a test can have the
// queue refuse a sale and still list its rows. The trigger is stored in the database file, hence
// it binds the queue's own connection though another one creates it. The table must exist by then,
// so it is run after SetUp has initialised the queue.
constexpr const char* kRefuseInserts = "CREATE TRIGGER refuse_inserts BEFORE INSERT ON offline_sales_queue "
                                       "BEGIN SELECT RAISE(ABORT, 'insertion refused'); END";

} // namespace

// Drives a selling screen's state without its widgets. SetUp wires a signed-in seller, one tax, an
// SQLite queue in a temporary directory, the carts and the state; a test fills the cart, scripts
// the backend's routes, runs sell() to its end, then reads what is left: the queue's rows, the
// legacy list, the requests received, the messages told and the cart. Uploader, receipts,
// connectivity and a separate record are not wired by default; a test that needs one passes it
// through setSaleParts.
class SaleCompletionTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The backend and the session come first: editSignedIn changes the signed-in record, so
        // signIn has to have made one. The beneficiary and storage location set here reappear in
        // the stored sale as "B-7" and "S-1".
        BackendTest::SetUp();
        signIn();
        editSignedIn([&](ResultModel& record) { record.beneficiaryId = QStringLiteral("B-7"); });
        editSignedIn([&](ResultModel& record) { record.storageLocationId = QStringLiteral("S-1"); });
        // The taxes are held by a shared instance, not by the state, so they outlive this test
        // unless TearDown clears them. Without this tax the usual cart would be worth 1 000 and
        // not 1 200.
        PosTaxes::instance().take(std::vector<TaxModel>{vat()});
        m_savedLimit = saleReplyTimeLimit; // a test whose backend never answers shortens it
        ASSERT_TRUE(queueDir.isValid());
        // The queue keeps a reference to the repository, so the repository is made before it and
        // has to outlive it. The second location is left empty; the temporary directory is private
        // to the test.
        repository = std::make_unique<OfflineSalesQueueRepository>(OfflineSalesQueueRepository::Locations{queueDir.path(), {}});
        queue = std::make_unique<PosOfflineCashSaleCubit>(*repository);
        QCoro::waitFor(queue->init());
        carts = std::make_unique<PosCartManager>();
        owner = std::make_unique<QWidget>();
        // Owned by the widget passed as its parent: the state is deleted with owner, not through
        // this pointer. That lets a test close the screen by resetting owner, after which the
        // pointer must not be used.
        state = new SellProductsScreenState(owner.get(), appOwners(), clock);
        state->followCarts(carts.get());
        state->setSaleParts({.queue = queue.get()});
        // The state is sender and context at once, so the connection ends with it and nothing is
        // added to the messages once the screen has gone.
        QObject::connect(state, &SellProductsScreenState::messageShown, state,
                         [this](const QString& text, MessageKind kind) { messages.push_back({text, kind}); });
    }

    void TearDown() override
    {
        // From the user to the used: the state goes with its owner while the carts, the queue and
        // the connectivity it points to still exist, then the queue goes before the repository it
        // refers to. Resetting the repository earlier would leave the queue with a dangling
        // reference.
        owner.reset();
        carts.reset();
        queue.reset();
        repository.reset();
        connectivity.reset();
        PosTaxes::instance().clear();
        // The limit is a global shared by the whole test program. Left at the 400 ms some tests
        // set, it would make later tests give up on replies that are merely slow.
        saleReplyTimeLimit = m_savedLimit;
        BackendTest::TearDown();
    }

    // Two bags of rice at 500: 1 000, 1 200 with the tax.
    void fillCart() { carts->activeCart().addProduct(line("P-1", "Riz 1kg", 2, 500)); }
    // Sells the cart with its change of 500 for card LC-9 and loses the reply (sent at once, no
    // answer, not in the report yet): what the record holds then.
    std::vector<UnsettledWrite> sellWithChangeWhoseReplyIsLost();

    // A loyalty-card sale of the filled cart whose answer never comes and which no report shows.
    void sellWithoutAnswer()
    {
        saleReplyTimeLimit = 400ms; // the backend never answers: the time-out is what the test is about
        // The request is received, and counted by creates(), but no reply comes. The report then
        // answers 500, so the look-up cannot tell either way and the sale stays unknown in the
        // record, with the cart still full.
        backend->on("POST", kCreate).hang();
        backend->on("POST", kReport).reply(500, "{}");
        fillCart();
        sell("04", QString());
    }

    // A multi-payment sale of the filled cart paying 500 now; the balance asked for lands in balance.
    void sellMultiPaymentPaying500(std::optional<std::pair<double, QString>>& balance)
    {
        // The callback writes through a reference to the caller's variable, so that variable must
        // live as long as the state may ask for a balance. It stays empty until the screen goes on
        // to the remaining payment: 1 200 less the 500 paid here leaves 700.
        state->setMultiPaymentMethod([&balance](double remaining, QString id) { balance = {remaining, id}; });
        fillCart();
        state->saleInProgress().setSaleType(PosSaleType::multiPayment);
        state->saleInProgress().setAmountGiven(500);
        sell("03");
    }

    // The sale of the active cart as the Sell action makes it: its amounts shown, then made.
    QCoro::Task<> makeSale(SellProductsScreenState* on, const QString& code, const QString& method = QStringLiteral("Cash"),
                           std::optional<DirectPaymentModel> payment = std::nullopt, const QString& reference = {})
    {
        // The amounts have to be shown before the sale is made, because the shown total travels
        // with the sale: it is stored as shownTotal and later compared with what the backend
        // recorded. This is a plain function and not a coroutine, so the sale has already started
        // when it returns the task.
        on->_showSale(carts->activeCart());
        return on->_makeSale(code, method, std::move(payment), reference);
    }

    // Runs the sale to its end. The manual clock stands still: no time limit of the sale may
    // pass, and the welcome frame waits for the test to move the clock.
    void sell(const QString& code, const QString& method = QStringLiteral("Cash"),
              std::optional<DirectPaymentModel> payment = std::nullopt, const QString& reference = {})
    {
        // The wrapper coroutine takes the task and the flag as parameters and captures nothing:
        // the lambda is a temporary that is gone after this statement, while parameters are kept
        // in the coroutine's frame. The flag is a local held by reference, so the wait below has
        // to see the sale end before this function returns.
        bool done = false;
        [](QCoro::Task<> running, bool& finished) -> QCoro::Task<> {
            co_await std::move(running);
            finished = true;
        }(makeSale(state, code, method, payment, reference), done);
        // Spins until the sale ends, for up to 30 s of real time. A failed ASSERT leaves this
        // helper only, not the test that called it, so the test goes on and its own expectations
        // fail too.
        ASSERT_TRUE(waitUntil([&] { return done; }, 30000));
        // Delivers what the end of the sale may have posted to the event loop, so that callers can
        // look at the messages and the cart straight away.
        QCoreApplication::processEvents();
    }

    // A sale found that nothing tells from another till's same sale is the merchant's to tell: the
    // merchant answers with the default (it is this sale), as Enter does.
    void answerWithTheDefault() { (void)answerLookAlikesWithTheDefault(); }

    // The checker's look-up of the write, then the merchant's default answer to its question when
    // the sale found cannot be told from another till's: what the write became.
    static WriteOutcome foundByTheCheckerAndTheMerchant(UnsettledWriteChecker& checker, qint64 id)
    {
        // The look-up answers directly when the sale is plainly found, plainly absent or still
        // unknown. An ambiguous answer means a sale was found that may be another till's, and then
        // nothing is settled until someone decides.
        const WriteLookUp<Json> answer = QCoro::waitFor(checker.checkNow(id));
        if (!answer.ambiguous)
            return answer.outcome;
        // Stands for the merchant saying "it is this sale". The decision counts as taken when the
        // entry has left the record; if it is still there, the outcome is reported as unknown
        // rather than assumed done.
        checker.record().decide(id, WriteOutcome::done);
        return checker.record().find(id) ? WriteOutcome::unknown : WriteOutcome::done;
    }

    // Reads the queue's file afresh through the repository, so it shows what is durable and not
    // what the cubit holds in memory.
    std::vector<Json> rows() { return QCoro::waitFor(repository->getAll()); }
    // The raw value of the older list in the local storage, the fall-back when the queue refuses a
    // sale. readLegacyOfflineSales turns it into records and gives no value when there is no list
    // to read.
    QVariant legacy() { return QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).getData()); }
    // Counts from the start of the test and is not reset between the cases of a loop. Tests that
    // send several sales take the count beforehand and compare with it.
    int creates() const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address == kCreate; }));
    }
    // The body of the (last) create request.
    Json createBody() const
    {
        // Searched from the newest request backwards, since look-ups, credits and other requests
        // may follow the create request. With no such request the result is a null Json, on which
        // the body checks fail.
        for (auto it = backend->requests().rbegin(); it != backend->requests().rend(); ++it)
            if (it->address == kCreate)
                return it->json();
        return Json();
    }
    // Exact text and kind, wherever it stands in the list: the order of messages is not tested
    // here. Tests that care about the last word use messages.back() instead.
    bool told(const QString& text, MessageKind kind) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const auto& m) { return m.first == text && m.second == kind; });
    }
    // Replaces all three values of the signed-in record together, so a test states the whole
    // profile it relies on. "MOB.Sale.Print" is the permission the receipt tests give; an empty
    // role clears the role.
    void setSession(std::optional<QString> role, bool cashierMode, QStringList permissions)
    {
        editSignedIn([&](ResultModel& record) { record.tpeRole = role; });
        editSignedIn([&](ResultModel& record) { record.isCashierMode = cashierMode; });
        editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(permissions); });
    }
    void goOffline()
    {
        // The connectivity starts from a network that is still online and is handed to the state
        // before the change, so that the state lives through the change as a running till does.
        connectivity = std::make_unique<ConnectivityCubit>(network, network, QStringList{});
        // The parts are passed as a whole: one not named in the call goes in as its default. The
        // queue has to be repeated here, and a test that also uses receipts or an uploader must
        // pass them again after going offline.
        state->setSaleParts({.queue = queue.get(), .connectivity = connectivity.get()});
        network.setOnline(false);
        // The change reaches the cubit asynchronously. Selling before it has arrived would test an
        // online sale.
        ASSERT_TRUE(waitUntil([&] { return !connectivity->state(); }, 5000));
    }

    // Declared before the repository, so that the directory with the database file is still there
    // when the repository closes, even if TearDown did not run its resets.
    QTemporaryDir queueDir;
    // Moves only when a test advances it. Delays measured on it, such as that of the welcome frame
    // or the checker's next look-up, do not pass by themselves; the reply time limit is real time
    // and does.
    ManualClock clock;
    SimulatedNetwork network;
    std::unique_ptr<OfflineSalesQueueRepository> repository;
    std::unique_ptr<PosOfflineCashSaleCubit> queue;
    std::unique_ptr<ConnectivityCubit> connectivity;
    std::unique_ptr<PosCartManager> carts;
    std::unique_ptr<QWidget> owner;
    SellProductsScreenState* state = nullptr;
    // In the order told, oldest first. Tests with several steps clear it between them, so that an
    // earlier step's success cannot satisfy a later check.
    std::vector<std::pair<QString, MessageKind>> messages;

private:
    std::chrono::milliseconds m_savedLimit{};
};

// ---- the queue path ---------------------------------------------------------------------------

TEST_F(SaleCompletionTest, ACashSaleIsDurableInTheQueueWithItsOwnReferenceAndNoEarlierPayment)
{
    // A mobile-money sale first: its payment record must not follow the next customer.
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-MOMO"));
    fillCart();
    DirectPaymentModel momo;
    momo.reference = QStringLiteral("MOMO-77");
    momo.operatorName = QStringLiteral("Flooz");
    momo.transactionPhoneNumber = QStringLiteral("90000000");
    // Sent at once and not queued, hence the count of 1. The payment's reference is given twice,
    // in the record and as the sale's own reference.
    sell("01", "MobileMoney", momo, "MOMO-77");
    ASSERT_EQ(creates(), 1);

    fillCart();
    // More than the 1 200 due. The amount must not leak into the stored sale, whose Amount stays
    // the total, nor be reset by the sale, as the end of the test shows.
    state->saleInProgress().setAmountGiven(1500);
    sell("03");

    const std::vector<Json> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    const Json& tx = stored[0]["transaction"];
    EXPECT_EQ(tx["Transactiontypecode"], "03");
    // The JSON library finds 1200 and 1200.0 equal, so comparing the value would not notice an
    // amount stored as an integer. The type is tested on its own for that reason.
    EXPECT_TRUE(tx["Amount"].is_number_float());
    EXPECT_EQ(tx["Amount"].get<double>(), 1200.0);
    EXPECT_EQ(tx["IsOffline"], true);
    EXPECT_EQ(tx["IsGift"], false);
    EXPECT_EQ(tx["Method"], "Cash");
    EXPECT_EQ(tx["BeneficiaryId"], "B-7");
    EXPECT_EQ(tx["Storagelocationid"], "S-1");
    EXPECT_EQ(tx["TaxeCodes"], Json::array({"TVA"}));
    const QString reference = rec::fromStd(tx["Reference"].get<std::string>());
    // Eight digits drawn by the till itself, since no server has given a reference yet. The
    // ticket's reference must be the same one, or the paper the customer holds could not be
    // matched with the sale.
    EXPECT_TRUE(QRegularExpression("^\\d{8}$").match(reference).hasMatch()) << reference.toStdString();
    EXPECT_EQ(tx["Referenceticket"], tx["Reference"]);
    const QString salesId = rec::fromStd(tx["SalesId"].get<std::string>());
    // The pattern of a version 1 UUID: the third group begins with 1 and the fourth with 8, 9, a
    // or b. The identifier is made by the till and kept through the upload, which sends this same
    // SalesId.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(salesId).hasMatch()) << salesId.toStdString();
    // The queue holds no transaction date in the request itself, only createdAt beside it. The
    // upload test shows that the field is present in the body finally sent.
    EXPECT_FALSE(tx.contains("Transactiondate"));
    // The guard against the mobile-money sale above: its operator, phone number and reference
    // would appear here if the payment record were carried over to the next sale.
    EXPECT_EQ(stored[0]["payment"], Json::object());
    EXPECT_EQ(stored[0]["shownTotal"], 1200.0) << "what the backend's record is held to once uploaded";
    const QString createdAt = rec::fromStd(stored[0]["createdAt"].get<std::string>());
    // Milliseconds and no zone suffix. A time ending in Z or in an offset would not match.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(createdAt).hasMatch())
        << createdAt.toStdString();

    EXPECT_TRUE(told("Vente effectuee avec succes", MessageKind::success));
    // The one request is still the mobile-money sale's. No uploader was passed to the state, so
    // the queued sale has nothing to take it away.
    EXPECT_EQ(creates(), 1) << "a queued sale leaves only through the uploader";
    ASSERT_TRUE(state->lastSale().transaction());
    EXPECT_EQ(state->lastSale().transaction()->reference, reference);
    EXPECT_EQ(state->lastSale().transaction()->salesId, salesId);
    EXPECT_TRUE(carts->activeCart().products().empty());
    EXPECT_EQ(state->saleInProgress().amountGiven(), 1500.0) << "the amount handed over stays as it was";
    EXPECT_FALSE(state->paymentProgress().isSubmitting());
}

TEST_F(SaleCompletionTest, AQueuedSaleIsUploadedOnceWhenOnlineAndJoinsTodaysSales)
{
    connectivity = std::make_unique<ConnectivityCubit>(network, network, QStringList{});
    OfflineSaleSendLog sendLog(repository->databasePath());
    TodaySalesCache todaySales;
    // The uploader works on the same queue the state writes to and logs its sendings in the same
    // database file. It uses the test's clock, which stands still, so the upload must start
    // without waiting for a delay on it.
    OfflineSalesUploader uploader({queue.get(), connectivity.get(), &sendLog, &todaySales, &clock});
    state->setSaleParts({.queue = queue.get(), .connectivity = connectivity.get(), .uploader = &uploader});
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-UP"));
    fillCart();
    sell("03");
    // The sale is in exactly one place: 1 + 0 while it waits in the queue, 0 + 1 if the upload has
    // already ended. A sum of 0 would be a lost sale, and 2 a sale sent while its row was still
    // there.
    ASSERT_EQ(rows().size() + creates(), 1u) << "kept before it is sent";

    // Both conditions are needed: an idle uploader may simply not have begun, and an empty queue
    // may be seen while the uploader is still finishing its work, such as adding the sale to
    // today's sales.
    ASSERT_TRUE(waitUntil([&] { return !uploader._isUploading() && rows().empty(); }, 20000));
    ASSERT_EQ(creates(), 1);
    const Json body = createBody();
    ASSERT_TRUE(state->lastSale().transaction());
    EXPECT_EQ(body["SalesId"], rec::toStd(state->lastSale().transaction()->salesId));
    EXPECT_EQ(body["Reference"], rec::toStd(*state->lastSale().transaction()->reference));
    // The flag tells how the sale was made, not how it travels: it stays true though the till is
    // online when the sale is uploaded.
    EXPECT_EQ(body["IsOffline"], true);
    EXPECT_TRUE(body.contains("Transactiondate"));
    const QString cached = QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV1)).toString();
    EXPECT_TRUE(cached.contains(*state->lastSale().transaction()->reference)) << cached.toStdString();
}

TEST_F(SaleCompletionTest, AScreenClosedWhileTheSaleIsStoredLeavesTheSaleKept)
{
    fillCart();
    bool done = false;
    // The task is started but not waited for, so that the screen can be closed in the middle of
    // the storing. The flag is set by the wrapper's frame, which does not belong to the state and
    // therefore survives it.
    [](QCoro::Task<> running, bool& finished) -> QCoro::Task<> {
        co_await std::move(running);
        finished = true;
    }(makeSale(state, QStringLiteral("03")), done);
    owner.reset(); // the state goes with its screen
    // The object was deleted with its owner one line above; the null pointer makes a later use by
    // mistake fail at once.
    state = nullptr;
    ASSERT_TRUE(waitUntil([&] { return done; }, 20000));

    EXPECT_EQ(rows().size(), 1u);
    // The sale goes on to its end without the screen, but there is no one left to tell: the
    // connection that collects messages went with the state.
    EXPECT_TRUE(messages.empty());
}

TEST_F(SaleCompletionTest, AGiftIsQueuedAtZero)
{
    fillCart();
    // The cart is still worth 1 200. It is the sale type that brings the stored amount to 0 and
    // sets IsGift, and the type falls back to normal after the sale so that the next customer
    // pays.
    state->saleInProgress().setSaleType(PosSaleType::gift);
    sell("03");

    const std::vector<Json> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["transaction"]["Amount"].get<double>(), 0.0);
    EXPECT_EQ(stored[0]["transaction"]["IsGift"], true);
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
}

TEST(OfflineReference, IsEightFreeDigits)
{
    // Rows reduced to the one field the generator compares, the ticket reference of sales already
    // queued.
    auto queued = [](std::vector<const char*> references) {
        std::vector<Json> rows;
        for (const char* reference : references)
            rows.push_back(Json{{"transaction", Json{{"Referenceticket", reference}}}});
        return rows;
    };
    // A generator that repeats one number forces the collision path: drawing again cannot help, so
    // the result shows what is done when the draws run out.
    auto always = [](std::uint32_t value) { return [value] { return value; }; };

    // Padded with zeros: 1234 becomes "00001234". The number of digits is part of the contract, as
    // stored sales are expected to match eight digits.
    EXPECT_EQ(CashSaleQueue::_generateUniqueOfflineReference8({}, always(1234)), "00001234");
    // 1234 is drawn each time and is taken, so the search counts upwards: 1235 is taken too, and
    // 1236 is the first free number.
    EXPECT_EQ(CashSaleQueue::_generateUniqueOfflineReference8(queued({"00001234", "00001235"}), always(1234)), "00001236");
    // The count wraps within eight digits: 99999999 + 1 would need nine, so it goes on from
    // 00000000.
    EXPECT_EQ(CashSaleQueue::_generateUniqueOfflineReference8(queued({"99999999"}), always(99999999)), "00000000");
    int draws = 0;
    // A free number found by drawing again is preferred to counting up: the draws give 7, 7, then
    // 42, and 42 is returned although 8 was free as well.
    EXPECT_EQ(CashSaleQueue::_generateUniqueOfflineReference8(queued({"00000007"}),
                                                              [&draws] { return ++draws < 3 ? 7u : 42u; }),
              "00000042");
    draws = 0;
    CashSaleQueue::_generateUniqueOfflineReference8(queued({"00000007"}), [&draws] { return ++draws, 7u; });
    // The number of draws is bounded. With a generator that gives only a taken number, it stops
    // after 501 draws and counts up instead of looping for ever.
    EXPECT_EQ(draws, 501);
    const QString drawn = CashSaleQueue::_generateUniqueOfflineReference8({});
    EXPECT_TRUE(QRegularExpression("^\\d{8}$").match(drawn).hasMatch());
}

// ---- fall-backs -------------------------------------------------------------------------------

TEST_F(SaleCompletionTest, AQueueThatRefusesTheSaleLeavesItInTheLegacyListOnce)
{
    // Opened on the same file through a connection of its own. The queue is not told; it meets the
    // trigger at its next insert.
    SqliteDatabase::open(repository->databasePath(), SqliteDatabase::Mode::ReadWrite).exec(kRefuseInserts);
    fillCart();
    sell("03");

    EXPECT_TRUE(rows().empty());
    std::optional<std::vector<Json>> kept = readLegacyOfflineSales(legacy());
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    // A copy, because the record is backed up again below and must not depend on the list it was
    // read from.
    const Json record = kept->front();
    EXPECT_EQ(record["transaction"]["Amount"].get<double>(), 1200.0);
    EXPECT_TRUE(told("Vente effectuee avec succes", MessageKind::success));
    EXPECT_TRUE(carts->activeCart().products().empty());
    ASSERT_TRUE(state->lastSale().transaction());
    // The seller's last sale and the kept record carry the same reference, so the fall-back did
    // not draw a second one on the way.
    EXPECT_EQ(rec::toStd(*state->lastSale().transaction()->reference), record["transaction"]["Reference"]);

    // The backup recognises a sale it already holds: the list still has one entry after this
    // second call. Without that, a retried backup would be uploaded as two sales.
    QCoro::waitFor(CashSaleQueue::_backupOfflineSaleLegacy(record));
    EXPECT_EQ(readLegacyOfflineSales(legacy())->size(), 1u) << "the same sale backed up twice";
}

TEST_F(SaleCompletionTest, ASaleNoStoreKeepsIsNotDoneAndKeepsTheCart)
{
    // The queue refuses the sale and the preference file cannot take it either. The till online
    // does not speak of an offline sale; offline, the queue's own words.
    const struct {
        bool online;
        const char* message;
    } cases[] = {{true, CashSaleQueue::notStoredOnlineMessage}, {false, CashSaleQueue::notStoredMessage}};
    // Installed once for both cases, as the trigger stays in the file.
    SqliteDatabase::open(repository->databasePath(), SqliteDatabase::Mode::ReadWrite).exec(kRefuseInserts);
    // The online case has to come first: goOffline changes the network for the rest of the test
    // and nothing in the loop brings it back.
    for (const auto& c : cases) {
        messages.clear();
        // A refused sale keeps its cart, so the second case would otherwise start with the first
        // case's line and not with a plain two-bag cart.
        carts->activeCart().clearProducts();
        if (!c.online)
            goOffline();
        fillCart();
        // The file's size is measured next. A write still pending would change it afterwards, and
        // would itself run into the limit meant for the sale.
        LocalStorage::waitForPendingWrites();
        {
            // 16 bytes above the present size: what is already stored fits, while a whole sale
            // record does not. The limit ends with the block, before the results are read back.
            FileSizeLimit full(rlim_t(QFileInfo(PreferenceStore::instance().filePath()).size() + 16));
            sell("03");
        }

        EXPECT_TRUE(rows().empty());
        EXPECT_FALSE(readLegacyOfflineSales(legacy()).has_value());
        ASSERT_FALSE(messages.empty());
        // The last message is compared, not just searched for, so that a general error following
        // the precise one would be noticed.
        EXPECT_EQ(messages.back(), std::make_pair(QString::fromUtf8(c.message), MessageKind::failure))
            << "the reason, not a general error over it";
        // Both wordings are tried because the test does not fix the language.
        EXPECT_FALSE(told("Something went wrong. Please try again.", MessageKind::failure)
                     || told("Une erreur est survenue. Veuillez réessayer s'il vous plaît.", MessageKind::failure));
        EXPECT_FALSE(told("Vente effectuee avec succes", MessageKind::success));
        EXPECT_EQ(carts->activeCart().products().size(), 1u);
        EXPECT_FALSE(state->paymentProgress().isSubmitting());
    }
}

// ---- a full disk ------------------------------------------------------------------------------

TEST_F(SaleCompletionTest, OnAFullDiskACashSaleIsRefusedInPlainWordsAndGoesThroughOnceThereIsRoom)
{
    // A queue that has not opened its file yet: the first sale of the day on a disk already full.
    QTemporaryDir freshDir;
    ASSERT_TRUE(freshDir.isValid());
    // The old queue refers to the old repository, so it has to go before the next line replaces
    // that repository. The new queue is deliberately not initialised here, unlike the one of
    // SetUp: opening its file is then part of the sale.
    queue.reset();
    repository = std::make_unique<OfflineSalesQueueRepository>(OfflineSalesQueueRepository::Locations{freshDir.path(), {}});
    queue = std::make_unique<PosOfflineCashSaleCubit>(*repository);
    // The state was still given the queue just destroyed, so the new one must be passed before
    // anything is sold.
    state->setSaleParts({.queue = queue.get()});
    fillCart();
    // Writes begun earlier are let through first, so that the full disk is met by the sale and not
    // by an unrelated preference.
    LocalStorage::waitForPendingWrites();
    {
        // The disk is full only inside this block. The reads that follow, and the second attempt,
        // take place with room again.
        FullDisk full;
        sell("03");
    }
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), std::make_pair(QString::fromUtf8(CashSaleQueue::diskFullMessage), MessageKind::failure));
    EXPECT_FALSE(told("Vente effectuee avec succes", MessageKind::success));
    EXPECT_EQ(carts->activeCart().products().size(), 1u) << "the cart is kept";
    EXPECT_FALSE(readLegacyOfflineSales(legacy()).has_value());

    // Room again: the same queue opens its file and keeps the sale, without a restart.
    messages.clear();
    // No fillCart(): it is the cart kept by the refused attempt that is sold, hence one row and
    // not two.
    sell("03");
    EXPECT_TRUE(told("Vente effectuee avec succes", MessageKind::success));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(carts->activeCart().products().empty());
}

TEST_F(SaleCompletionTest, OnAFullDiskASaleTheRecordCannotTakeIsNotSentAndGoesOnceThereIsRoom)
{
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-1"));
    QTemporaryDir recordDir;
    ASSERT_TRUE(recordDir.isValid());
    const QString recordFile = recordDir.filePath(QStringLiteral("record.db"));
    // A record in its own file, separate from the shared instance, so the test can see precisely
    // what this sale enters and settles. It must outlive the sales that use it.
    UnsettledWrites record(recordFile);
    state->setSaleParts({.queue = queue.get(), .record = &record});
    fillCart();
    {
        // A sale sent at once has to be entered in the record before the request leaves, otherwise
        // a lost reply would leave no trace of it. With no room for the entry, the sale is stopped
        // before the backend, which would have accepted it, is reached.
        FullDisk full;
        sell("04", QString());
    }
    EXPECT_EQ(creates(), 0) << "a sale that cannot be entered in the record is not sent";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), std::make_pair(QString::fromUtf8(CashSaleQueue::diskFullMessage), MessageKind::failure));
    EXPECT_EQ(carts->activeCart().products().size(), 1u);
    // A refused attempt leaves no half-made entry. One would hold the cart as possibly sold and
    // block the retry below.
    EXPECT_TRUE(record.all().empty());

    messages.clear();
    sell("04", QString());
    EXPECT_EQ(creates(), 1);
    EXPECT_TRUE(carts->activeCart().products().empty());
    EXPECT_TRUE(record.all().empty()) << "answered: settled";
}

// ---- sales sent at once -----------------------------------------------------------------------

TEST_F(SaleCompletionTest, AMobileMoneyPushWaitsForItsPaymentAndPrintsNothing)
{
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-1"));
    // The seller may print, so a missing permission cannot be what keeps the printer sheet closed
    // at the end.
    setSession(QStringLiteral("Vendeur"), false, {QStringLiteral("MOB.Sale.Print")});
    fillCart();
    DirectPaymentModel momo;
    momo.reference = QStringLiteral("MOMO-1");
    sell("01", "MobileMoney", momo, "MOMO-1");

    ASSERT_EQ(creates(), 1);
    const Json body = createBody();
    EXPECT_EQ(body["Transactiontypecode"], "01");
    EXPECT_EQ(body["Reference"], "MOMO-1");
    EXPECT_EQ(body["IsOffline"], false);
    // The language is not set by this test, so either wording will do.
    EXPECT_TRUE(told("Payment initialized", MessageKind::success) || told("Paiement initialisé", MessageKind::success));
    // The sale exists on the backend but is not paid yet. Its identifier is kept as pending so
    // that the screen can follow the payment.
    EXPECT_EQ(state->lastSale().pendingSaleId(), QStringLiteral("SRV-1"));
    EXPECT_TRUE(state->paymentProgress().awaitingPayment());
    EXPECT_TRUE(carts->activeCart().products().empty());
    EXPECT_TRUE(rows().empty());
    // A push that may still be declined is not counted among today's sales: nothing was written to
    // that cache.
    EXPECT_FALSE(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV1)).isValid());
    EXPECT_FALSE(state->printerSheet().shown()) << "no receipt before the payment is confirmed";
}

TEST_F(SaleCompletionTest, AMultiPaymentSaleWithARemainderGoesOnToTheBalance)
{
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-2", 3000));
    fillCart();
    // The sale type decides the path: with code 03 and a normal type the sale would go into the
    // queue, as in the first test, and no remainder could be known. The balance then comes from
    // the backend's answer, 3 000, not from the cart's total.
    state->saleInProgress().setSaleType(PosSaleType::multiPayment);
    std::optional<std::pair<double, QString>> balance;
    state->setMultiPaymentMethod([&](double remaining, QString id) { balance = {remaining, id}; });
    sell("03");

    EXPECT_EQ(creates(), 1) << "a multi-payment sale is not queued";
    EXPECT_TRUE(rows().empty());
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->first, 3000.0);
    EXPECT_EQ(balance->second, "SRV-2");
    EXPECT_TRUE(carts->activeCart().products().empty());
    // The type falls back after the sale, so the next customer's sale is a plain one while this
    // balance is still being paid.
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
}

TEST_F(SaleCompletionTest, ACashierModeSellerNeedsTheBackend)
{
    // In cashier mode the seller records a sale that is cashed in elsewhere, so it has to reach
    // the backend: the queue that serves other sellers is not used, online or offline.
    setSession(QStringLiteral("Vendeur"), true, {QStringLiteral("MOB.Sale.Print")});
    fillCart();
    state->saleInProgress().setAmountGiven(0);
    goOffline();
    sell("03", QString());
    // Refused before anything is sent or stored, and the cart stays for another attempt.
    EXPECT_TRUE(told(SellProductsScreenState::cashierOfflineMessage, MessageKind::failure));
    EXPECT_EQ(creates(), 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(carts->activeCart().products().size(), 1u);

    network.setOnline(true);
    // The state reads the connectivity cubit, which learns of the network's return asynchronously;
    // without the wait the second attempt could be refused like the first.
    ASSERT_TRUE(waitUntil([&] { return connectivity->state(); }, 5000));
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-3"));
    sell("03", QString());
    ASSERT_EQ(creates(), 1);
    const Json body = createBody();
    // Nothing has been cashed in yet, so the amount sent is 0 although the cart is worth 1 200.
    // The null method passed to sell() is left out of the body altogether instead of being sent
    // empty.
    EXPECT_EQ(body["Amount"].get<double>(), 0.0);
    EXPECT_FALSE(body.contains("Method"));
    EXPECT_TRUE(rows().empty());
    ASSERT_TRUE(waitUntil([&] { return told("Vente enregistrée.", MessageKind::success); }, 5000))
        << "without the right to print a sale not cashed in";
    EXPECT_TRUE(carts->activeCart().products().empty());
}

TEST_F(SaleCompletionTest, AnUnansweredSaleThatTheBackendRecordedIsCompletedOnce)
{
    saleReplyTimeLimit = 400ms; // the backend never answers: the time-out is what the test is about
    backend->on("POST", kCreate).hang();
    Json sale = Json::object();
    sale["saleId"] = "SRV-4";
    sale["reference"] = "R-4";
    // Dated one second ahead so that it falls after the attempt: a sale recorded before the till
    // sent its own cannot be the one looked for.
    sale["date"] = rec::toStd(QDateTime::currentDateTime().addSecs(1).toString(Qt::ISODateWithMs));
    sale["totalAmount"] = 1200.0;
    sale["statusCode"] = "01";
    // The same lines and the same total as the cart: two P-1 at 500, 1 200 with the tax. Both
    // matter, as the test on look-alikes shows.
    sale["salesProducts"] = Json::array({Json{{"productId", "P-1"}, {"quantity", 2}, {"productAmount", 500}}});
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({sale})}}));
    fillCart();
    sell("04", QString());
    // The sale found names no seller, so nothing tells it from another till's and the merchant may
    // be asked. The default answer takes it as this one.
    answerWithTheDefault();

    EXPECT_EQ(creates(), 1);
    ASSERT_TRUE(state->lastSale().transaction());
    // The identifier is the backend's, taken from the report, since no answer ever gave one. From
    // here the sale ends as if it had been answered: the cart is emptied and the request is not
    // repeated.
    EXPECT_EQ(state->lastSale().transaction()->salesId, "SRV-4");
    EXPECT_TRUE(carts->activeCart().products().empty());
}

// A sale of today's report, dated just after the attempt, with these lines (product id, quantity)
// and total, sold by seller (none: the report does not say).
Json reportedSale(const char* id, std::vector<std::pair<const char*, int>> lines, double total,
                  std::optional<const char*> seller = std::nullopt)
{
    // The reference is the identifier with "R-" before it and each unit costs 500. The total is
    // passed separately and not computed from the lines, so a test can report the right total with
    // the wrong lines.
    Json sale = Json::object();
    sale["saleId"] = id;
    sale["reference"] = std::string("R-") + id;
    sale["date"] = rec::toStd(QDateTime::currentDateTime().addSecs(1).toString(Qt::ISODateWithMs));
    sale["totalAmount"] = total;
    sale["statusCode"] = "01";
    sale["salesProducts"] = Json::array();
    for (const auto& [product, quantity] : lines)
        sale["salesProducts"].push_back(Json{{"productId", product}, {"quantity", quantity}, {"productAmount", 500}});
    // The field is left out, not set empty, when no seller is given: "not said" must stay
    // different from "someone else".
    if (seller)
        sale["sellerName"] = *seller;
    return sale;
}

TEST_F(SaleCompletionTest, AnUnansweredSaleIsTakenOnlyWhenExactlyOneSaleOfTodayIsThisOne)
{
    saleReplyTimeLimit = 400ms; // the backend never answers: the time-out is what the test is about
    // The cart: two P-1 for 1 200 with the tax, sold by Kofi.
    editSignedIn([&](ResultModel& record) { record.firstName = QStringLiteral("Kofi"); });
    // Agrees with the cart on lines, total and seller. It is used alone among look-alikes, where
    // it must be taken, and beside an equal candidate, where nothing may be.
    const Json thisSale = reportedSale("SRV-4", {{"P-1", 2}}, 1200, "Kofi");
    struct Case {
        const char* name;
        std::vector<Json> report;
        const char* taken; // none: nothing is taken, the cart stays
    };
    // The cases differ from the cart in one way at a time: other lines, another seller, no lines
    // at all. The fourth has two candidates, one of them without a seller, and the till must not
    // choose. In the last, the two look-alikes are ruled out by lines and by seller, which leaves
    // one.
    const Case cases[] = {
        {"another terminal's sale of the same total", {reportedSale("SRV-X", {{"P-9", 1}}, 1200)}, nullptr},
        {"another seller's sale of the same lines", {reportedSale("SRV-Y", {{"P-1", 2}}, 1200, "Awa")}, nullptr},
        {"a sale of the same total with no lines", {reportedSale("SRV-Z", {}, 1200)}, nullptr},
        {"two sales that both could be it", {thisSale, reportedSale("SRV-5", {{"P-1", 2}}, 1200)}, nullptr},
        {"this sale among look-alikes",
         {reportedSale("SRV-X", {{"P-9", 1}}, 1200), reportedSale("SRV-Y", {{"P-1", 2}}, 1200, "Awa"), thisSale},
         "SRV-4"},
    };
    backend->on("POST", kCreate).hang();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json report = Json{{"sales", Json::array()}};
        // Taken by value, because the date is rewritten for this case while the table stays as it
        // was built.
        for (Json sale : c.report) {
            // Dated by the backend as it records it: after this case's sale left.
            sale["date"] = rec::toStd(QDateTime::currentDateTime().addSecs(1).toString(Qt::ISODateWithMs));
            report["sales"].push_back(sale);
        }
        backend->on("POST", kReport).reply(200, rec::dumpUtf8(report));
        UnsettledWrites::instance().removeAll(); // the earlier case's sale, unknown, would hold the cart
        carts->activeCart().clearProducts();
        fillCart();
        // Clears the last sale, so that the result of an earlier case cannot pass for this one's.
        state->lastSale().recorded(std::nullopt);
        messages.clear();
        sell("04", QString());
        answerWithTheDefault(); // asked only when one sale may be this one

        if (c.taken) {
            ASSERT_TRUE(state->lastSale().transaction());
            EXPECT_EQ(state->lastSale().transaction()->salesId, c.taken);
            EXPECT_TRUE(carts->activeCart().products().empty());
        } else {
            // Leaving the sale unknown is the wanted result here: taking a stranger's sale would
            // empty the cart and lose this one.
            EXPECT_FALSE(state->lastSale().transaction()) << "another sale taken for this one";
            EXPECT_EQ(carts->activeCart().products().size(), 1u);
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back().second, MessageKind::failure);
        }
    }
}

// The next customer's items are scanned while the sale is on its way: only what the sale held
// leaves the cart, matched line by line (a container product's refill line and its "with
// deposit" line are two lines).
TEST_F(SaleCompletionTest, LinesAddedWhileTheSaleIsRecordedStayForTheNextCustomer)
{
    // Takes the line by value and returns a changed copy, so the refill passed in stays a refill.
    // Both lines then share the product id G-1 and differ in the deposit, which is what the
    // matching has to respect.
    const auto withDeposit = [](SaleProduct refill) {
        refill.withConsigne = true;
        refill.containerProductId = QStringLiteral("C-1");
        refill.unitDeposit = 15000;
        return refill;
    };
    const SaleProduct rice = line("P-1", "Riz 1kg", 2, 500);
    const SaleProduct gas = line("G-1", "Gaz 12kg", 1, 6000);
    struct Expected {
        QString productId;
        bool withConsigne;
        rec::Number quantity;
    };
    // What is sold, what the seller does to the cart while the sale is under way, and what must be
    // left in it, in cart order.
    const struct {
        const char* name;
        std::vector<SaleProduct> sold;
        std::function<void(PosCartNotifier&)> meanwhile;
        std::vector<Expected> left;
    } cases[] = {
        {"a new line, and one more of a product the sale holds",
         {rice},
         [](PosCartNotifier& cart) {
             cart.addProduct(line("P-2", "Huile 1L", 1, 1500));
             cart.updateProduct(0, cart.products()[0].quantity + rec::Number(1));
         },
         {{"P-1", false, rec::Number(1)}, {"P-2", false, rec::Number(1)}}},
        {"one more refill of a product sold as a refill and with its deposit",
         {gas, withDeposit(gas)},
         [](PosCartNotifier& cart) { cart.updateProduct(0, cart.products()[0].quantity + rec::Number(1)); },
         {{"G-1", false, rec::Number(1)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 200 ms delay opens the window in which the cart is changed: the request has arrived
        // but its answer has not.
        backend->on("POST", kCreate).reply(200, createAnswer("SRV-6")).after(200ms);
        carts->activeCart().clearProducts();
        for (const SaleProduct& sold : c.sold)
            carts->activeCart().addProduct(sold);
        const int sent = creates();
        bool done = false;
        [](QCoro::Task<> running, bool& finished) -> QCoro::Task<> {
            co_await std::move(running);
            finished = true;
        }(makeSale(state, QStringLiteral("04"), QString(), std::nullopt, QString()), done);
        ASSERT_TRUE(waitUntil([&] { return creates() == sent + 1; }));
        // Proves that the change below really happens while the sale is on its way. If the answer
        // had already come, the test would pass without testing anything.
        ASSERT_FALSE(done);
        c.meanwhile(carts->activeCart());
        ASSERT_TRUE(waitUntil([&] { return done; }));

        // The request holds the lines as they were at the time of the sale; an item scanned
        // afterwards must not slip into it.
        EXPECT_EQ(createBody()["SalesProducts"].size(), c.sold.size());
        const std::vector<SaleProduct>& left = carts->activeCart().products();
        ASSERT_EQ(left.size(), c.left.size());
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(left[i].productId, c.left[i].productId);
            EXPECT_EQ(left[i].withConsigne, c.left[i].withConsigne);
            EXPECT_EQ(left[i].quantity, c.left[i].quantity);
        }
    }
}

TEST_F(SaleCompletionTest, AnUnansweredSaleNotFoundKeepsTheCartAndWarns)
{
    saleReplyTimeLimit = 400ms; // the backend never answers: the time-out is what the test is about
    backend->on("POST", kCreate).hang();
    // The report can be read and does not show the sale. That is still no proof that it was not
    // made: the backend may record it later, so the sale is held as unknown and not declared
    // failed.
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array()}}));
    fillCart();
    sell("04", QString());

    EXPECT_EQ(creates(), 1);
    EXPECT_EQ(carts->activeCart().products().size(), 1u);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().second, MessageKind::failure);
    // The message ends with a time that changes from run to run, so only its fixed part is looked
    // for, in either language.
    EXPECT_TRUE(messages.back().first.contains("being checked until")
                || messages.back().first.contains("en cours de vérification jusqu'à"));
    const std::vector<UnsettledWrite> unsettled = UnsettledWrites::instance().all();
    ASSERT_EQ(unsettled.size(), 1u) << "the sale stays unknown in the record";
    EXPECT_EQ(unsettled.front().kind, CartSaleWrite::kind);
}

// Sold again, a cart whose sale got no answer is looked up first: while it stays unknown nothing
// is sent; once the backend shows it, that sale is finished and no second one is made.
TEST_F(SaleCompletionTest, ACartSoldAgainAfterAnUnansweredSaleIsLookedUpAndNeverSentTwice)
{
    sellWithoutAnswer();
    ASSERT_EQ(creates(), 1);
    ASSERT_EQ(carts->activeCart().products().size(), 1u);

    // Still unknown: the seller is told again, nothing is sent, the cart stays.
    messages.clear();
    // The same lines lead back to the same entry in the record, so this press of Sell becomes a
    // look-up. The report still answers 500 and the entry stays.
    sell("04", QString());
    EXPECT_EQ(creates(), 1) << "a second sale sent while the first may be recorded";
    EXPECT_EQ(carts->activeCart().products().size(), 1u);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().second, MessageKind::failure);
    EXPECT_FALSE(state->paymentProgress().isSubmitting());

    // The report now shows it: that sale is finished, nothing sent.
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({reportedSale("SRV-8", {{"P-1", 2}}, 1200)})}}));
    // Sold with another code on purpose: a cash sale would normally go into the queue, and that
    // path too must first ask whether the cart was already sold.
    sell("03");
    answerWithTheDefault();
    EXPECT_EQ(creates(), 1);
    EXPECT_TRUE(rows().empty()) << "nothing queued either";
    EXPECT_TRUE(carts->activeCart().products().empty());
    ASSERT_TRUE(state->lastSale().transaction());
    EXPECT_EQ(state->lastSale().transaction()->salesId, "SRV-8");
    EXPECT_TRUE(UnsettledWrites::instance().all().empty()) << "found: settled";
}

// A multi-payment sale whose reply is lost, found on the next Sell, is finished as the sale that
// was sent, whatever sale type the screen shows meanwhile: its balance is asked for.
TEST_F(SaleCompletionTest, AMultiPaymentSaleFoundAfterItsReplyWasLostAsksForItsBalance)
{
    saleReplyTimeLimit = 400ms; // the backend never answers: the time-out is what the test is about
    backend->on("POST", kCreate).hang();
    backend->on("POST", kReport).reply(500, "{}");
    std::optional<std::pair<double, QString>> balance;
    sellMultiPaymentPaying500(balance);
    ASSERT_EQ(creates(), 1);
    // The entry is found by a target computed from the cart's lines, so it belongs to that content
    // and not to a cart number. Changing a line gives another target.
    ASSERT_TRUE(UnsettledWrites::instance().on(cartSaleTarget(carts->activeCart().products())));
    EXPECT_FALSE(balance);

    // The type now differs from the one the sale was sent with. Finishing it by what the screen
    // shows would drop the balance of 700.
    state->saleInProgress().setSaleType(PosSaleType::normal); // the screen went back to a plain sale
    Json recorded = reportedSale("SRV-8", {{"P-1", 2}}, 1200);
    recorded["totalPaid"] = 500;
    // 1 200 recorded less the 500 paid with the sale. The balance offered must be this figure from
    // the report.
    recorded["remainingAmount"] = 700;
    recorded["isFullyPaid"] = false;
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({recorded})}}));
    sell("03");
    answerWithTheDefault();
    EXPECT_EQ(creates(), 1);
    EXPECT_TRUE(rows().empty()) << "queued as a cash sale";
    ASSERT_TRUE(balance) << "the balance never asked for";
    EXPECT_EQ(balance->first, 700.0);
    EXPECT_EQ(balance->second, "SRV-8");
}

// Once the cart's lines change, it is another cart: sold only once the seller confirms knowingly
// (no one can answer here: the safe choice keeps it).
TEST_F(SaleCompletionTest, AnotherCartAfterAnUnansweredSaleIsNotSentUnconfirmed)
{
    sellWithoutAnswer();
    carts->activeCart().addProduct(line("P-2", "Huile 1L", 1, 1500));
    // The backend would now accept a sale, so a count that stays at 1 can only mean that the till
    // sent none.
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-9"));
    sell("04", QString());
    EXPECT_EQ(creates(), 1);
    EXPECT_EQ(carts->activeCart().products().size(), 2u);
    EXPECT_FALSE(state->paymentProgress().isSubmitting());
}

TEST_F(SaleCompletionTest, ALoadedSavedCartIsDeletedAfterItsSale)
{
    fillCart();
    const QString saved = carts->saveActiveCartAsProforma(QStringLiteral("Table 4"));
    carts->clearActiveCart();
    // Loading makes the saved cart the active one under its saved identifier, which the assertion
    // below confirms. That link is how the sale knows which saved cart to delete.
    carts->loadCartAsActive(saved);
    ASSERT_EQ(carts->activeCart().id(), saved);
    sell("03");

    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(carts->savedCart(saved), nullptr);
    // A new, empty cart with the default identifier takes its place. Keeping the old identifier
    // would tie the next customer's sale to a saved cart that is gone.
    EXPECT_EQ(carts->activeCart().id(), "active_cart");
    EXPECT_TRUE(carts->activeCart().products().empty());
}

// ---- the background receipt --------------------------------------------------------------------

TEST_F(SaleCompletionTest, EachQueuedSaleReachesTheTicketPrinterWithItsOwnReferenceAndLines)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    currentDeviceType = DeviceType::generic;
    setSession(QStringLiteral("Vendeur"), false, {QStringLiteral("MOB.Sale.Print")});
    SocatPtyPair wire;
    ASSERT_TRUE(wire.isReady()) << wire.error().toStdString();
    PtyReader ticketPrinter(wire);
    ASSERT_TRUE(ticketPrinter.isOpen());
    // The chosen printer does not exist on this system, and a serial port is set beside it. The
    // receipts are expected on that port, where the test reads them from the other end of the
    // pair.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("pos-not-installed")));
    QCoro::waitFor(WindowsRawPrinterService::setPreferredBtComPort(wire.sendEnd()));
    ReceiptPrintService service(ReceiptPrintService::Parts::system());
    // The service is passed along with the queue, since a part left out of the call would go in as
    // its default.
    state->setSaleParts({.queue = queue.get(), .receipts = &service});
    std::vector<bool> finished;
    QObject::connect(state, &SellProductsScreenState::saleReceiptFinished, state,
                     [&finished](bool printed) { finished.push_back(printed); });

    // The second sale begins while the first receipt is still on its way.
    fillCart();
    // The sale ends without waiting for its receipt, which is printed in the background. That is
    // why a second sale can begin here, and why each receipt has to keep its own copy of lines and
    // reference.
    sell("03");
    carts->activeCart().addProduct(line("P-2", "Huile 1L", 1, 900));
    sell("03");
    // One signal for each receipt, printed or not; the test waits for both before it reads the
    // wire.
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 30000));
    EXPECT_EQ(finished, (std::vector<bool>{true, true}));

    const std::vector<Json> stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    const QByteArray first = QByteArray::fromStdString(stored[0]["transaction"]["Reference"].get<std::string>());
    const QByteArray second = QByteArray::fromStdString(stored[1]["transaction"]["Reference"].get<std::string>());
    const QByteArray sent = ticketPrinter.takeEverythingSent();
    const qsizetype firstAt = sent.indexOf(first);
    const qsizetype secondAt = sent.indexOf(second);
    ASSERT_GE(firstAt, 0);
    // The second reference comes after the first, so the tickets were printed in the order of the
    // sales.
    ASSERT_GT(secondAt, firstAt);
    // Everything before the second reference: the first ticket and at most the head of the second.
    // The oil must not be in it, as it was sold after the first receipt was begun.
    const QByteArray firstTicket = sent.mid(0, secondAt);
    EXPECT_TRUE(firstTicket.contains("Riz 1kg"));
    EXPECT_FALSE(firstTicket.contains("Huile 1L"));
    EXPECT_TRUE(sent.mid(firstAt + first.size()).contains("Huile 1L"));
    EXPECT_FALSE(state->printerSheet().shown());
}

TEST_F(SaleCompletionTest, NoPrinterOffersThePrinterSheetOnceTheSaleIsKept)
{
    currentDeviceType = DeviceType::generic;
    setSession(QStringLiteral("Vendeur"), false, {QStringLiteral("MOB.Sale.Print")});
    // The system's own parts with no printer stored: the receipt finds nowhere to go, and the
    // signal awaited below still reports that it has ended.
    ReceiptPrintService service(ReceiptPrintService::Parts::system());
    state->setSaleParts({.queue = queue.get(), .receipts = &service});
    QSignalSpy finished(state, &SellProductsScreenState::saleReceiptFinished);
    fillCart();
    sell("03");
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 30000));

    EXPECT_EQ(rows().size(), 1u);
    // A sale without a printer is no fault: the printer sheet says it, no message follows the sale.
    EXPECT_FALSE(std::any_of(messages.begin(), messages.end(),
                             [](const auto& m) { return m.first == SellProductsScreenState::noPrinterText(); }));
    // The sheet opens after the sale is in the queue, so a missing printer costs the paper at most
    // and not the sale.
    EXPECT_TRUE(state->printerSheet().shown());
}

// The seller picks the next customer (and presses Sell for them) while a sale is recorded: the
// sale's request and receipt keep the customer and card it was made for.
TEST_F(SaleCompletionTest, ACustomerPickedWhileTheSaleIsRecordedStaysOutOfItsRequestAndReceipt)
{
    currentDeviceType = DeviceType::generic;
    setSession(QStringLiteral("Vendeur"), false, {QStringLiteral("MOB.Sale.Print")});
    ReceiptPrintService service(ReceiptPrintService::Parts::system()); // no printer: the receipt stays for the sheet
    state->setSaleParts({.queue = queue.get(), .receipts = &service});
    QSignalSpy finished(state, &SellProductsScreenState::saleReceiptFinished);
    const auto customer = [](const char* id, const char* firstname, const char* name) {
        CustomerModel c;
        c.customerid = QString::fromUtf8(id);
        c.firstname = QString::fromUtf8(firstname);
        c.name = QString::fromUtf8(name);
        return c;
    };
    // The reply is held until the test releases it, a window with no timing in it, so the customer
    // can be changed surely before the sale ends.
    backend->on("POST", kCreate).reply(200, createAnswer("SRV-7")).holdUntilReleased();
    fillCart();
    state->saleInProgress().chooseCustomer(customer("C-1", "Awa", "Mensah"));
    state->saleInProgress().setLoyaltyCardText(QStringLiteral("LC-AWA-0001"));
    bool done = false;
    [](QCoro::Task<> running, bool& ended) -> QCoro::Task<> {
        co_await std::move(running);
        ended = true;
    }(makeSale(state, QStringLiteral("04"), QString(), std::nullopt, QString()), done);
    ASSERT_TRUE(waitUntil([&] { return creates() == 1; }));

    state->saleInProgress().chooseCustomer(customer("C-2", "Kofi", "Agbeko"));
    state->saleInProgress().setLoyaltyCardText(QStringLiteral("LC-KOFI-002"));
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 30000));

    // The last create request still names the first customer, and so does the receipt, which is
    // built after the change. Reading the customer from the screen at that point would have
    // printed Kofi on Awa's receipt.
    EXPECT_EQ(createBody()["Customerid"], "C-1");
    EXPECT_EQ(createBody()["LoyaltyCardReference"], "LC-AWA-0001");
    ASSERT_TRUE(state->lastSale().receipt().has_value());
    EXPECT_EQ(state->lastSale().receipt()->customerName, QStringLiteral("Awa Mensah"));
}

// The customer sold to leaves with the sale, and their loyalty card with them: the next sale,
// and the change it may credit, never reach that card unless the customer is picked again. A
// customer picked while the sale was recorded is the next sale's, card and all.
TEST_F(SaleCompletionTest, TheCustomerSoldToLeavesWithTheirCardAndOnePickedMeanwhileStays)
{
    const QString kChange = kApi + "BeneficiaireTransaction/RenduMonnaie";
    // A customer with one loyalty card. The points are the card's balance the screen keeps beside
    // the reference, so the two must be dropped or kept together.
    const auto customer = [](const char* id, const char* card, double points) {
        CustomerModel c;
        c.customerid = QString::fromUtf8(id);
        c.firstname = QStringLiteral("Client");
        c.name = QString::fromUtf8(id);
        LoyaltyCardAssignment holding;
        holding.points = points;
        holding.loyaltycard.reference = QString::fromUtf8(card);
        c.loyaltyCardAssignment = {holding};
        return c;
    };
    // As the screen takes a customer picked in its search.
    const auto pick = [&](const CustomerModel& c) {
        state->saleInProgress().chooseCustomer(c);
    };
    const auto credits = [&] {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == kChange; }));
    };
    backend->on("POST", kChange).reply(200, R"({"isSuccess":true})");
    const SellScreenHooks hooks{};
    // The real cart panel over the same state, used to press Sell as the seller does. Its press,
    // made before the sale itself, is one of the moments at which an old customer could be carried
    // over.
    SellCartPanel panel(*state, carts.get(), hooks, owner.get());

    struct Case {
        const char* name;
        std::optional<CustomerModel> pickedMeanwhile; // while the first sale is recorded
        bool changeOffered;                           // "Valider" in the change dialog of the next sale
        std::optional<const char*> nextCustomer;
        std::optional<const char*> nextCard;
        int changeCredits;
    };
    // In the first two cases nobody is picked, so the next sale has no customer and no card, and
    // validating its change credits nothing. In the third, C-2 is picked while C-1's sale is
    // recorded: the next sale takes both C-2 and that card, and the change gives one credit.
    const Case cases[] = {
        {"an anonymous next sale", std::nullopt, false, std::nullopt, std::nullopt, 0},
        {"the change of an anonymous next sale", std::nullopt, true, std::nullopt, std::nullopt, 0},
        {"a customer picked during the sale", customer("C-2", "LC-KOFI-002", 40), true, "C-2", "LC-KOFI-002", 1},
    };
    // The card's balance, read just before its credit.
    backend->on("GET", kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-KOFI-002")
        .reply(200, R"([{"customerId":"C-2","loyaltyCardAssignment":[{"points":40,"balance":0,"loyaltycard":{"reference":"LC-KOFI-002"}}]}])");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pick(customer("C-1", "LC-AWA-0001", 120));
        backend->on("POST", kCreate).reply(200, createAnswer("SRV-1")).holdUntilReleased();
        fillCart();
        panel._sell();
        const int sent = creates();
        bool done = false;
        [](QCoro::Task<> running, bool& ended) -> QCoro::Task<> {
            co_await std::move(running);
            ended = true;
        }(makeSale(state, QStringLiteral("04"), QString(), std::nullopt, QString()), done);
        ASSERT_TRUE(waitUntil([&] { return creates() == sent + 1; }));
        EXPECT_EQ(createBody()["LoyaltyCardReference"], "LC-AWA-0001");
        if (c.pickedMeanwhile)
            pick(*c.pickedMeanwhile);
        backend->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return done; }));

        // Looked at as soon as the first sale has ended: Awa's card must be gone by itself, before
        // anything about the next sale could replace it.
        EXPECT_EQ(state->saleInProgress().customerLoyaltyCard(), c.nextCard ? std::optional<QString>(*c.nextCard) : std::nullopt);
        EXPECT_EQ(state->saleInProgress().customerLoyaltyPoints().has_value(), c.nextCard.has_value());

        // The next sale.
        const int creditsBefore = credits();
        backend->on("POST", kCreate).reply(200, createAnswer("SRV-2"));
        fillCart();
        panel._sell();
        if (c.changeOffered) {
            // The seller accepts to put 550 of change on the customer's card. This only notes the
            // wish; the credit is sent by the sale that follows, if there is a card to receive it.
            ChangeCreditDialog dialog(*state, 550, {});
            dialog.validate();
        }
        sell("04", QString());
        const Json body = createBody();
        // value() gives a null Json when the field is missing, so a field left out and one sent as
        // null both pass as "no customer".
        if (c.nextCustomer)
            EXPECT_EQ(body.value("Customerid", Json()), *c.nextCustomer);
        else
            EXPECT_TRUE(body.value("Customerid", Json()).is_null()) << body.dump();
        if (c.nextCard)
            EXPECT_EQ(body.value("LoyaltyCardReference", Json()), *c.nextCard);
        else
            EXPECT_TRUE(body.value("LoyaltyCardReference", Json()).is_null()) << body.dump();
        EXPECT_EQ(credits() - creditsBefore, c.changeCredits);
        // A customer picked for the next sale, or a change still pending, would otherwise be
        // carried into the next case of the loop.
        state->saleInProgress().forgetCustomer();
        state->saleInProgress().setPendingChangeCredit(std::nullopt);
    }
}

// ---- customer display ---------------------------------------------------------------------------

TEST_F(SaleCompletionTest, TheCustomerDisplayFollowsTheCartAndThanksTheCustomer)
{
    DisplayWire display;
    ASSERT_TRUE(display.ready());
    // The display service is shared by the program and is told to write to this test's port.
    QCoro::waitFor(CustomerDisplayService::instance().setPort(display.port()));
    PosCartNotifier& cart = carts->activeCart();

    cart.addProduct(line("P-1", "Riz 1kg", 1, 500));
    // Called by the test after each change of the cart, as nothing here follows it by itself. The
    // display shows the line that was just added or raised, not the whole cart: first the rice,
    // then the oil.
    state->customerDisplay().followCart(cart, state->saleInProgress().customer());
    EXPECT_TRUE(display.until("Q:1").contains("Riz 1kg"));
    cart.addProduct(line("P-2", "Huile 1L", 1, 900));
    state->customerDisplay().followCart(cart, state->saleInProgress().customer());
    EXPECT_TRUE(display.until("Q:1").contains("Huile 1L"));
    // Adds the line's own quantity to it, 1 + 1 = 2, so the frame must show Q:2 and go back to the
    // rice though the oil was added last.
    cart.addQuantity(0, cart.products()[0].quantity);
    state->customerDisplay().followCart(cart, state->saleInProgress().customer());
    const QByteArray second = display.until("Q:2");
    EXPECT_TRUE(second.contains("Riz 1kg")) << second.toStdString();
    cart.removeProduct(1);
    state->customerDisplay().followCart(cart, state->saleInProgress().customer());
    EXPECT_TRUE(display.until(nullptr).isEmpty()) << "a removal leaves the display as it is";

    CustomerModel customer;
    customer.firstname = QStringLiteral("Awa");
    customer.name = QStringLiteral("Mensah");
    state->saleInProgress().chooseCustomer(customer);
    cart.clearProducts();
    // With an empty cart the frame is a welcome, which greets the chosen customer by first name.
    // Once the customer is forgotten, the same frame has no name in it.
    state->customerDisplay().followCart(cart, state->saleInProgress().customer());
    EXPECT_TRUE(display.until("Bienvenue !").contains("Bonjour Awa"));
    state->saleInProgress().forgetCustomer();
    state->customerDisplay().followCart(cart, state->saleInProgress().customer());
    EXPECT_FALSE(display.until("Bienvenue !").contains("Bonjour"));

    fillCart();
    sell("03");
    EXPECT_FALSE(display.until("Merci !").contains("Bienvenue !"));
    EXPECT_TRUE(display.until(nullptr).isEmpty()) << "the welcome frame waits 3 s";
    // The clock is the test's own, so the welcome frame appears now and would not appear at all
    // without this step. Any welcome sent earlier would have been caught by the empty read above.
    clock.advance(SellProductsScreenState::welcomeDelay);
    EXPECT_TRUE(display.until("Bienvenue !").contains("Bienvenue !"));
}

// ---- status signature ---------------------------------------------------------------------------

TEST(SaleStatusSignature, FollowsTheLastPaymentThePaidFlagAndTheRemainder)
{
    // The signature sums up a sale as "last payment status|fully paid|remainder", so that two
    // readings of it can be compared as text. No sale at all has a word of its own, distinct from
    // a sale without payments.
    EXPECT_EQ(SellProductsScreenState::_saleStatusSignature(std::nullopt), "null");
    SaleHistoryModel sale;
    sale.remainingAmount = rec::Number(qint64(3000));
    // No payment yet: the first part is empty but its separator stays, so the parts keep their
    // places.
    EXPECT_EQ(SellProductsScreenState::_saleStatusSignature(sale), "|false|3000");
    TransactionModel first;
    first.transactionstatus = QStringLiteral("03");
    TransactionModel last;
    last.transactionstatus = QStringLiteral("01");
    sale.beneficiaryTransactions = {first, last};
    sale.isFullyPaid = true;
    sale.remainingAmount = rec::Number(qint64(0));
    // Of the two payments, 03 then 01, the last one counts.
    EXPECT_EQ(SellProductsScreenState::_saleStatusSignature(sale), "01|true|0");
}

TEST(CustomerDisplayName, IsFirstNameAndNameTrimmed)
{
    EXPECT_EQ(SellProductsScreenState::_buildCustomerDisplayName(std::nullopt), std::nullopt);
    CustomerModel customer;
    customer.firstname = QStringLiteral(" Awa ");
    customer.name = QStringLiteral("Mensah ");
    // Each part is trimmed before the two are joined, so " Awa " and "Mensah " give one space
    // between them and none at the ends.
    EXPECT_EQ(SellProductsScreenState::_buildCustomerDisplayName(customer), QStringLiteral("Awa Mensah"));
    customer.firstname.clear();
    customer.name = QStringLiteral("  ");
    // Names made of blanks give no name rather than an empty one, so a caller has one single case
    // to test for.
    EXPECT_EQ(SellProductsScreenState::_buildCustomerDisplayName(customer), std::nullopt);
}

// ---- change credited to a loyalty card --------------------------------------------------------

TEST_F(SaleCompletionTest, ChangeForALoyaltyCardIsCreditedOnceAfterTheSaleIsRecordedAndNeverForAFailedSale)
{
    const QString kChange = kApi + "BeneficiaireTransaction/RenduMonnaie";
    const auto credits = [&] {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == kChange; }));
    };
    backend->on("POST", kChange).reply(200, R"({"isSuccess":true})");
    // The card's balance, read just before a credit.
    backend->on("GET", kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-9")
        .reply(200, rec::dumpUtf8(Json::array({Json{{"customerId", "C-1"},
                                                    {"loyaltyCardAssignment", Json::array({Json{{"points", 0}, {"balance", 1000}, {"loyaltycard", {{"reference", "LC-9"}}}}})}}})));

    // A sale the backend refuses: the change stays with the seller, nothing is credited. (A
    // refusal the reader can take: a reply it cannot read is no answer, and its cart is then
    // not sold again before the sale is found.)
    backend->on("POST", kCreate)
        .reply(200, R"({"isSuccess":false,"message":"Refus","transactionDate":"2026-12-16T10:00:00","resteTransaction":0,"salesId":""})");
    fillCart();
    // Makes the sale go to the backend at once, where it can be refused; a plain cash sale would
    // go into the queue and succeed.
    state->saleInProgress().setSaleType(PosSaleType::multiPayment);
    state->saleInProgress().setPendingChangeCredit(SellProductsScreenState::PendingChangeCredit{"LC-9", 550.0});
    sell("03");
    EXPECT_FALSE(carts->activeCart().products().empty()) << "the sale was not recorded";
    // The credit waits for the sale to be recorded. Sending it first would put 550 on the card for
    // a sale that does not exist.
    EXPECT_EQ(credits(), 0);

    // A queued cash sale: the credit leaves once the sale is in the queue, and only once.
    state->saleInProgress().setSaleType(PosSaleType::normal);
    editSignedIn([&](ResultModel& record) { record.loyaltyPointValue = 100; });
    // The cart and the pending change are those of the refused sale: both were kept, so a second
    // attempt needs neither to be entered again.
    sell("03");
    ASSERT_EQ(rows().size(), 1u);
    ASSERT_EQ(credits(), 1);
    for (const RecordedRequest& request : backend->requests()) {
        if (request.address == kChange) {
            EXPECT_EQ(request.json(), Json::parse(R"({"customerCardReference":"LC-9","Amount":550.0})"));
        }
    }
    EXPECT_TRUE(told("Effectue avec succes", MessageKind::success));
    // Dropped once it has been credited, which is what keeps the next sale, made below with the
    // same kind of cart, from crediting the card again.
    EXPECT_FALSE(state->saleInProgress().pendingChangeCredit());
    fillCart();
    sell("03");
    EXPECT_EQ(credits(), 1) << "the next sale credits nothing";
}

TEST_F(SaleCompletionTest, TheCreditedChangeEarnsPointsByThePointValueAndAFailureSaysToHandItBack)
{
    const QString kChange = kApi + "BeneficiaireTransaction/RenduMonnaie";
    struct Case {
        const char* reply;
        std::optional<qint64> pointValue;
        bool credited;
        int points;
        const char* message;
    };
    // Points are whole units of the point value: 550 at 100 a point gives 5, the remaining 50
    // earning nothing. With no value set, or 0, the change is still credited and earns no points;
    // 0 must not be divided by. A refused credit earns none and adds to the backend's reason that
    // the cash is to be handed back.
    const Case cases[] = {
        {R"({"isSuccess":true,"message":"Carte créditée"})", 100, true, 5, "Carte créditée"},
        {R"({"isSuccess":true})", std::nullopt, true, 0, "Effectue avec succes"},
        {R"({"isSuccess":true})", 0, true, 0, "Effectue avec succes"},
        {R"({"isSuccess":false,"message":"Carte inconnue"})", 100, false, 0,
         "Carte inconnue\nLa monnaie n'a pas été créditée sur la carte : rendez-la en espèces."},
    };
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    // The card's balance, read just before each credit.
    backend->on("GET", kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-9")
        .reply(200, rec::dumpUtf8(Json::array({Json{{"customerId", "C-1"},
                                                    {"loyaltyCardAssignment", Json::array({Json{{"points", 0}, {"balance", 1000}, {"loyaltycard", {{"reference", "LC-9"}}}}})}}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend->on("POST", kChange).reply(200, c.reply);
        editSignedIn([&](ResultModel& record) { record.loyaltyPointValue = c.pointValue; });
        // Starts from a blank sale: the flag and the points left by the previous case would
        // otherwise decide this one's.
        state->saleInProgress() = SellSaleInProgress(); // nothing credited yet
        state->saleInProgress().setPendingChangeCredit(SellProductsScreenState::PendingChangeCredit{"LC-9", 550.0});
        messages.clear();
        QCoro::waitFor(state->_creditPendingChange());
        EXPECT_EQ(state->saleInProgress().changeCreditedToCard(), c.credited);
        EXPECT_EQ(state->saleInProgress().loyaltyPointsAdded(), c.points);
        EXPECT_TRUE(told(QString::fromUtf8(c.message), c.credited ? MessageKind::success : MessageKind::failure));
    }
}

// A credit whose reply is lost (the connection dropped, a server error, no answer in time) goes
// through the pipeline: the card's balance read just before it tells whether it landed; until it
// does, the cash is not handed back and no other credit goes to the card.
TEST_F(SaleCompletionTest, AChangeCreditWhoseReplyIsLostIsCheckedOnTheCardBeforeCashIsHandedBack)
{
    const QString kChange = kApi + "BeneficiaireTransaction/RenduMonnaie";
    const QString kCard = kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-9";
    // The card as the search returns it, with the balance to show. The credit is judged by
    // comparing this balance before and after, as the change request itself leaves nothing that
    // can be looked up.
    const auto holding = [](double balance) {
        const Json card{{"points", 0}, {"balance", balance}, {"loyaltycard", {{"reference", "LC-9"}}}};
        return rec::dumpUtf8(Json::array({Json{{"customerId", "C-1"}, {"firstname", "Awa"}, {"name", "Mensah"},
                                               {"loyaltyCardAssignment", Json::array({card})}}}));
    };
    const auto credits = [&] {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == kChange; }));
    };
    // The ways a reply can be lost. They must not be told apart by the outcome: in each one the
    // backend may or may not have credited the card.
    enum class Ending { closed, serverError, timeLimit };
    struct Case {
        const char* name;
        Ending ending;
        std::optional<double> balanceAfter; // none: the card cannot be read
        bool credited;
        const char* message; // how it starts
        // False in the cases that do not say otherwise, so an unchanged balance there means "not
        // yet" and not "no".
        bool pastSettleTime = false; // the look-up is made once a slow backend can no longer credit it
    };
    const char* const handBack = "Le crédit de la monnaie n'a pas été enregistré : vous pouvez recommencer.\n"
                                 "La monnaie n'a pas été créditée sur la carte : rendez-la en espèces.";
    const char* const unknown = "Le crédit de la monnaie est en cours de vérification jusqu'à";
    // A balance of 1 000 that becomes 1 550 shows that the 550 landed, however the reply was lost.
    // Still at 1 000, the credit may yet arrive, so the cash is held back; only once the settle
    // time has passed is it said not to be credited. A card that cannot be read proves nothing and
    // stays unknown.
    const Case cases[] = {
        {"credited, connection closed", Ending::closed, 1550, true, "Effectue avec succes"},
        {"credited, then a server error", Ending::serverError, 1550, true, "Effectue avec succes"},
        {"credited, time limit reached", Ending::timeLimit, 1550, true, "Effectue avec succes"},
        {"not credited yet", Ending::closed, 1000, false, unknown},
        {"not credited once the settle time has passed", Ending::closed, 1000, false, handBack, true},
        {"the card cannot be read", Ending::closed, std::nullopt, false, unknown},
    };
    const std::chrono::milliseconds savedLimit = HttpTransport::defaultTimeLimit;
    // The case that hangs lasts as long as this limit. It is a setting of the whole program, hence
    // the restore at the end of the test.
    HttpTransport::defaultTimeLimit = 1500ms;
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    const auto saidStarting = [&](const QString& text, MessageKind kind) {
        return std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.first.startsWith(text) && m.second == kind; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll(); // each case credits the same card
        // Zero seconds means that the settle time is over at once, so an unchanged balance is
        // conclusive. No value brings back the default.
        UnsettledWrites::instance().setSettleTime(c.pastSettleTime ? std::optional(std::chrono::seconds(0)) : std::nullopt);
        backend->on("GET", kCard).reply(200, holding(1000));
        const int before = credits();
        // The backend has the credit once it has read it: from then on the card shows what it did.
        const std::optional<double> after = c.balanceAfter;
        // The handler stays registered after this turn of the loop, so it copies what it needs
        // instead of referring to the case. It changes what the card shows at the moment the
        // credit is received: a read before it sees 1 000, a read after it the case's balance.
        backend->on("POST", kChange).answerWith([this, kCard, holding, after, ending = c.ending](const RecordedRequest&) {
            if (after)
                backend->on("GET", kCard).reply(200, holding(*after));
            else
                backend->on("GET", kCard).reply(500, "{}");
            switch (ending) {
            case Ending::closed: return Route().closeWithoutAnswer();
            case Ending::serverError: return Route().reply(500, R"({"message":"Internal error"})");
            case Ending::timeLimit: break;
            }
            return Route().hang();
        });
        state->saleInProgress() = SellSaleInProgress(); // nothing credited yet
        state->saleInProgress().setPendingChangeCredit(SellProductsScreenState::PendingChangeCredit{"LC-9", 550.0});
        messages.clear();
        QCoro::waitFor(state->_creditPendingChange());
        EXPECT_EQ(credits(), before + 1) << "the credit is never sent again";
        EXPECT_EQ(state->saleInProgress().changeCreditedToCard(), c.credited);
        EXPECT_TRUE(saidStarting(QString::fromUtf8(c.message), c.credited ? MessageKind::success : MessageKind::failure))
            << (messages.empty() ? std::string() : messages.back().first.toStdString());
        // The entry stays in the record exactly when the outcome is unknown; a credit known to
        // have landed, or known not to have, frees the card for the next one.
        EXPECT_EQ(UnsettledWrites::instance().on(QStringLiteral("changeCredit:LC-9")).has_value(), QByteArray(c.message) == QByteArray(unknown));
    }
    // While a credit to the card is unsettled, the next sale's change is not credited to it, and
    // nothing is sent.
    const int before = credits();
    state->saleInProgress().setPendingChangeCredit(SellProductsScreenState::PendingChangeCredit{"LC-9", 300.0});
    messages.clear();
    QCoro::waitFor(state->_creditPendingChange());
    // Two credits under way on one card could not be told apart by its balance, so the second is
    // not sent at all.
    EXPECT_EQ(credits(), before);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().first.startsWith(QStringLiteral("Le crédit de la monnaie est en cours de vérification")))
        << messages.back().first.toStdString();
    // Both settings outlive the test, one in the shared record and one in the transport.
    UnsettledWrites::instance().setSettleTime(std::nullopt);
    HttpTransport::defaultTimeLimit = savedLimit;
}


// ---- a new cart's sale through the record of unsettled writes -----------------------------------

namespace {

const QString kChangeCredit = kApi + "BeneficiaireTransaction/RenduMonnaie";

QString searchAddress(const char* reference)
{
    // A sale with a payment reference can be looked up directly by it, without being compared with
    // the lines of a report.
    return kApi + "BeneficiaireTransaction/SearchSaleByReference/" + QString::fromLatin1(reference);
}

} // namespace

// The backend holds the sale past the client's limit and records it later: the cart stays, is not
// sent again, and the background checker's look-up finds it: shown as done (the cart leaves, the
// balance of a multi-payment sale is asked for), with one sale on the backend.
TEST_F(SaleCompletionTest, ASaleRecordedAfterTheClientGaveUpIsFoundByTheCheckerAndShownOnceWithItsBalance)
{
    saleReplyTimeLimit = 400ms;
    // The backend records the sale 4 s after receiving it, and answers only then.
    constexpr qint64 kRecordedAfterMs = 4000;
    QElapsedTimer sinceCreate;
    // Starts the stopwatch when the request arrives. The report route below reads the same
    // stopwatch, so that the sale shows up there 4 s of real time later, whatever the test's
    // manual clock says.
    backend->on("POST", kCreate).answerWith([&](const RecordedRequest&) {
        sinceCreate.start();
        return Route().reply(200, createAnswer("SRV-L", 700)).after(std::chrono::milliseconds(kRecordedAfterMs));
    });
    Json sale = reportedSale("SRV-L", {{"P-1", 2}}, 1200);
    sale["remainingAmount"] = 700;
    backend->on("POST", kReport).answerWith([&](const RecordedRequest&) {
        const bool recorded = sinceCreate.isValid() && sinceCreate.elapsed() >= kRecordedAfterMs;
        return Route().reply(200, rec::dumpUtf8(Json{{"sales", recorded ? Json::array({sale}) : Json::array()}}));
    });
    std::optional<std::pair<double, QString>> balance;
    sellMultiPaymentPaying500(balance);
    ASSERT_EQ(creates(), 1);
    EXPECT_EQ(carts->activeCart().products().size(), 1u) << "the cart is not lost";
    // The identity stored with the entry has to be enough to finish the sale later: its type, to
    // know that a balance is due, and its lines, to recognise it in a report.
    const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(cartSaleTarget(carts->activeCart().products()));
    ASSERT_TRUE(write);
    EXPECT_EQ(write->kind, CartSaleWrite::kind);
    EXPECT_EQ(write->identity["saleType"], "multiPayment");
    EXPECT_EQ(write->identity["lines"].size(), 1u) << "identified by its lines, never a total alone";
    EXPECT_TRUE(state->_unsettledSaleOfActiveCart());

    // Sold again while unknown: looked up, nothing sent.
    messages.clear();
    // As when the seller has moved on to a plain sale. The balance asked for at the end must come
    // from the type stored with the entry.
    state->saleInProgress().setSaleType(PosSaleType::normal);
    sell("03");
    EXPECT_EQ(creates(), 1);
    EXPECT_TRUE(rows().empty()) << "not queued either";
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().first.contains("en cours de vérification jusqu'à")) << messages.back().first.toStdString();

    // Works on the shared record, the one the state uses when none is passed to it, so the state
    // learns what the checker finds. The look-ups have to be registered before it starts, or it
    // would have no way to look up a sale.
    UnsettledWriteChecker checker(UnsettledWrites::instance(), clock);
    registerUnsettledWriteLookUps(checker);
    checker.start();
    // The checker's waits are on the manual clock, so each poll moves it on by one second, while
    // the sale appears after 4 s of real time. The default answer is given in the same loop
    // because the question can come up at any of the look-ups.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1s);
        answerWithTheDefault();
        return UnsettledWrites::instance().all().empty();
    }, 20000));
    checker.stop();
    // The screen takes up the sale after the record has let it go, so its balance may come a
    // little later than the empty record.
    ASSERT_TRUE(waitUntil([&] { return balance.has_value(); }));
    EXPECT_EQ(balance->first, 700.0);
    EXPECT_EQ(balance->second, "SRV-L");
    EXPECT_TRUE(carts->activeCart().products().empty());
    ASSERT_TRUE(state->lastSale().transaction());
    EXPECT_EQ(state->lastSale().transaction()->salesId, "SRV-L");
    EXPECT_EQ(creates(), 1) << "one sale on the backend";
}

// After a restart (a new record over the same file), the mobile-money push left unknown is still
// there: its cart is not sent again, and once the backend shows it by its reference the restarted
// screen goes on as after an answer.
TEST_F(SaleCompletionTest, AnUnknownSaleOutlivesARestartAndIsShownWhenFound)
{
    saleReplyTimeLimit = 400ms;
    backend->on("POST", kCreate).hang();
    // The look-up by reference finds nothing yet, which leaves the push unknown instead of failed.
    backend->on("GET", searchAddress("MOMO-7")).reply(404, "");
    fillCart();
    DirectPaymentModel momo;
    momo.reference = QStringLiteral("MOMO-7");
    sell("01", "MobileMoney", momo, "MOMO-7");
    ASSERT_EQ(creates(), 1);
    // Computed while the cart still holds its lines, as it is made from them.
    const QString target = cartSaleTarget(carts->activeCart().products());

    // A second record on the same file stands for the restarted program: what it finds was stored
    // and not merely held in memory.
    UnsettledWrites reopened(OfflineSalesQueueRepository::instance().databasePath());
    const std::optional<UnsettledWrite> kept = reopened.on(target);
    ASSERT_TRUE(kept);
    // No request of this new run is on its way. An entry still marked as such would not be open to
    // a look-up.
    EXPECT_FALSE(kept->inFlight);
    EXPECT_EQ(kept->identity["paymentReference"], "MOMO-7");
    UnsettledWriteChecker checker(reopened, clock);
    registerUnsettledWriteLookUps(checker);
    // Declared after the record and the checker, so it is destroyed first and takes the restarted
    // state with it while both still exist.
    QWidget restartedOwner;
    auto* restarted = new SellProductsScreenState(&restartedOwner, appOwners(), clock);
    restarted->followCarts(carts.get());
    // Given the reopened record and its checker, the restarted screen does not share the first
    // screen's record in memory. It has to recognise the cart by its lines alone.
    restarted->setSaleParts({.queue = queue.get(), .record = &reopened, .checker = &checker});

    bool done = false;
    [](QCoro::Task<> running, bool& finished) -> QCoro::Task<> {
        co_await std::move(running);
        finished = true;
    }(makeSale(restarted, QStringLiteral("01"), QStringLiteral("MobileMoney"), momo, QStringLiteral("MOMO-7")), done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(creates(), 1) << "not sent again after the restart";
    EXPECT_EQ(carts->activeCart().products().size(), 1u);

    // The backend now knows the reference. One look-up settles the entry and the restarted screen
    // follows up: the sale becomes the pending one and its payment is awaited.
    backend->on("GET", searchAddress("MOMO-7")).reply(200, createAnswer("SRV-M"));
    EXPECT_EQ(QCoro::waitFor(checker.checkNow(kept->id)).outcome, WriteOutcome::done);
    QCoreApplication::processEvents();
    EXPECT_EQ(restarted->lastSale().pendingSaleId(), QStringLiteral("SRV-M"));
    EXPECT_TRUE(restarted->paymentProgress().awaitingPayment()) << "the push waits for its payment as after an answer";
    EXPECT_TRUE(carts->activeCart().products().empty());
    EXPECT_TRUE(reopened.all().empty());
    EXPECT_EQ(creates(), 1);
}

// What the backend stands behind, or a request that never left, settles the sale at once: nothing
// is held in the record, the cart stays and can be sold again.
TEST_F(SaleCompletionTest, ARefusalOrARequestThatNeverLeftSettlesTheSaleAsNotRecorded)
{
    const struct {
        const char* name;
        // Run at the start of each case, not when the table is built, so that each case meets its
        // own backend.
        std::function<void()> backendAnswer;
        QString told;
    } cases[] = {
        {"refused with a reason", [&] { backend->on("POST", kCreate).reply(400, R"({"message":"Stock insuffisant"})"); },
         QStringLiteral("Stock insuffisant")},
        {"refused by its answer",
         [&] {
             backend->on("POST", kCreate)
                 .reply(200, R"({"isSuccess":false,"message":"Solde de la carte insuffisant","salesId":"","status":"04",
                                 "transactionDate":"2026-12-15T01:00:00.000","resteTransaction":0})");
         },
         QStringLiteral("Solde de la carte insuffisant")},
        {"connection refused", [&] { backend->refuse(QStringLiteral("tg.merchant-backend.test")); },
         QStringLiteral("Le serveur est injoignable : la vente n'a pas été envoyée. Vous pouvez réessayer.")},
    };
    // The connection-refused case changes where the app looks for the backend. The settings are
    // put back before each case and at the end, so that later requests find it again.
    const AppSettings reachable = AppSettings::current();
    // Filled once for all the cases: each of them must leave the cart as it was, ready for the
    // next attempt.
    fillCart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings::setCurrent(reachable);
        c.backendAnswer();
        messages.clear();
        sell("04", QString());
        // Nothing may be held here: an entry would turn the next case's sale into a look-up and
        // its expected message would not come.
        EXPECT_TRUE(UnsettledWrites::instance().all().empty()) << "known not recorded";
        EXPECT_EQ(carts->activeCart().products().size(), 1u);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), std::make_pair(c.told, MessageKind::failure));
    }
    AppSettings::setCurrent(reachable);
}

// Does not shorten the reply limit itself: a caller sets saleReplyTimeLimit first, or the sale
// waits for the normal limit. The cart is emptied before it is filled because the test on late
// credits calls this in a loop, and an unknown sale leaves its cart full.
std::vector<UnsettledWrite> SaleCompletionTest::sellWithChangeWhoseReplyIsLost()
{
    backend->on("POST", kCreate).hang();
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array()}}));
    carts->activeCart().clearProducts();
    fillCart();
    state->saleInProgress().setPendingChangeCredit(SellProductsScreenState::PendingChangeCredit{QStringLiteral("LC-9"), 500});
    sell("04", QString());
    return UnsettledWrites::instance().all();
}

// The change of a sale found only by the checker (the screen closed, or a restart) is credited to
// the card once, through the record, and the merchant is told what became of it.
TEST_F(SaleCompletionTest, TheChangeOfASaleFoundLaterIsCreditedOnceAndTold)
{
    saleReplyTimeLimit = 400ms;
    const struct {
        const char* name;
        // Sets up the route of the credit for this case; the route is returned by reference, so
        // the change is made on the registered one.
        std::function<void(Route&)> answer;
        MessageKind kind;
        const char* told;
    } cases[] = {
        {"credited", [](Route& r) { r.reply(200, R"({"isSuccess":true,"message":"ok"})"); }, MessageKind::success, "a été créditée sur la carte LC-9"},
        {"refused", [](Route& r) { r.reply(200, R"({"isSuccess":false,"message":"Carte bloquée"})"); }, MessageKind::failure, "n'a pas été créditée sur la carte LC-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll();
        c.answer(backend->on("POST", kChangeCredit));
        const std::vector<UnsettledWrite> unsettled = sellWithChangeWhoseReplyIsLost();
        ASSERT_EQ(unsettled.size(), 1u);
        // The change is stored with the sale it belongs to and taken off the screen. It can then
        // be credited whenever the sale is found, even if that screen is gone, and cannot be given
        // to the next customer.
        EXPECT_EQ(unsettled.front().identity["changeCredit"]["amount"], 500);
        EXPECT_FALSE(state->saleInProgress().pendingChangeCredit()) << "the change stays with the sale, not with the next one";

        backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({reportedSale("SRV-C", {{"P-1", 2}}, 1200)})}}));
        UnsettledWriteChecker checker(UnsettledWrites::instance(), clock);
        registerUnsettledWriteLookUps(checker);
        // Made by the registration above as a child of the checker, hence the search among its
        // children. It credits the change of a sale found without a screen, and its signal must be
        // connected before the look-up below.
        auto* late = checker.findChild<LateChangeCredit*>();
        ASSERT_NE(late, nullptr);
        std::vector<std::pair<QString, MessageKind>> told;
        QObject::connect(late, &LateChangeCredit::told, late, [&](const QString& text, MessageKind kind) { told.push_back({text, kind}); });
        const size_t creditsBefore = std::count_if(backend->requests().begin(), backend->requests().end(),
                                                   [](const RecordedRequest& r) { return r.address == kChangeCredit; });
        // The outcome is that of the sale. The credit goes on after it, so its result is waited
        // for separately.
        EXPECT_EQ(foundByTheCheckerAndTheMerchant(checker, unsettled.front().id), WriteOutcome::done);
        ASSERT_TRUE(waitUntil([&] { return !told.empty(); }, 10000));
        EXPECT_TRUE(told.front().first.contains(QString::fromUtf8(c.told))) << told.front().first.toStdString();
        EXPECT_EQ(told.front().second, c.kind);
        const size_t credits = std::count_if(backend->requests().begin(), backend->requests().end(),
                                             [](const RecordedRequest& r) { return r.address == kChangeCredit; });
        EXPECT_EQ(credits, creditsBefore + 1);
        EXPECT_TRUE(UnsettledWrites::instance().all().empty()) << "the credit settled too";
        // The credit is the checker's work from end to end. A screen that also took it for its own
        // would show the current customer a credit meant for an earlier one.
        EXPECT_FALSE(state->saleInProgress().changeCreditedToCard()) << "the screen credited nothing itself";
    }
}

// The card is read before the sale found later leaves the record, and its credit is entered in the
// same step: a program stopped while the card is read or the credit is on its way leaves the
// credit to be checked, never forgotten.
TEST_F(SaleCompletionTest, ASaleFoundLaterLeavesTheRecordOnlyWithItsChangeCreditEntered)
{
    saleReplyTimeLimit = 400ms;
    const std::vector<UnsettledWrite> unsettled = sellWithChangeWhoseReplyIsLost();
    ASSERT_EQ(unsettled.size(), 1u);

    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({reportedSale("SRV-C", {{"P-1", 2}}, 1200)})}}));
    const Json card{{"points", 0}, {"balance", 2000}, {"loyaltycard", {{"reference", "LC-9"}}}};
    backend->on("GET", kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-9")
        .reply(200, rec::dumpUtf8(Json::array({Json{{"customerId", "C-1"}, {"loyaltyCardAssignment", Json::array({card})}}})));
    // Holding the reply freezes the moment after the sale has been found and before its credit is
    // answered, the moment at which a stopped program could lose the change.
    backend->on("POST", kChangeCredit).reply(200, R"({"isSuccess":true,"message":"ok"})").holdUntilReleased();
    UnsettledWriteChecker checker(UnsettledWrites::instance(), clock);
    registerUnsettledWriteLookUps(checker);
    EXPECT_EQ(foundByTheCheckerAndTheMerchant(checker, unsettled.front().id), WriteOutcome::done);
    // One entry and not two or none: the sale has left and the credit has come in its place. The
    // balance of 2 000 is stored with it, so that a later look-up can compare: 2 500 on the card
    // would mean that the 500 landed.
    const std::vector<UnsettledWrite> after = UnsettledWrites::instance().all();
    ASSERT_EQ(after.size(), 1u) << "the credit takes the sale's place at once";
    EXPECT_EQ(after.front().kind, QLatin1String(ChangeCreditWrite::kind));
    EXPECT_EQ(after.front().identity.value("balanceBefore", Json()), 2000) << "its look-up can tell whether it landed";
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(backend->requests().begin(), backend->requests().end(),
                           [](const RecordedRequest& r) { return r.address == kChangeCredit; });
    }));
    backend->releaseHeld();
    // Once the reply is let through, the credit settles and the record is empty.
    EXPECT_TRUE(waitUntil([] { return UnsettledWrites::instance().all().empty(); }));
}

// A multi-payment sale left unknown is found while no selling screen is open (the program was
// restarted): the next selling screen asks for its balance and prints its receipt once; the one
// after it shows nothing.
TEST_F(SaleCompletionTest, AMultiPaymentSaleFoundAcrossARestartAsksForItsBalanceAndPrintsOnce)
{
    saleReplyTimeLimit = 400ms;
    backend->on("POST", kCreate).hang();
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array()}}));
    std::optional<std::pair<double, QString>> balance;
    sellMultiPaymentPaying500(balance);
    ASSERT_EQ(creates(), 1);
    ASSERT_FALSE(balance);
    // The file of the shared record, where the first run left the sale.
    const QString file = OfflineSalesQueueRepository::instance().databasePath();

    // The program restarts; the first look-up finds the sale before the selling screen opens.
    Json recorded = reportedSale("SRV-R", {{"P-1", 2}}, 1200);
    recorded["totalPaid"] = 500;
    recorded["remainingAmount"] = 700;
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({recorded})}}));
    owner.reset(); // the screen of the earlier run is gone
    auto reopened = std::make_unique<UnsettledWrites>(file);
    UnsettledWriteChecker checker(*reopened, clock);
    registerUnsettledWriteLookUps(checker);
    ASSERT_EQ(reopened->all().size(), 1u);
    // Found with no selling screen to show it. The follow-up has to be kept in the file until a
    // screen asks for it.
    EXPECT_EQ(foundByTheCheckerAndTheMerchant(checker, reopened->all().front().id), WriteOutcome::done);

    int balancesAsked = 0;
    const auto openSellingScreen = [&](QWidget& page, UnsettledWrites& record) {
        auto* restarted = new SellProductsScreenState(&page, appOwners(), clock);
        restarted->followCarts(carts.get());
        restarted->setSaleParts({.queue = queue.get(), .record = &record, .checker = &checker});
        restarted->setMultiPaymentMethod([&](double remaining, QString id) {
            ++balancesAsked;
            balance = {remaining, id};
        });
        // Called after the balance callback is set: the kept follow-ups are shown from here, and
        // one that asks for a balance needs somewhere to ask.
        restarted->saleFollowUps().showKept(); // as the screen does once it is shown
        return restarted;
    };
    QWidget page;
    SellProductsScreenState* restarted = openSellingScreen(page, *reopened);
    QSignalSpy receipts(restarted, &SellProductsScreenState::saleReceiptFinished);
    // Two results of the same sale are awaited, its balance and its receipt.
    ASSERT_TRUE(waitUntil([&] { return balance.has_value() && receipts.size() == 1; }));
    EXPECT_EQ(balance->first, 700.0);
    EXPECT_EQ(balance->second, "SRV-R");
    EXPECT_TRUE(carts->activeCart().products().empty()) << "the cart sold leaves";

    // Once more: nothing is left to show.
    reopened.reset();
    UnsettledWrites again(file);
    QWidget nextPage;
    SellProductsScreenState* third = openSellingScreen(nextPage, again);
    QSignalSpy moreReceipts(third, &SellProductsScreenState::saleReceiptFinished);
    // Nothing is expected to happen, so there is no condition to wait for: the pause gives a
    // repeated follow-up the time to show itself before the counts are read.
    QTest::qWait(100);
    QCoreApplication::processEvents();
    // Still one balance and one receipt over both screens: a follow-up is used up by the first
    // screen that shows it, also in the file.
    EXPECT_EQ(balancesAsked, 1);
    EXPECT_EQ(receipts.size(), 1);
    EXPECT_EQ(moreReceipts.size(), 0);
    EXPECT_EQ(creates(), 1);
}

// A cart saved aside while its sale is being checked stays among the saved carts, marked; once the
// sale is found recorded it leaves them, and nothing can sell it a second time. A sale known not
// recorded leaves its saved cart an ordinary one.
TEST_F(SaleCompletionTest, ACartSavedAsideWhileItsSaleIsCheckedLeavesOnceTheSaleIsFound)
{
    saleReplyTimeLimit = 400ms;
    backend->on("POST", kCreate).hang();
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array()}}));
    // Sells, then saves the cart aside and empties the active one, in the order of the screen. The
    // entry is read before the cart is emptied, since it is found through the cart's lines.
    const auto sellThenSaveAside = [&](const char* name) {
        fillCart();
        sell("04", QString());
        const std::optional<UnsettledWrite> checking = UnsettledWrites::instance().on(cartSaleTarget(carts->activeCart().products()));
        // As the save dialog does.
        const QString saved = carts->saveActiveCartAsProforma(QString::fromLatin1(name));
        // Ties the saved cart to the sale being looked up. Without the mark it would be an
        // ordinary saved cart, and loading it would offer the same goods for sale again.
        state->markSavedCartOfUnsettledSale(saved);
        carts->clearActiveCart();
        return std::make_pair(saved, checking);
    };
    const auto first = sellThenSaveAside("Table 2");
    const QString saved = first.first;
    const std::optional<UnsettledWrite> checking = first.second;
    ASSERT_TRUE(checking);
    ASSERT_NE(carts->savedCart(saved), nullptr);
    EXPECT_EQ(carts->savedCart(saved)->unsettledSale(), checking->id) << "marked while its sale is checked";
    // The mark is also in the form in which the carts are stored, so a restart does not turn the
    // cart back into one that can be sold.
    EXPECT_EQ(carts->toStoredMap()["savedCarts"][rec::toStd(saved)]["unsettledSale"], checking->id) << "also after a restart";

    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array({reportedSale("SRV-S", {{"P-1", 2}}, 1200)})}}));
    UnsettledWriteChecker checker(UnsettledWrites::instance(), clock);
    registerUnsettledWriteLookUps(checker);
    EXPECT_EQ(foundByTheCheckerAndTheMerchant(checker, checking->id), WriteOutcome::done);
    // The removal follows the settled entry through the mark, though this cart is no longer the
    // active one.
    ASSERT_TRUE(waitUntil([&] { return carts->savedCart(saved) == nullptr; })) << "the sold cart stays to be sold again";
    EXPECT_TRUE(carts->savedCarts().empty());
    EXPECT_EQ(creates(), 1);

    // Known not recorded: the saved cart is an ordinary saved cart again, and can be sold.
    UnsettledWrites::instance().removeAll();
    backend->on("POST", kReport).reply(200, rec::dumpUtf8(Json{{"sales", Json::array()}}));
    const auto second = sellThenSaveAside("Table 3");
    const QString kept = second.first;
    const std::optional<UnsettledWrite> notRecorded = second.second;
    ASSERT_TRUE(notRecorded);
    // The opposite decision: the sale was not made. The saved cart has to stay and lose its mark,
    // or its goods could not be sold at all.
    UnsettledWrites::instance().decide(notRecorded->id, WriteOutcome::notDone);
    QCoreApplication::processEvents();
    ASSERT_NE(carts->savedCart(kept), nullptr);
    EXPECT_FALSE(carts->savedCart(kept)->unsettledSale());
}

// What the backend records is held against the total shown (1 200): another total is told at
// once, never as a success, with the remainder the seller did not leave on purpose offered once.
TEST_F(SaleCompletionTest, ARecordedTotalOtherThanTheOneShownIsToldAndItsRemainderOfferedOnce)
{
    const auto money = [](double amount) { return NumFormat::money(amount); };
    const struct {
        const char* name;
        PosSaleType type;
        std::optional<double> given;
        double recorded;
        double remaining;
        QString told; // empty: the success of the sale
        std::optional<double> offered;
    } cases[] = {
        {"a card sale recorded higher", PosSaleType::normal, std::nullopt, 1500, 300,
         QStringLiteral("La vente a été enregistrée à %1 au lieu de %2 : il reste %3 à payer.").arg(money(1500), money(1200), money(300)), 300},
        {"a card sale recorded lower", PosSaleType::normal, std::nullopt, 1100, 0,
         QStringLiteral("La vente a été enregistrée à %1 au lieu de %2.").arg(money(1100), money(1200)), std::nullopt},
        {"a card sale recorded as shown", PosSaleType::normal, std::nullopt, 1200, 0, QString(), std::nullopt},
        {"a first payment of several", PosSaleType::multiPayment, 500.0, 1500, 1000,
         QStringLiteral("La vente a été enregistrée à %1 au lieu de %2 : il reste %3 à payer.").arg(money(1500), money(1200), money(1000)), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A list and not a single value, so that a balance offered twice is seen.
        std::vector<std::pair<double, QString>> offered;
        state->setMultiPaymentMethod([&offered](double remaining, QString id) { offered.emplace_back(remaining, id); });
        Json answer = Json::parse(createAnswer(QStringLiteral("SRV-T"), c.remaining).toStdString());
        // Replaces the fixed total of the helper by this case's. The remainder was already set in
        // both its places when the answer was built.
        answer["saleHistoryDetail"]["totalAmount"] = c.recorded;
        answer["saleHistoryDetail"]["isFullyPaid"] = c.remaining == 0;
        backend->on("POST", kCreate).reply(200, rec::dumpUtf8(answer));
        messages.clear();
        fillCart();
        state->saleInProgress().setSaleType(c.type);
        state->saleInProgress().setAmountGiven(c.given);
        sell(c.type == PosSaleType::multiPayment ? QStringLiteral("03") : QStringLiteral("04"), QString());
        // An empty text marks the case in which the totals agree, the one where the success
        // message may be told. In the others it must be absent: a success beside the warning would
        // hide the difference.
        if (c.told.isEmpty()) {
            EXPECT_TRUE(told(QStringLiteral("Vente effectuee"), MessageKind::success));
        } else {
            EXPECT_TRUE(told(c.told, MessageKind::failure)) << (messages.empty() ? std::string() : messages.back().first.toStdString());
            EXPECT_FALSE(told(QStringLiteral("Vente effectuee"), MessageKind::success));
        }
        ASSERT_EQ(offered.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(offered.front(), std::make_pair(*c.offered, QStringLiteral("SRV-T")));
        }
        // Makes sure that the next case begins with a cart of its own, whatever this one left in
        // it.
        carts->activeCart().clearProducts();
    }
}
