/*
 * Drives the cash register screens against a simulated backend and checks what the merchant sees
 * and what is sent. Each test sets the backend's replies, builds the application root, then
 * presses buttons and types as the merchant would, while the event loop runs inside the waits. The
 * band, the Sell tab and the finance operation page read one session from the root's registry, so
 * a change made on one is checked on the others. The current-session reply must be set before the
 * history is opened, because building the root already loads the session. Later tests cover
 * replies that are lost, late or refused, and a final one saves screenshots.
 */
#include "app/presentation/screens/register/cash_register_banner.h"

#include "app/data/local_storage.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/finance_operation_screen.h"
#include "app/presentation/screens/register/cash_count_sheet.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "support/register_owner.h"
#include "support/app_root.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/file_faults.h"
#include "support/recorded_requests.h"
#include "support/sale_history_samples.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"
#include "support/signed_in_edit.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace SaleSamples;
using namespace std::chrono_literals;

namespace {

// countTo() compares whole addresses with these by equality. If the base differed from the one the
// application calls, the counts would stay at zero and the checks that expect no request would
// prove nothing.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");
const QString kOpenSession = kApi + QStringLiteral("CashRegisterSession/OpenSession");
const QString kCloseSession = kApi + QStringLiteral("CashRegisterSession/CloseSession");
const QString kAddTransaction = kApi + QStringLiteral("CashRegisterSession/AddTransaction");
// A refusal the backend stands behind, and its words as the merchant reads them.
const QByteArray kRefusal = R"({"message":"Caisse indisponible"})";
// Must stay the same text as the message in kRefusal: the tests compare the snack bar with it
// after a 400.
const QString kRefused = QStringLiteral("Caisse indisponible");
// The hour every test runs at. It is the same day as the sample sessions, which open at 08:00 and
// 09:00, and later than both, so no sample session lies in the future.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));

// Builds a current-session reply in which the status alone varies. The id CS-1 matters elsewhere:
// movements waiting for an answer are recorded under "register:CS-1", and tests look them up by
// that key.
QByteArray sessionReply(const char* status)
{
    // The raw string stops just inside the opening quote of the status, and the last piece closes
    // the quote and the object. The status goes in unescaped, so it must hold no quote or
    // backslash.
    return QByteArray(R"({"id":"CS-1","deviceId":"DEV-9","openingAmount":21500,"openingDate":"2026-12-16T08:00:00","status":")")
         + status + "\"}";
}

// The argument is raw JSON members without a leading comma. An empty string gives a merchant with
// no device, which the opening must refuse. The two names come back joined, last name first, as
// the "createdBy" of an opening.
ResultModel signedIn(const QString& fields = QStringLiteral(R"("deviceId":"DEV-9")"))
{
    QString text = QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-band","beneficiaryId":"B-7","firstName":"Awa","lastName":"Koffi")");
    // The comma is added just when members follow it; a trailing comma before the brace would not
    // be valid JSON.
    if (!fields.isEmpty())
        text += QStringLiteral(",") + fields;
    return ResultModel::fromJson(text + QStringLiteral("}"));
}

// Looks by object name at every depth under the parent. The result is null when the name is not
// found or the widget is not a T, so a wrong type shows up the same way as a wrong name.
template <typename T>
T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

} // namespace

// Holds one application root per test and the helpers that act on it. Helpers that reach through
// root or main are valid once openHistory() has run and until TearDown() resets the root.
class CashRegisterBandTest : public BackendTest {
protected:
    // Runs once, before the first test of the suite, so code that resolves LOCALAPPDATA during the
    // tests is led to a temporary folder instead of the user's own.
    static void SetUpTestSuite()
    {
        // Static so that the folder outlives this function: QTemporaryDir deletes its directory
        // when it is destroyed, while the variable goes on naming it.
        static QTemporaryDir folder;
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
    }
    void SetUp() override
    {
        // Comes first because the routes below are set on the base fixture's backend. No
        // current-session route is set here: each test chooses whether the register starts open or
        // closed.
        BackendTest::SetUp();
        setNowSource([] { return kNow; });
        // One signed-in record serves the whole process, and two tests change it: one adds a
        // storage location, another drops the device. Replacing it here gives each test the
        // default merchant again.
        SignedInSession::instance().replace(signedIn());
        // An empty settings list and an empty sales report let the screens load; no test here
        // checks their content.
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("POST", QString::fromLatin1(kReportAddress)).reply(200, report(rec::Json::array()));
        // What a deposit or a withdrawal is told from afterwards: the operations listed before it.
        backend->on("GET", kApi + QStringLiteral("BeneficiaryFinance/GetFinances")).reply(200, "[]");
    }
    void TearDown() override
    {
        // The widgets go first, while the clock source and the base fixture's backend are still in
        // place, since a screen being destroyed may still hold work that uses them.
        root.reset();
        // An empty function removes this test's clock, so kNow does not leak into tests of other
        // suites.
        setNowSource({});
        BackendTest::TearDown();
    }

    // Builds the root, makes the main screen its single route, then chooses the history tab and
    // waits for its band. It does not wait for the session to answer, which lets a test look at
    // the band before that. Its checks are not fatal, so a failed one still returns and the
    // pointer may be null.
    SaleHistoryScreen* openHistory()
    {
        // The new root is built before the assignment destroys an older one. The screenshots test
        // relies on this to start again for each language and theme; pointers into the older tree
        // are then dead.
        root = makeAppRoot(network);
        main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        auto* history = qobject_cast<SaleHistoryScreen*>(showTab(TabScreen::saleHistory));
        EXPECT_NE(history, nullptr);
        EXPECT_TRUE(waitUntil([&] { return history && history->sessionBanner(); }));
        return history;
    }
    // The history screen once the first session load has answered.
    SaleHistoryScreen* loadedHistory()
    {
        SaleHistoryScreen* history = openHistory();
        // Both halves are needed. Before the first request goes out nothing is loading yet, so
        // isLoading() alone could be false too early; the count alone turns true while the reply
        // is still on its way.
        EXPECT_TRUE(waitUntil([&] { return countTo(kCurrentSession) >= 1 && !sessions().isLoading(); }))
            << "the root's load, which answers for the screen's";
        return history;
    }
    // Counts requests since the start of the test, whatever their method, and counts one as soon
    // as it is recorded, even if its reply is held or lost. Setting a route again does not reset
    // it, so tests compare with a count taken earlier.
    int countTo(const QString& address) const
    {
        int count = 0;
        for (const RecordedRequest& request : backend->requests())
            count += request.address == address ? 1 : 0;
        return count;
    }
    // Gives an empty string both when no message is shown and when the current one is not a snack
    // bar. A message stays current until it is replaced or removed, so tests remove the old one
    // where it could pass for the new.
    QString shownMessage()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    // Waits for a sheet of this type anywhere under the root and returns the first one found. An
    // earlier sheet of the same type must therefore be gone before the next is opened. Gives null,
    // with a failed check, when none appears in time.
    template <typename Sheet>
    Sheet* openedSheet()
    {
        Sheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = root->findChild<Sheet*>()) != nullptr; }));
        // Finding the sheet proves that it exists, not that it has been laid out and shown; this
        // lets queued events run before the test types into it.
        QTest::qWait(30);
        return sheet;
    }
    // click() acts on the button directly, so it reaches one that a sheet covers, and does nothing
    // on a disabled one. The fatal check leaves this helper alone: the calling test goes on after
    // it.
    void press(QWidget* parent, const QString& name)
    {
        auto* button = child<QAbstractButton>(parent, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    // Sends real key presses, so the field's own key handling and its reactions to each character
    // run, which setText() would bypass. With an empty text the field is just cleared.
    void type(QLineEdit* line, const QString& text)
    {
        line->clear();
        QTest::keyClicks(line, text);
    }
    // Asks the registry at each call instead of keeping a reference, so it follows the root when
    // openHistory() builds another.
    CashRegisterSessionProvider& sessions() { return root->registry().get<CashRegisterSessionProvider>(); }
    // Selects the tab that holds this screen and returns the current one. If no tab holds it the
    // selection does not move and another screen comes back, which is why callers cast the result
    // and check it.
    QWidget* showTab(TabScreen screen)
    {
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == screen)
                main->selectTab(i);
        return main->currentTab();
    }
    // False when the widget does not exist as well as when it is hidden. Qt counts a widget as
    // visible when its ancestors are too, so something on a tab that is not selected reads as not
    // visible.
    bool visible(const QString& name) const
    {
        auto* widget = root->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

    // Declared before root, so it is destroyed after it: the application is built on this network
    // and must not outlive it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    // Not owned here: it points into root's tree and is dead once the root is reset or replaced.
    MainScreen* main = nullptr;
};

// Goes through the replies a load can get and checks that the state, the words and the buttons
// agree, then that the automatic flag overrides all of them without losing the session.
TEST_F(CashRegisterBandTest, TheBandFollowsTheAutomaticFlagAndTheSession)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        CashRegisterBanner::State expected;
    };
    // In this table a 200 whose status is exactly "Open" is what opens the band. The lower-case
    // "open" is there to show that the comparison respects case, and the 404 with an empty body is
    // how the backend says there is no session.
    const Case cases[] = {
        {"open", 200, sessionReply("Open"), CashRegisterBanner::State::open},
        {"closed status", 200, sessionReply("Closed"), CashRegisterBanner::State::closed},
        {"lower-case status", 200, sessionReply("open"), CashRegisterBanner::State::closed},
        {"none", 404, "", CashRegisterBanner::State::closed},
    };
    // Orange until the first load answers, then as the session stands.
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open")).after(400ms);
    // openHistory() and not loadedHistory(): the next check needs the band before the reply, which
    // is held back 400 ms.
    SaleHistoryScreen* history = openHistory();
    CashRegisterBanner* band = history->sessionBanner();
    EXPECT_EQ(band->state(), CashRegisterBanner::State::closed);
    ASSERT_TRUE(waitUntil([&] { return band->state() == CashRegisterBanner::State::open; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting a route again replaces its reply for the requests that follow.
        backend->on("GET", kCurrentSession).reply(c.status, c.body);
        // Runs the event loop until the load has ended. The band has followed by then, so the
        // checks below need no wait of their own.
        QCoro::waitFor(sessions().loadSession());
        EXPECT_EQ(band->state(), c.expected);
        EXPECT_TRUE(band->isVisible());
        const bool open = c.expected == CashRegisterBanner::State::open;
        EXPECT_EQ(child<QLabel>(band, "cashRegisterBannerText")->text(),
                  open ? QStringLiteral("Session de caisse ouverte") : QStringLiteral("Session de caisse fermée"));
        // The three actions of an open session and the opening button exclude each other. Checking
        // both groups in each case catches a button left over from the case before.
        for (const char* name : {"cashRegisterDeposit", "cashRegisterWithdrawal", "cashRegisterClose"})
            EXPECT_EQ(child<QPushButton>(band, name)->isVisible(), open) << name;
        EXPECT_EQ(child<QPushButton>(band, "cashRegisterOpen")->isVisible(), !open);
        EXPECT_EQ(child<QPushButton>(band, "cashRegisterOpen")->text(), QStringLiteral("Ouvrir la session"));
    }

    // The automatic flag hides the band at once, and brings it back.
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    // The last case left the register closed. An open session is loaded first so that the band,
    // once shown again, must come back to open and not to the state it starts in.
    QCoro::waitFor(sessions().loadSession());
    auto& automatic = root->registry().get<AutomaticCashRegisterProvider>();
    automatic.initialize(true);
    EXPECT_EQ(band->state(), CashRegisterBanner::State::hidden);
    EXPECT_FALSE(band->isVisible());
    // Qt gives a height of -1 for a widget with no size to suggest and 0 for an empty one, so the
    // check is "not above zero" and accepts both.
    EXPECT_FALSE(history->bannerSlot()->sizeHint().height() > 0) << "the band takes no room";
    // No load comes between hiding and showing: the flag covers the session's state and does not
    // erase it.
    automatic.initialize(false);
    EXPECT_EQ(band->state(), CashRegisterBanner::State::open);
    EXPECT_TRUE(band->isVisible());
}

// A check that gets no answer never turns a known session into none: the band keeps the last
// known state and says it could not be checked; unknown, it offers a check, never an opening.
TEST_F(CashRegisterBandTest, ACheckWithoutAnAnswerKeepsTheLastKnownStateAndSaysSo)
{
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    SaleHistoryScreen* history = loadedHistory();
    HttpTransport::defaultTimeLimit = 400ms; // a silent backend is given up on after this
    CashRegisterBanner* band = history->sessionBanner();
    ASSERT_EQ(band->state(), CashRegisterBanner::State::open);
    auto* text = child<QLabel>(band, "cashRegisterBannerText");

    // Two ways to learn nothing: no reply before the time limit, and a 500 whose body is not even
    // JSON. Neither says whether a session exists, unlike a 404, which says there is none.
    const struct {
        const char* name;
        std::function<void(Route&)> fail;
    } failures[] = {
        {"silent", [](Route& route) { route.hang(); }},
        {"an error 500", [](Route& route) { route.reply(500, "<html>Internal error</html>", "text/html"); }},
    };
    // The second round starts from a band already unchecked, so it also shows that failures in a
    // row do not wear away the last known session.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.fail(backend->on("GET", kCurrentSession));
        QCoro::waitFor(sessions().loadSession());
        EXPECT_EQ(band->state(), CashRegisterBanner::State::open) << "the last known session stays";
        EXPECT_TRUE(band->isUnchecked());
        EXPECT_EQ(text->text(), QStringLiteral("Session de caisse ouverte (dernier état connu : le serveur n'a pas pu la vérifier)"));
        EXPECT_TRUE(child<QPushButton>(band, "cashRegisterClose")->isVisible());
    }

    // Closed as last known, then unchecked: a check is offered, not a second session.
    backend->on("GET", kCurrentSession).reply(404);
    // A 404 is an answer: it ends the unchecked state of the loop above, closes the band and
    // offers an opening again.
    QCoro::waitFor(sessions().loadSession());
    ASSERT_EQ(band->state(), CashRegisterBanner::State::closed);
    EXPECT_TRUE(child<QPushButton>(band, "cashRegisterOpen")->isVisible());
    backend->on("GET", kCurrentSession).hang();
    // Returns once the 400 ms limit has passed, since the route never replies.
    QCoro::waitFor(sessions().loadSession());
    EXPECT_TRUE(band->isUnchecked());
    EXPECT_EQ(text->text(), QStringLiteral("Session de caisse non vérifiée : le serveur n'a pas pu dire si elle est ouverte"));
    EXPECT_FALSE(child<QPushButton>(band, "cashRegisterOpen")->isVisible());
    // From closed and unchecked the check button takes the place of the opening one. Opening here
    // could ask for a second session while another till holds one.
    ASSERT_TRUE(child<QPushButton>(band, "cashRegisterCheck")->isVisible());
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    press(band, QStringLiteral("cashRegisterCheck"));
    // The press starts a load the test holds no task for, so it waits on the outcome. Both parts
    // count: the register must be open and the doubt must be gone.
    ASSERT_TRUE(waitUntil([&] { return band->state() == CashRegisterBanner::State::open && !band->isUnchecked(); }));
}

// A session load answers for the moment it was sent: an open or a close that landed meanwhile is
// newer, and the load's late answer is dropped.
TEST_F(CashRegisterBandTest, AnOlderSessionLoadNeverUndoesANewerOpenOrClose)
{
    // The late answer is made to contradict the newer action in both directions: first a "none"
    // that arrives after an open, then an "open" that arrives after a close.
    backend->on("GET", kCurrentSession).reply(404);
    SaleHistoryScreen* history = loadedHistory();
    CashRegisterBanner* band = history->sessionBanner();
    ASSERT_EQ(band->state(), CashRegisterBanner::State::closed);

    // A load sent while the register is closed answers only after the open.
    backend->on("GET", kCurrentSession).reply(404).holdUntilReleased();
    const int loadsBefore = countTo(kCurrentSession);
    // The load starts at this call, before it is awaited, and the task is kept so that its end can
    // be waited for later.
    QCoro::Task<> olderLoad = sessions().loadSession();
    // The open must not start before the backend has received the older load. Without this wait
    // the two could go out in the other order and the test would show nothing.
    ASSERT_TRUE(waitUntil([&] { return countTo(kCurrentSession) == loadsBefore + 1; }));
    backend->on("POST", kOpenSession).reply(200, sessionReply("Open"));
    const auto opened = QCoro::waitFor(sessions().openSession(rec::Json::array(), QStringLiteral("DEV-9"), std::nullopt, 5000));
    ASSERT_TRUE(opened.record);
    EXPECT_EQ(band->state(), CashRegisterBanner::State::open);
    backend->releaseHeld();
    // Waits until the held answer has been taken in. The state checked next was already open, so
    // checking before this point would pass whatever the late answer does.
    QCoro::waitFor(std::move(olderLoad));
    EXPECT_EQ(band->state(), CashRegisterBanner::State::open) << "the older \"no session\" is dropped";

    // The same for a close: the older load's "open" does not bring the session back.
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open")).holdUntilReleased();
    QCoro::Task<> loadBeforeClose = sessions().loadSession();
    // Two loads since loadsBefore was read: the first older load, then this one. The open and the
    // close in between go to other addresses and do not count.
    ASSERT_TRUE(waitUntil([&] { return countTo(kCurrentSession) == loadsBefore + 2; }));
    backend->on("POST", kCloseSession).reply(200, R"({"sessionId":"CS-1","status":"Closed","openingAmount":5000})");
    ASSERT_TRUE(QCoro::waitFor(sessions().closeSession(5000, std::nullopt)).record);
    EXPECT_EQ(band->state(), CashRegisterBanner::State::closed);
    backend->releaseHeld();
    QCoro::waitFor(std::move(loadBeforeClose));
    EXPECT_EQ(band->state(), CashRegisterBanner::State::closed);
    EXPECT_FALSE(sessions().currentSession());

    // A load sent after them takes its answer.
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    // Shows that what is dropped is an older answer, not every answer after a close: a load sent
    // now opens the band again.
    QCoro::waitFor(sessions().loadSession());
    EXPECT_EQ(band->state(), CashRegisterBanner::State::open);
}

// One register state for the application: a close from the history's band closes it on the Sell
// tab (no cash sale outside a session), and an open from the Sell tab opens it on the band.
TEST_F(CashRegisterBandTest, AnOpenOrACloseAnywhereShowsOnEveryScreen)
{
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    SaleHistoryScreen* history = loadedHistory();
    // The history and the Sell tab both stay alive while the other is shown, so the pointers taken
    // here remain usable after the tab changes.
    auto* sell = qobject_cast<SellProductsScreen*>(showTab(TabScreen::sellProducts));
    ASSERT_NE(sell, nullptr);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("sellingArea")) && !sell->state().isLoading(); }));

    showTab(TabScreen::saleHistory);
    backend->on("POST", kCloseSession).reply(200, R"({"sessionId":"CS-1","status":"Closed","openingAmount":21500})");
    press(history, QStringLiteral("cashRegisterClose"));
    auto* sheet = openedSheet<SessionAmountSheet>();
    ASSERT_NE(sheet, nullptr);
    type(sheet->amountField()->line(), QStringLiteral("21500"));
    // Set before the close is validated, so that a load which follows the close agrees with it
    // instead of bringing the session back.
    backend->on("GET", kCurrentSession).reply(404); // what the backend holds from now on
    press(sheet, QStringLiteral("closeSessionSheetValidate"));
    AlertDialogBox* summary = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (summary = root->findChild<AlertDialogBox*>()) != nullptr; }));
    press(summary, QStringLiteral("sessionSummaryOk"));
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::closed);
    // Asked while the history is still the selected tab, so it shows that the state is shared and
    // not that the Sell tab reloaded when it was chosen.
    EXPECT_TRUE(sell->registerClosed()) << "the Sell tab follows at once";

    showTab(TabScreen::sellProducts);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("noSessionBody")) && !registerLoading(*sell); }));
    EXPECT_FALSE(visible(QStringLiteral("sellingArea")));
    EXPECT_EQ(child<QLabel>(sell, "closedRegisterLabel")->text(), QStringLiteral("Caisse fermee"));

    // Opened from the Sell tab: the band is green too.
    press(sell, QStringLiteral("openSessionButton"));
    auto* count = openedSheet<CashCountSheet>();
    ASSERT_NE(count, nullptr);
    // One note is enough; a count with no note would be refused before anything is sent.
    press(count, QStringLiteral("cashCount_10000Plus"));
    backend->on("POST", kOpenSession).reply(200, sessionReply("Open"));
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    press(count, QStringLiteral("cashCountValidate"));
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("sellingArea")); }));
    // The band is on a tab that is not shown now, so its state is checked and not its visibility.
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::open);
    EXPECT_EQ(sessions().currentSession()->id, QStringLiteral("CS-1"));
}

// The register's one owner is what every screen shows and uses: one close sheet with the same
// words and a whole amount sent whole from the Sell tab and the band; what another till did, once
// read, shows everywhere and is the session the finance operation page files under; a session
// that cannot be checked files nothing, and the Sell tab and the band say it is not checked.
TEST_F(CashRegisterBandTest, EveryScreenShowsAndUsesTheOwnersSessionAnotherTillsChangesIncluded)
{
    editSignedIn([&](ResultModel& record) { record.storageLocationId = QStringLiteral("SL-1"); });
    const QString addFinance = kApi + QStringLiteral("BeneficiaryFinance/AddFinance");
    backend->on("POST", addFinance).reply(200, R"({"isSuccess":true})");
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    SaleHistoryScreen* history = loadedHistory();
    auto* sell = qobject_cast<SellProductsScreen*>(showTab(TabScreen::sellProducts));
    ASSERT_NE(sell, nullptr);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("sellingArea")) && !sell->state().isLoading(); }));
    EXPECT_FALSE(visible(QStringLiteral("registerUncheckedNotice")));

    // The two entry points to the close, on different tabs. Both must lead to the same sheet type,
    // the same words and the same request.
    const struct {
        TabScreen tab;
        const char* button;
    } closers[] = {{TabScreen::sellProducts, "closeSessionButton"}, {TabScreen::saleHistory, "cashRegisterClose"}};
    // The close is refused in both rounds, so the session stays open and the second button starts
    // from the same state as the first.
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.button);
        press(showTab(closer.tab), QString::fromLatin1(closer.button));
        auto* sheet = openedSheet<SessionAmountSheet>();
        ASSERT_NE(sheet, nullptr);
        QStringList texts;
        for (QLabel* label : sheet->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Fermer la session de caisse")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Montant compté en caisse"))) << texts.join(QLatin1Char('|')).toStdString();
        const int before = countTo(kCloseSession);
        backend->on("POST", kCloseSession).reply(400, R"({"message":"refusé"})");
        type(sheet->amountField()->line(), QStringLiteral("5000"));
        press(sheet, QStringLiteral("closeSessionSheetValidate"));
        // The count shows that the request was received, and the end of the submission that its
        // refusal was handled. Escape would be ignored while the close still runs.
        ASSERT_TRUE(waitUntil([&] { return countTo(kCloseSession) == before + 1 && !sheet->isSubmitting(); }));
        const rec::Json sent = lastRequestTo(*backend, "POST", kCloseSession).json();
        EXPECT_EQ(sent, rec::Json::parse(R"({"closingAmount":5000})"));
        // The comparison above goes by value, and 5000 equals 5000.0 in it. This one makes sure
        // the amount goes out as a whole number.
        EXPECT_TRUE(sent["closingAmount"].is_number_integer());
        QTest::keyClick(sheet->amountField()->line(), Qt::Key_Escape);
        // The sheet must be gone before the next round, or openedSheet() could return this one
        // again.
        ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    }

    // Another till closes the register, then opens CS-9: read again when a tab is chosen, it is
    // what every screen shows.
    backend->on("GET", kCurrentSession).reply(404);
    showTab(TabScreen::saleHistory);
    ASSERT_TRUE(waitUntil([&] { return history->sessionBanner()->state() == CashRegisterBanner::State::closed; }));
    EXPECT_TRUE(sell->registerClosed());
    // This session was opened on DEV-2 while the signed-in till is DEV-9: the register's session
    // is taken whichever device opened it.
    backend->on("GET", kCurrentSession)
        .reply(200, R"({"id":"CS-9","deviceId":"DEV-2","openingAmount":1000,"openingDate":"2026-12-16T09:00:00","status":"Open"})");
    showTab(TabScreen::sellProducts);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("sellingArea")); }));
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::open);

    // The finance operation page files under the session the owner holds when it is sent.
    const auto openPage = [&] {
        // Each call pushes a new page and waits for its own session load to end. The page is
        // dropped once its operation is accepted, so a fresh one is needed for each case.
        auto* page = new FinanceOperationScreen(appOwners());
        root->navigator().push(page);
        EXPECT_TRUE(waitUntil([&] { return page->sessionLoaded(); }));
        // A QPointer turns null when the page is destroyed, which is how the tests see that the
        // operation was accepted and the page closed. A plain pointer would be left dangling.
        return QPointer<FinanceOperationScreen>(page);
    };
    // Types into the first form field of the page without clearing it, so it suits a page just
    // opened and would add to an amount already there.
    const auto submit = [](FinanceOperationScreen* page, const QString& amount) {
        QTest::keyClicks(page->findChild<RegisterFormField*>()->line(), amount);
        page->findChild<QAbstractButton*>(QStringLiteral("financeOperationSubmit"))->click();
    };
    QPointer<FinanceOperationScreen> page = openPage();
    submit(page, QStringLiteral("40"));
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    // value() with a default gives null when the key is absent, so an operation sent without a
    // session fails this comparison instead of throwing.
    EXPECT_EQ(lastRequestTo(*backend, "POST", addFinance).json().value("sessionId", rec::Json()), "CS-9");

    // Closed by another till while the page is open: the operation carries no session.
    page = openPage();
    EXPECT_EQ(page->currentSession()->id, QStringLiteral("CS-9"));
    // Changed after the page has loaded CS-9. An operation that then carries no session shows that
    // the register is read again on sending, not taken from what the page loaded.
    backend->on("GET", kCurrentSession).reply(404);
    submit(page, QStringLiteral("25"));
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    EXPECT_FALSE(lastRequestTo(*backend, "POST", addFinance).json().contains("sessionId"));
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::closed);

    // A session that cannot be checked: nothing is filed, and the page says why.
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    // The step before left the register closed. An open session is loaded again so that there is a
    // last known state to keep when the check fails.
    QCoro::waitFor(sessions().loadSession());
    const int filed = countTo(addFinance);
    backend->on("GET", kCurrentSession).closeWithoutAnswer();
    // sessionLoaded() must become true after a failed load as well, since openPage() waits for it
    // while the route gives no answer.
    page = openPage();
    submit(page, QStringLiteral("10"));
    ASSERT_TRUE(waitUntil([&] { return !page->isSubmitting() && !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("La session de caisse n'a pas pu être vérifiée : l'opération n'est pas envoyée. Réessayez."));
    EXPECT_EQ(countTo(addFinance), filed);
    // A refused operation leaves its page open, so the test takes it off the navigator itself.
    root->navigator().popRoute(page);
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));

    // The Sell tab sells within the last known session, and says it is not checked.
    EXPECT_TRUE(sessions().isUnchecked());
    EXPECT_TRUE(history->sessionBanner()->isUnchecked());
    // The route still closes without an answer, so a new check made on choosing the tab leaves the
    // register unchecked.
    showTab(TabScreen::sellProducts);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("registerUncheckedNotice")); }));
    EXPECT_TRUE(visible(QStringLiteral("sellingArea")));
    EXPECT_EQ(child<QLabel>(sell, "registerUncheckedText")->text(),
              QStringLiteral("Caisse non vérifiée : la session ouverte est le dernier état connu, le serveur n'a pas pu la vérifier."));
    saveScreenshots(*root, QStringLiteral("sell_register_not_checked"));
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    press(sell, QStringLiteral("registerUncheckedCheck"));
    ASSERT_TRUE(waitUntil([&] { return !visible(QStringLiteral("registerUncheckedNotice")); }));
    EXPECT_FALSE(sessions().isUnchecked());
}

// Follows one opening sheet from an empty count to a refused and then an accepted request. The
// same sheet is used throughout, so each step starts from what the one before left in it.
TEST_F(CashRegisterBandTest, OpeningCountsStoresAndSendsTheFund)
{
    backend->on("GET", kCurrentSession).reply(404);
    SaleHistoryScreen* history = loadedHistory();
    press(history, QStringLiteral("cashRegisterOpen"));
    auto* sheet = openedSheet<CashCountSheet>();
    ASSERT_NE(sheet, nullptr);

    press(sheet, QStringLiteral("cashCountValidate"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Veuillez saisir au moins une coupure."));
    // Removed so that a later check of the message cannot be met by this one.
    root->navigator().messages().removeCurrentSnackBar();

    // "-4" counts as 0 while the input keeps it; plus then sets 1.
    auto* fifty = child<QLineEdit>(sheet, QStringLiteral("cashCount_50Input"));
    type(fifty, QStringLiteral("-4"));
    // count() takes the place of the row, not its value: in these tests row 0 is the 10 000 note,
    // row 7 the 50 and row 10 the 5.
    EXPECT_EQ(sheet->count(7), 0);
    EXPECT_EQ(fifty->text(), QStringLiteral("-4"));
    // The button follows the count, which is 0, and not the text "-4" still in the field.
    EXPECT_FALSE(child<QPushButton>(sheet, QStringLiteral("cashCount_50Minus"))->isEnabled());
    press(sheet, QStringLiteral("cashCount_50Plus"));
    EXPECT_EQ(fifty->text(), QStringLiteral("1"));
    press(sheet, QStringLiteral("cashCount_50Minus"));
    EXPECT_EQ(fifty->text(), QStringLiteral("0"));
    type(fifty, QStringLiteral("abc"));
    EXPECT_EQ(sheet->total(), 0);
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("cashCount_50Sum"))->text(), QStringLiteral("Nombre invalide : chiffres seulement"))
        << "said under its denomination";

    press(sheet, QStringLiteral("cashCount_10000Plus"));
    press(sheet, QStringLiteral("cashCount_10000Plus"));
    type(child<QLineEdit>(sheet, QStringLiteral("cashCount_500Input")), QStringLiteral("3"));
    // The fund is 2 x 10 000 + 3 x 500 = 21 500; the "abc" in the 50 row adds nothing. Thousands
    // are parted by a narrow no-break space (U+202F), while no-break spaces (U+00A0) hold "F" and
    // "CFA", so plain spaces here would not match.
    const QString expectedTotal = QString::fromUtf8("21\u202F500\u00A0F\u00A0CFA");
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("cashCountTotal"))->text(), expectedTotal);
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("cashCount_500Sum"))->text(), QStringLiteral("= ") + CashCountSheet::moneyText(1500));

    // Nothing is opened while a typed count does not read: the fund would leave it out.
    press(sheet, QStringLiteral("cashCountValidate"));
    // The message names the denomination, since the merchant must find which row does not read.
    EXPECT_EQ(shownMessage(), QString::fromUtf8("50\u00A0F\u00A0CFA : Nombre invalide : chiffres seulement"));
    EXPECT_EQ(countTo(kOpenSession), 0);
    root->navigator().messages().removeCurrentSnackBar();
    type(fifty, QStringLiteral("0"));

    // A failed opening keeps the sheet, its counts and the stored count; the band stays orange.
    backend->on("POST", kOpenSession).reply(400, kRefusal).after(300ms);
    // The reply takes 300 ms, which leaves the time to press both buttons again while the request
    // runs.
    press(sheet, QStringLiteral("cashCountValidate"));
    EXPECT_TRUE(sheet->isSubmitting());
    press(sheet, QStringLiteral("cashCountValidate"));
    press(history, QStringLiteral("cashRegisterOpen"));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSubmitting(); }));
    EXPECT_EQ(countTo(kOpenSession), 1) << "a double press sends one request";
    EXPECT_EQ(root->findChildren<CashCountSheet*>().size(), 1) << "the band ignored its button meanwhile";
    EXPECT_EQ(shownMessage(), kRefused);
    EXPECT_EQ(sheet->total(), 21500);
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::closed);
    // Rows with a count of 0 are left out and the largest denomination comes first. The same text
    // is stored and sent, so a change of its form touches both.
    const QString stored = QStringLiteral(R"([{"denomination":10000,"count":2},{"denomination":500,"count":3}])");
    // Read after a refused opening: the count is written whatever the backend answers.
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::sessionDenominationDetails).getData()).toString(), stored);
    const rec::Json sent = lastRequestTo(*backend, "POST", kOpenSession).json();
    EXPECT_EQ(sent["openingAmount"], 21500);
    // Compared with a string: the details travel as JSON text inside the body, not as a nested
    // array.
    EXPECT_EQ(sent["denominationDetails"], stored.toStdString());
    EXPECT_EQ(sent["createdBy"], "Koffi Awa");
    EXPECT_EQ(sent["deviceId"], "DEV-9");

    // The sheet kept its counts, so pressing again sends the same fund with nothing typed anew.
    backend->on("POST", kOpenSession).reply(200, sessionReply("Open"));
    press(sheet, QStringLiteral("cashCountValidate"));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<CashCountSheet*>() == nullptr; }));
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::open);
    EXPECT_EQ(shownMessage(), QStringLiteral("Session ouverte"));
}

// A typed count is read as a whole number (0 when it does not read) and never takes the fund past
// the largest amount: more notes than that are held at what the total can take, which the field
// then shows, and "+" stops there.
TEST_F(CashRegisterBandTest, TypedCountsKeepTheFundWithinTheLargestAmount)
{
    backend->on("GET", kCurrentSession).reply(404);
    // Each opening is refused so that the sheet stays up and all the cases can run on it.
    backend->on("POST", kOpenSession).reply(400, kRefusal);
    constexpr qint64 kMostTenThousands = 100'000'000; // 1 000 000 000 000 F
    // One text typed in the 10 000 row, with what the sheet must count, show and send for it.
    struct Case {
        const char* typed;
        bool plus;    // "+" pressed afterwards
        qint64 count; // 0: nothing is sent
        const char* field;
        const char* refused; // the message of a count that is not sent
    };
    // 2147483647 notes would make 21 474 836 470 000 F, above the limit of 1 000 000 000 000 F, so
    // they are held at 100 000 000 notes and "+" adds none. 99999999999 no longer fits 32 bits and
    // is held the same way. "007" counts as 7 and stays as typed: the field is rewritten when the
    // count is cut down, not to tidy it.
    const Case cases[] = {
        {"2147483647", true, kMostTenThousands, "100000000", ""},
        {"99999999999", false, kMostTenThousands, "100000000", ""},
        {"12a", false, 0, "12a", "10\u202F000\u00A0F\u00A0CFA : Nombre invalide : chiffres seulement"},
        {"2,5", false, 0, "2,5", "10\u202F000\u00A0F\u00A0CFA : Nombre entier attendu, sans virgule"},
        {"0", false, 0, "0", "Veuillez saisir au moins une coupure."},
        {"007", false, 7, "007", ""},
    };
    SaleHistoryScreen* history = loadedHistory();
    press(history, QStringLiteral("cashRegisterOpen"));
    auto* sheet = openedSheet<CashCountSheet>();
    ASSERT_NE(sheet, nullptr);
    auto* tenThousands = child<QLineEdit>(sheet, QStringLiteral("cashCount_10000Input"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(tenThousands, QString::fromLatin1(c.typed));
        if (c.plus)
            press(sheet, QStringLiteral("cashCount_10000Plus"));
        EXPECT_EQ(sheet->count(0), c.count);
        EXPECT_EQ(tenThousands->text(), QString::fromLatin1(c.field));
        // The other rows are empty in these cases, so the total is this row alone: 7 notes give 70
        // 000 F.
        EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("cashCountTotal"))->text(), CashCountSheet::moneyText(c.count * 10000));

        // Two cases in a row could otherwise pass on the message of the one before.
        root->navigator().messages().removeCurrentSnackBar();
        const int openings = countTo(kOpenSession);
        press(sheet, QStringLiteral("cashCountValidate"));
        // A count of 0 stands for the texts that do not read as well as for a typed "0". The
        // message tells them apart: the reader's words after the denomination, or the request for
        // at least one note.
        if (c.count == 0) {
            EXPECT_EQ(shownMessage(), QString::fromUtf8(c.refused));
            EXPECT_EQ(countTo(kOpenSession), openings);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return countTo(kOpenSession) == openings + 1 && !sheet->isSubmitting(); }));
        const rec::Json sent = lastRequestTo(*backend, "POST", kOpenSession).json();
        EXPECT_EQ(sent["openingAmount"], c.count * 10000);
        EXPECT_EQ(sent["denominationDetails"], QStringLiteral(R"([{"denomination":10000,"count":%1}])").arg(c.count).toStdString());
    }

    // With the fund at the largest amount, another row takes nothing.
    type(tenThousands, QString::number(kMostTenThousands));
    auto* fives = child<QLineEdit>(sheet, QStringLiteral("cashCount_5Input"));
    // The 10 000 row already makes the whole 1 000 000 000 000 F, so the room left is 0: the 3
    // typed here becomes 0, and the field is rewritten to show it.
    type(fives, QStringLiteral("3"));
    press(sheet, QStringLiteral("cashCount_5Plus"));
    EXPECT_EQ(sheet->count(10), 0);
    EXPECT_EQ(fives->text(), QStringLiteral("0"));
    EXPECT_EQ(sheet->total(), kMostTenThousands * 10000);
}

// The device is looked for before anything else happens: the opening stops there, with no count
// stored and no request made, and the sheet stays.
TEST_F(CashRegisterBandTest, OpeningWithoutADeviceStoresAndSendsNothing)
{
    // Replaces the default merchant before the root is built, so the application starts without a
    // device.
    SignedInSession::instance().replace(signedIn(QString()));
    backend->on("GET", kCurrentSession).reply(404);
    SaleHistoryScreen* history = loadedHistory();
    press(history, QStringLiteral("cashRegisterOpen"));
    auto* sheet = openedSheet<CashCountSheet>();
    press(sheet, QStringLiteral("cashCount_1000Plus"));
    press(sheet, QStringLiteral("cashCountValidate"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Identifiant du terminal introuvable. Veuillez vous reconnecter."));
    // Leaves time for a request to go out; a count of zero read right after the press would say
    // little.
    QTest::qWait(100);
    EXPECT_EQ(countTo(kOpenSession), 0);
    // An invalid QVariant means nothing is stored under this key. A refused opening does leave its
    // count there, so this shows the device is checked before the count is written.
    EXPECT_FALSE(QCoro::waitFor(LocalStorage(StorageKeys::sessionDenominationDetails).getData()).isValid());
    EXPECT_NE(root->findChild<CashCountSheet*>(), nullptr);
}

// First the amounts the sheet refuses by itself, then one accepted close whose summary is compared
// line by line with the reply.
TEST_F(CashRegisterBandTest, ClosingChecksTheAmountAndShowsTheSummary)
{
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    SaleHistoryScreen* history = loadedHistory();
    press(history, QStringLiteral("cashRegisterClose"));
    auto* sheet = openedSheet<SessionAmountSheet>();
    ASSERT_NE(sheet, nullptr);
    RegisterFormField* amount = sheet->amountField();
    // Spaces are accepted as grouping, which is why "1 50 0" gets words of its own: its groups are
    // not of three digits. Spaces alone count as nothing typed.
    const struct {
        const char* typed;
        const char* message;
    } checks[] = {{"", "Champ requis"},
                  {"   ", "Champ requis"},
                  {"1 50 0", "Montant invalide : les chiffres se groupent par trois (ex. 1 500 000)"},
                  {"abc", "Montant invalide : chiffres seulement (ex. 1 500)"},
                  {"1e9", "Montant invalide : chiffres seulement (ex. 1 500)"},
                  {"12,5", "Montant entier attendu : le F CFA n'a pas de centimes"},
                  {"-500", "Le montant ne peut pas être négatif"},
                  {"99999999999999999999", "Montant trop long (12 chiffres au plus)"}};
    for (const auto& check : checks) {
        type(amount->line(), QString::fromUtf8(check.typed));
        press(sheet, QStringLiteral("closeSessionSheetValidate"));
        EXPECT_EQ(amount->errorText(), QString::fromUtf8(check.message)) << check.typed;
    }
    // No error text means the amount is accepted. Zero is a valid count for an empty till, while a
    // deposit or a withdrawal of zero is refused.
    EXPECT_EQ(SessionAmountSheet::checkCountedAmount(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(countTo(kCloseSession), 0);

    backend->on("POST", kCloseSession)
        .reply(200, R"({"sessionId":"CS-1","status":"Closed","openingAmount":21500,"expectedAmount":1500.50,"difference":-12,)"
                    R"("totalSalesCash":3000,"totalSalesMobileMoney":0,"totalSalesCard":1500.0,"totalSales":4500,)"
                    R"("totalRefunds":0,"totalDeposits":7.25,"totalWithdrawals":100})");
    // Typed with a plain space as grouping and sent as the number 12500.
    type(amount->line(), QStringLiteral("12 500"));
    // Notes made of spaces count as none: the body compared below holds the amount and no other
    // key.
    child<QPlainTextEdit>(sheet, QStringLiteral("closeSessionSheetNotes"))->setPlainText(QStringLiteral("  "));
    press(sheet, QStringLiteral("closeSessionSheetValidate"));
    AlertDialogBox* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->findChild<AlertDialogBox*>()) != nullptr; }));
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCloseSession).json(), rec::Json::parse(R"({"closingAmount":12500})"));
    EXPECT_EQ(root->findChild<SessionAmountSheet*>(), nullptr);
    QStringList lines;
    // The names are listed in the order of the expected lines below, as the two lists are compared
    // place by place.
    for (const char* name : {"opening", "closing", "expected", "difference", "cashSales", "mobileMoneySales", "otherSales",
                             "totalSales", "refunds", "deposits", "withdrawals"})
        lines << child<QLabel>(dialog, QStringLiteral("sessionSummary_") + QLatin1String(name))->text();
    // In the one money form: whole francs, grouped, the currency named.
    QStringList expected;
    // The amounts are rounded to whole francs: 1500.50 gives 1 501 and 7.25 gives 7. "Fermeture"
    // is 0 although 12 500 was typed, because the summary reads the reply, and this one holds no
    // closing amount.
    for (const char* line : {"Ouverture : 21\u202F500", "Fermeture : 0", "Attendu : 1\u202F501", "Différence : -12", "Ventes espèces : 3\u202F000",
                             "Ventes Mobile Money : 0", "Autres ventes : 1\u202F500", "Total ventes : 4\u202F500", "Remboursements : 0",
                             "Dépôts : 7", "Retraits : 100"})
        expected << QString::fromUtf8(line) + QChar(0x00A0) + QStringLiteral("F\u00A0CFA");
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::closed);
    press(dialog, QStringLiteral("sessionSummaryOk"));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<AlertDialogBox*>() == nullptr; }));
}

// The close sheet stays while its request runs, whatever dismisses it (Escape, a tap outside,
// back): the summary of that close is shown when it ends. A failed close dismissed afterwards
// shows no summary, not even an earlier one.
TEST_F(CashRegisterBandTest, TheCloseSummaryIsNeitherLostNorStale)
{
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    SaleHistoryScreen* history = loadedHistory();
    press(history, QStringLiteral("cashRegisterClose"));
    auto* sheet = openedSheet<SessionAmountSheet>();
    ASSERT_NE(sheet, nullptr);
    backend->on("POST", kCloseSession)
        .reply(200, R"({"sessionId":"CS-1","status":"Closed","openingAmount":21500,"expectedAmount":1500,"difference":-12})")
        .after(300ms);
    // 1488 counted against 1500 expected is the difference of -12 that the reply carries.
    type(sheet->amountField()->line(), QStringLiteral("1488"));
    press(sheet, QStringLiteral("closeSessionSheetValidate"));
    // The three dismissals below mean something while the close is running; had it ended already,
    // they would be allowed to close the sheet.
    ASSERT_TRUE(sheet->isSubmitting());
    QTest::keyClick(sheet->amountField()->line(), Qt::Key_Escape);
    QWidget* overlay = sheet->parentWidget();
    // The sheet's parent covers the screen around it, so a click near its corner is a tap outside
    // the sheet.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    root->navigator().maybePop();
    EXPECT_EQ(root->findChild<SessionAmountSheet*>(), sheet) << "kept while the close runs";
    AlertDialogBox* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->findChild<AlertDialogBox*>()) != nullptr; }));
    EXPECT_EQ(root->findChild<SessionAmountSheet*>(), nullptr);
    EXPECT_EQ(child<QLabel>(dialog, QStringLiteral("sessionSummary_difference"))->text(), QString::fromUtf8("Différence : -12\u00A0F\u00A0CFA"));
    press(dialog, QStringLiteral("sessionSummaryOk"));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<AlertDialogBox*>() == nullptr; }));

    // The next session's close fails and its sheet is dismissed: no summary.
    QCoro::waitFor(sessions().loadSession());
    ASSERT_TRUE(waitUntil([&] { return history->sessionBanner()->state() == CashRegisterBanner::State::open; }));
    backend->on("POST", kCloseSession).reply(400, kRefusal);
    press(history, QStringLiteral("cashRegisterClose"));
    sheet = openedSheet<SessionAmountSheet>();
    ASSERT_NE(sheet, nullptr);
    type(sheet->amountField()->line(), QStringLiteral("100"));
    press(sheet, QStringLiteral("closeSessionSheetValidate"));
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == kRefused && !sheet->isSubmitting(); }));
    // Escape works now that the request has ended, unlike the one sent during the first close.
    QTest::keyClick(sheet->amountField()->line(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    // Nothing marks the moment a summary does not appear, so a few rounds of events give a queued
    // one the chance to show.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(root->findChild<AlertDialogBox*>(), nullptr);
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::open);
}

// Covers both directions of a cash movement: refused with no session, refused by the sheet,
// refused by the backend, then accepted.
TEST_F(CashRegisterBandTest, DepositsAndWithdrawalsGoToTheOpenSession)
{
    backend->on("GET", kCurrentSession).reply(404);
    SaleHistoryScreen* history = loadedHistory();
    // Called directly because the band hides its deposit button while the register is closed; the
    // method has to check for a session itself.
    QCoro::waitFor(history->_addCashTransaction(FinanceType::recettes));
    EXPECT_EQ(shownMessage(), QStringLiteral("Aucune session ouverte pour cette opération."));
    EXPECT_EQ(root->findChild<SessionAmountSheet*>(), nullptr);

    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    QCoro::waitFor(sessions().loadSession());
    press(history, QStringLiteral("cashRegisterDeposit"));
    auto* sheet = openedSheet<SessionAmountSheet>();
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("cashMovementSheetTitle"))->text(), QStringLiteral("Dépôt en caisse"));
    // Each refusal says why: the sheet's own words for an amount not above zero, the reader's for
    // what is no amount.
    const struct {
        // Unlike a close, a movement of zero is refused, and a negative amount gets the same words
        // as zero. The other three texts are refused in the same words as in the close sheet.
        const char* typed;
        const char* message;
    } refusals[] = {{"0", "Le montant doit être supérieur à zéro"},
                    {"-5", "Le montant doit être supérieur à zéro"},
                    {"x", "Montant invalide : chiffres seulement (ex. 1 500)"},
                    {"1e9", "Montant invalide : chiffres seulement (ex. 1 500)"},
                    {"12,50", "Montant entier attendu : le F CFA n'a pas de centimes"}};
    for (const auto& refused : refusals) {
        type(sheet->amountField()->line(), QString::fromUtf8(refused.typed));
        press(sheet, QStringLiteral("cashMovementSheetValidate"));
        EXPECT_EQ(sheet->amountField()->errorText(), QString::fromUtf8(refused.message)) << refused.typed;
    }
    EXPECT_EQ(countTo(kAddTransaction), 0);
    backend->on("POST", kAddTransaction).reply(400, kRefusal);
    type(sheet->amountField()->line(), QStringLiteral("1 000"));
    press(sheet, QStringLiteral("cashMovementSheetValidate"));
    // Waiting for the submission to end makes sure the refusal has been handled before its message
    // is read.
    ASSERT_TRUE(waitUntil([&] { return countTo(kAddTransaction) == 1 && !sheet->isSubmitting(); }));
    EXPECT_EQ(shownMessage(), kRefused);
    EXPECT_EQ(sheet->amountField()->line()->text(), QStringLiteral("1 000")) << "kept for another try";
    // The whole body is compared, so this also shows that no description is sent when the notes
    // are empty.
    EXPECT_EQ(lastRequestTo(*backend, "POST", kAddTransaction).json(), rec::Json::parse(R"({"type":"Deposit","amount":1000})"))
        << "the application's own grouping reads as the amount";

    backend->on("POST", kAddTransaction).reply(200, R"({"beneficiaryFinanceId":"F-1","amount":1000,"type":"Deposit"})");
    // Sends the "1 000" kept in the field: the refusal was a clear answer, so the same movement
    // may go again.
    press(sheet, QStringLiteral("cashMovementSheetValidate"));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Opération enregistrée"));
    EXPECT_EQ(history->sessionBanner()->state(), CashRegisterBanner::State::open);

    press(history, QStringLiteral("cashRegisterWithdrawal"));
    sheet = openedSheet<SessionAmountSheet>();
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("cashMovementSheetTitle"))->text(), QStringLiteral("Retrait de caisse"));
    type(sheet->amountField()->line(), QStringLiteral("100"));
    // The spaces around the note are trimmed: the body checked below holds "Banque".
    child<QPlainTextEdit>(sheet, QStringLiteral("cashMovementSheetNotes"))->setPlainText(QStringLiteral(" Banque "));
    press(sheet, QStringLiteral("cashMovementSheetValidate"));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    EXPECT_EQ(lastRequestTo(*backend, "POST", kAddTransaction).json(), rec::Json::parse(R"({"type":"Withdrawal","amount":100,"description":"Banque"})"));
}

// The order is what counts here: a deposit is entered in the record of unsettled writes before it
// is sent, so when that entry fails the request must not go out.
TEST_F(CashRegisterBandTest, OnAFullDiskADepositIsRefusedInPlainWordsAndGoesOnceThereIsRoom)
{
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    backend->on("POST", kAddTransaction).reply(200, R"({"beneficiaryFinanceId":"F-1","amount":100,"type":"Deposit"})");
    SaleHistoryScreen* history = loadedHistory();
    QCoro::waitFor(sessions().loadSession());
    // A movement still held in this record would block a new one in the same session, so the test
    // starts with none.
    UnsettledWrites::instance().removeAll();
    press(history, QStringLiteral("cashRegisterDeposit"));
    auto* sheet = openedSheet<SessionAmountSheet>();
    type(sheet->amountField()->line(), QStringLiteral("100"));
    {
        // The fault lasts as long as this object: the end of the block gives the disk its room
        // back for the second try.
        FullDisk full; // the deposit cannot be entered in the record of unsettled writes
        press(sheet, QStringLiteral("cashMovementSheetValidate"));
        ASSERT_TRUE(waitUntil([&] { return !sheet->isSubmitting(); }));
    }
    EXPECT_EQ(shownMessage(), QStringLiteral("Le disque de cet ordinateur est plein : le dépôt n'a pas été envoyé. Libérez de la place, puis réessayez."));
    EXPECT_EQ(countTo(kAddTransaction), 0) << "what cannot be recorded is not sent";

    // The same sheet still holds the 100 typed before, and nothing was recorded for the first try,
    // so this press sends it for the first time.
    press(sheet, QStringLiteral("cashMovementSheetValidate"));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Opération enregistrée"));
    EXPECT_EQ(countTo(kAddTransaction), 1);
}

// A deposit or a withdrawal whose reply is lost may have been recorded: it is looked up among the
// finance operations by its amount and description, as one not listed before it was sent. Not
// found yet, it is unknown: its sheet sends nothing again, and neither does a new press on "Dépôt"
// or "Retrait" in that session, after the sheet was closed or a restart. The backend records it
// late: a look-up finds it and the sheet still open closes as after its answer; one of each.
TEST_F(CashRegisterBandTest, AMovementWithoutAnAnswerHoldsBackTheSessionsMovementsUntilItIsFound)
{
    const QString kFinances = kApi + QStringLiteral("BeneficiaryFinance/GetFinances");
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    SaleHistoryScreen* history = loadedHistory();
    HttpTransport::defaultTimeLimit = 300ms; // a request that never gets its answer gives up after this
    // Each way of losing a reply is tried in both directions, since a movement must be held back
    // whichever way its answer went.
    for (const LostReply& loss : lostReplies()) {
        for (const bool deposit : {true, false}) {
            SCOPED_TRACE(std::string(loss.name) + (deposit ? " deposit" : " withdrawal"));
            // Starts each round with nothing held; a movement left from the round before would
            // keep the sheet from opening.
            UnsettledWrites::instance().removeAll();
            const QString button = deposit ? QStringLiteral("cashRegisterDeposit") : QStringLiteral("cashRegisterWithdrawal");
            const QString notice = deposit ? QStringLiteral("Le dépôt est en cours de vérification jusqu'à")
                                           : QStringLiteral("Le retrait est en cours de vérification jusqu'à");
            loss.lose(backend->on("POST", kAddTransaction));
            // The backend holds an older operation alike; the new one shows only once recorded.
            const QByteArray older = R"([{"beneficiaryFinanceId":"F-1","amount":5000,"type":"Deposit"}])";
            // Shared with the finance list route, which goes on reading it after the movement is
            // sent. Assigning through the pointer later changes what the backend lists from then
            // on.
            auto after = std::make_shared<std::optional<QByteArray>>(older);
            listBeforeAndAfterCreation(*backend, kFinances, kAddTransaction, older, after);
            const int sentBefore = countTo(kAddTransaction);
            press(history, button);
            auto* sheet = openedSheet<SessionAmountSheet>();
            ASSERT_NE(sheet, nullptr);
            // The same amount as the older deposit in the list. In the deposit round a match on
            // amount and type alone would take that old one for the new, so what was listed before
            // the sending has to be left out.
            type(sheet->amountField()->line(), QStringLiteral("5000"));
            press(sheet, QStringLiteral("cashMovementSheetValidate"));
            ASSERT_TRUE(waitUntil([&] { return countTo(kAddTransaction) == sentBefore + 1 && !sheet->isSubmitting(); }));
            EXPECT_TRUE(shownMessage().startsWith(notice)) << shownMessage().toStdString();
            EXPECT_TRUE(sheet->isUnconfirmed());
            // The button and the Return key are separate ways to submit, so both are tried on the
            // unconfirmed sheet.
            press(sheet, QStringLiteral("cashMovementSheetValidate"));
            QTest::keyClick(sheet->amountField()->line(), Qt::Key_Return);
            EXPECT_FALSE(sheet->isSubmitting());
            // The sheet is unconfirmed but no longer sending, so it may be dismissed; the movement
            // stays held without it.
            QTest::keyClick(sheet->amountField()->line(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));

            // Pressed again, in either direction: it says what is being checked and sends nothing.
            root->navigator().messages().removeCurrentSnackBar();
            // The notice names the movement being checked, not the button pressed: after a lost
            // deposit, "Retrait" speaks of the deposit too.
            for (const QString& again : {QStringLiteral("cashRegisterDeposit"), QStringLiteral("cashRegisterWithdrawal")}) {
                press(history, again);
                EXPECT_TRUE(shownMessage().startsWith(notice)) << shownMessage().toStdString();
                EXPECT_EQ(root->findChild<SessionAmountSheet*>(), nullptr);
            }
            // A restart meets it the same.
            const std::optional<UnsettledWrite> held =
                UnsettledWrites(OfflineSalesQueueRepository::instance().databasePath()).on(QStringLiteral("register:CS-1"));
            // Read through a second object opened on the same database file, so it sees what was
            // written to disk and not what the running instance remembers. The key holds the
            // session's id, so the hold belongs to CS-1.
            ASSERT_TRUE(held);
            EXPECT_FALSE(held->inFlight);
            EXPECT_EQ(countTo(kAddTransaction), sentBefore + 1) << "nothing sent again";

            // The backend records it late: found, it settles; the next press opens a sheet again.
            *after = QByteArray(R"([{"beneficiaryFinanceId":"F-1","amount":5000,"type":"Deposit"},)"
                                R"({"beneficiaryFinanceId":"F-9","amount":5000,"type":")")
                     + (deposit ? "Deposit" : "Withdrawal") + R"("}])";
            // (The background checker may be looking it up at the same moment: either settles it.)
            QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(held->id));
            // Waits for the entry to leave the record, as the background checker may be the one
            // that settles it, a little after the call above.
            ASSERT_TRUE(waitUntil([&] { return !UnsettledWrites::instance().find(held->id); }));
            EXPECT_FALSE(UnsettledWrites::instance().on(QStringLiteral("register:CS-1")));
            press(history, button);
            // A sheet that opens again shows that the session's movements are released, not just
            // that the entry is gone.
            ASSERT_NE(openedSheet<SessionAmountSheet>(), nullptr);
            root->navigator().maybePop();
            ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
            root->navigator().messages().removeCurrentSnackBar();
        }
    }
}

// An opening or a closing whose reply is lost is checked against the current session, asked
// again: the band shows the session as the backend holds it; the action is offered again only
// when the backend answers that it did not happen; without that answer it is not confirmed and
// its sheet sends nothing again.
TEST_F(CashRegisterBandTest, AnOpeningOrAClosingWithoutAnAnswerIsCheckedAgainstTheCurrentSession)
{
    // Past the settle time at once: a look-up that finds nothing tells "not done", and a write no
    // look-up can tell is the merchant's to check.
    const QString openingUnconfirmed = QStringLiteral("L'ouverture de la caisse n'a pas pu être vérifiée");
    const QString closingUnconfirmed = QStringLiteral("La fermeture de la caisse n'a pas pu être vérifiée");
    // With no time to settle, a failed look-up is decided at once: the test need not wait to reach
    // the question put to the merchant.
    UnsettledWrites::instance().setSettleTime(0s);
    backend->on("GET", kCurrentSession).reply(404);
    SaleHistoryScreen* history = loadedHistory();
    CashRegisterBanner* band = history->sessionBanner();
    // The backend drops the connection, so the outcome of the opening is left to the
    // current-session route, which each step below sets.
    backend->on("POST", kOpenSession).closeWithoutAnswer();

    // Not open: the backend answers that there is no session; the sheet may send again.
    press(history, QStringLiteral("cashRegisterOpen"));
    auto* count = openedSheet<CashCountSheet>();
    ASSERT_NE(count, nullptr);
    press(count, QStringLiteral("cashCount_10000Plus"));
    press(count, QStringLiteral("cashCountValidate"));
    // One request sent and its check done. The route still answers 404, so the opening is known
    // not to have happened and the sheet is free to send again.
    ASSERT_TRUE(waitUntil([&] { return countTo(kOpenSession) == 1 && !count->isSubmitting(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("L'ouverture de la caisse n'a pas été enregistrée : vous pouvez recommencer."));
    EXPECT_FALSE(count->isUnconfirmed());
    EXPECT_EQ(band->state(), CashRegisterBanner::State::closed);

    // No answer either: not confirmed, nothing sent again from this sheet.
    backend->on("GET", kCurrentSession).closeWithoutAnswer();
    // Allowed to send, as the first opening was settled as not done. This second request is the
    // one that stays unknown, because the session check now fails too.
    press(count, QStringLiteral("cashCountValidate"));
    ASSERT_TRUE(waitUntil([&] { return shownMessage().startsWith(openingUnconfirmed) && !count->isSubmitting(); }))
        << shownMessage().toStdString();
    EXPECT_TRUE(count->isUnconfirmed());
    // Past its settle time (0 s here), a press looks it up again and, still unknown, asks whether
    // it was recorded: Enter keeps the safe answer, nothing is sent.
    const auto question = [&]() -> QWidget* {
        // Several boxes may exist for a moment while one is closing, so the visible one is taken;
        // null means that no question is being asked.
        for (QWidget* box : root->findChildren<QWidget*>(QStringLiteral("undecidedWrite")))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    // On an unconfirmed sheet the same button looks the opening up again instead of sending it;
    // the count of 2 at the end of this part shows it.
    press(count, QStringLiteral("cashCountValidate"));
    ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
    // Enter keeps the safe answer, taken as recorded: nothing sent, the target released, the
    // sheet closed; the band follows the backend's session.
    backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
    QTest::keyClick(question(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
    // Openings and closings are held under "register", without a session id, unlike the movements
    // of a session. The hold must be gone before the close below can be sent.
    ASSERT_TRUE(waitUntil([&] { return !UnsettledWrites::instance().on(QStringLiteral("register")); }));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<CashCountSheet*>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return band->state() == CashRegisterBanner::State::open; }));
    // The first opening, settled as not done, and the second, taken as recorded: neither the later
    // press nor the answer to the question sent a third.
    EXPECT_EQ(countTo(kOpenSession), 2);

    // The same session still open: the close may be sent again.
    backend->on("POST", kCloseSession).closeWithoutAnswer();
    press(history, QStringLiteral("cashRegisterClose"));
    auto* close = openedSheet<SessionAmountSheet>();
    ASSERT_NE(close, nullptr);
    type(close->amountField()->line(), QStringLiteral("1000"));
    press(close, QStringLiteral("closeSessionSheetValidate"));
    // The check finds the session still open, which for a close means that it did not happen. The
    // same reply would confirm an opening.
    ASSERT_TRUE(waitUntil([&] { return countTo(kCloseSession) == 1 && !close->isSubmitting(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("La fermeture de la caisse n'a pas été enregistrée : vous pouvez recommencer."));
    EXPECT_FALSE(close->isUnconfirmed());
    EXPECT_EQ(band->state(), CashRegisterBanner::State::open);

    // No answer either: not confirmed, nothing sent again from this sheet.
    backend->on("GET", kCurrentSession).closeWithoutAnswer();
    press(close, QStringLiteral("closeSessionSheetValidate"));
    ASSERT_TRUE(waitUntil([&] { return shownMessage().startsWith(closingUnconfirmed) && !close->isSubmitting(); }))
        << shownMessage().toStdString();
    EXPECT_TRUE(close->isUnconfirmed());
    press(close, QStringLiteral("closeSessionSheetValidate"));
    ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
    // Set while the question is still up, so that the load which follows the answer finds no
    // session and the band turns closed.
    backend->on("GET", kCurrentSession).reply(404);
    QTest::keyClick(question(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !UnsettledWrites::instance().on(QStringLiteral("register")); }));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return band->state() == CashRegisterBanner::State::closed; }));
    EXPECT_EQ(countTo(kCloseSession), 2);
    // The close was taken as recorded without its reply, so there are no figures to show and no
    // summary opens.
    EXPECT_EQ(root->findChild<AlertDialogBox*>(), nullptr);
}

// Saves six views in two sizes for two languages and two themes, 48 images in all. Apart from
// saving the files, it checks just that the summary opens and closes.
TEST_F(CashRegisterBandTest, Screenshots)
{
    const QDir folder(screenshotFolder());
    for (const char* language : {"fr", "en"}) {
        for (const auto& [theme, mode] : {std::pair{"day", 1.0}, std::pair{"night", 0.0}}) {
            // Language and theme are stored before loadedHistory() builds a new root, so that the
            // root starts with them.
            QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
            QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
            // Saves the present view once per window size. A name reads like
            // cash_band_closed_fr_day_1200x700.png, so no combination overwrites another.
            const auto shoot = [&](const QString& what) {
                for (const QSize size : {QSize(1200, 700), QSize(1920, 1080)}) {
                    root->resize(size);
                    // Lets the layout and the animations come to rest at the new size before the
                    // picture is taken.
                    QTest::qWait(350);
                    const QString name = QStringLiteral("%1_%2_%3_%4x%5.png")
                                             .arg(what, QLatin1String(language), QLatin1String(theme))
                                             .arg(size.width())
                                             .arg(size.height());
                    EXPECT_TRUE(root->grab().save(folder.filePath(name))) << name.toStdString();
                }
            };
            backend->on("GET", kCurrentSession).reply(404);
            SaleHistoryScreen* history = loadedHistory();
            shoot(QStringLiteral("cash_band_closed"));
            press(history, QStringLiteral("cashRegisterOpen"));
            auto* sheet = openedSheet<CashCountSheet>();
            press(sheet, QStringLiteral("cashCount_10000Plus"));
            press(sheet, QStringLiteral("cashCount_500Plus"));
            shoot(QStringLiteral("cash_count_sheet"));
            // Taken off without validating, so no opening is sent; the open session of the next
            // view comes from the load below.
            root->navigator().popRoute(sheet);
            backend->on("GET", kCurrentSession).reply(200, sessionReply("Open"));
            QCoro::waitFor(sessions().loadSession());
            shoot(QStringLiteral("cash_band_open"));
            // The figures agree with the amount typed below: 21 000 counted against 21 500
            // expected gives -500.
            backend->on("POST", kCloseSession).reply(200, R"({"sessionId":"CS-1","openingAmount":21500,"closingAmount":21000,"expectedAmount":21500,"difference":-500})");
            press(history, QStringLiteral("cashRegisterClose"));
            auto* close = openedSheet<SessionAmountSheet>();
            shoot(QStringLiteral("cash_close_sheet"));
            type(close->amountField()->line(), QStringLiteral("21000"));
            press(close, QStringLiteral("closeSessionSheetValidate"));
            ASSERT_TRUE(waitUntil([&] { return root->findChild<AlertDialogBox*>() != nullptr; }));
            shoot(QStringLiteral("cash_session_summary"));
            press(root->findChild<AlertDialogBox*>(), QStringLiteral("sessionSummaryOk"));
            ASSERT_TRUE(waitUntil([&] { return root->findChild<AlertDialogBox*>() == nullptr; }));
            // The route still answers "Open", so the band would be shown open; its absence in the
            // last view is then due to the automatic flag.
            QCoro::waitFor(sessions().loadSession());
            // Set in this root's registry. The next round builds another root, so the flag has to
            // be set again for its last view.
            root->registry().get<AutomaticCashRegisterProvider>().initialize(true);
            shoot(QStringLiteral("cash_band_hidden"));
        }
    }
}
