// The ticket history and a sale's tickets through the real screens against the test backend:
// the two pages, the pending and failed dialogs, the balance mask and the refresh on the test's
// clock; the prints of a sale on a serial pseudo-terminal and the shared QR picture read back
// with zxing-cpp.
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/screens/ticketing/ticket_orders_history_screen.h"
#include "app/presentation/screens/ticketing/ticketing_sale_details_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_view.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/bought_ticket_tile.h"
#include "app/presentation/components/sold_ticket_block.h"
#include "app/main/root_registry.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/ticketing/ticketing_widgets.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/merchant_event.h"
#include "app/data/server_settings.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/qr_code.h"
#include "platform/share_sheet.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/named_child.h"
#include "support/qr_decode.h"
#include "support/replies_received.h"
#include "support/screenshots.h"
#include "support/share_fakes.h"
#include "support/socat_pty_pair.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QTabBar>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Drives real ticketing screens, and in places the bloc behind them, against canned backend
// answers and checks the rows, requests, printed bytes and shared pictures that come out. The
// fixture signs a merchant in, fixes the time of day, registers default answers and builds the
// root before a test body runs; the body then registers its own answers over these before opening
// a screen. Requests and replies go through the event loop, so checks wait on a condition, while
// the balance mask and the periodic refresh move only with the manual clock. The row numbers used
// in clicks follow the order of the canned lists.
const QString kSales = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/");
// The same day as sale S-1 below, so that sale reads "Aujourd'hui à 14:05". The day is also passed
// straight to titleText, which keeps the expected titles independent of the machine's date.
const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 0));

// Order matters: clicks go by row, so row 0 is the validated sale (code "01"), row 1 the failed
// one ("04") and row 2 the pending one ("03"). The screen is expected to keep this order, although
// S-3 is dated after S-2.
const char* kSalesList = R"([
 {"eventTicketSaleId":"S-1","eventId":"EV-1","beneficiaryName":"Chez Ama","eventName":"Nuit du Jazz","reference":"R1",
  "status":"Validée","code":"01","date":"2026-12-15T14:05:00"},
 {"eventTicketSaleId":"S-2","eventId":"EV-1","beneficiaryName":"Chez Ama","eventName":"Nuit du Jazz","reference":"R2",
  "status":"Echouée","code":"04","date":"2026-12-10T09:00:00"},
 {"eventTicketSaleId":"S-3","eventId":"EV-1","beneficiaryName":"Chez Ama","eventName":"Festival","reference":"R3",
  "status":"En attente","code":"03","date":"2026-12-11T09:00:00"}])";

// One ticket as the backend sends it, usable in a sale's detail and in the scanned list. With
// located false the two location fields are left out altogether rather than sent as zero, which is
// what the 0.0,0.0 share link is checked against.
QString ticketJson(const QString& reference, bool located = true)
{
    // Both places are filled by a single arg call, so the text put in for %1 is not searched again
    // for a %2. The reference goes in unescaped and must hold no quote or backslash.
    return QStringLiteral(R"({"name":"Standard","eventName":"Nuit du Jazz","eventDateStart":"2026-12-20T20:00:00",)"
                          R"("eventDateEnd":"2026-12-21T02:00:00","date":"2026-12-15T09:30:00","reference":"%1","status":"Validé",)"
                          R"("quantity":2,"sellingprice":5000,"ticketAmount":0,"saleStatus":"01"%2})")
        .arg(reference, located ? QStringLiteral(R"(,"locationLat":6.13,"locationLong":1.22)") : QString());
}

// Wraps ready-made ticket objects into the detail answer of one sale. An empty list joins to
// nothing and gives "salesEventTickets":[], the sale without tickets. The total stays 15000
// whatever the tickets are.
QByteArray detailJson(const QStringList& tickets)
{
    return QStringLiteral(R"({"salesEventTickets":[%1],"eventTicketSalestatusHistories":[],"totalAmount":15000})")
        .arg(tickets.join(QLatin1Char(',')))
        .toUtf8();
}

// A list of one validated sale of that event.
QByteArray saleListOf(const QString& eventName)
{
    // The event name is pasted in as it is, so it must need no JSON escaping. It leads the row's
    // text in the sales list, which lets a test tell from the row which answer is on show.
    return QStringLiteral(R"([{"eventTicketSaleId":"S-1","eventId":"EV-1","beneficiaryName":"Chez Ama","eventName":"%1",)"
                          R"("reference":"R1","status":"Validée","code":"01","date":"2026-12-15T14:05:00"}])")
        .arg(eventName)
        .toUtf8();
}

// Sets only the id, which picks the detail address to request, the validated code and the date
// shown in the title. The rest of the model keeps its defaults, so a details screen opened with it
// takes its tickets from the backend alone.
TicketOrderHistoryModel saleOf(const char* id, const char* date)
{
    TicketOrderHistoryModel sale;
    sale.eventTicketSaleId = QString::fromLatin1(id);
    sale.code = QStringLiteral("01");
    sale.date = QString::fromLatin1(date);
    return sale;
}

// Shared ground for the tests: a signed-in merchant, a serial line whose far end can be read, a
// share sheet that records instead of sharing, and a root window on the simulated network. The
// helpers open a screen as the sole one on the navigator and find dialogs by object name under the
// root.
class TicketHistoryTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because signIn and the backend used below depend on it.
        BackendTest::SetUp();
        signIn();
        // The name and address edited here are what the history header joins into "Chez Ama
        // (Lomé)".
        editSignedIn([&](ResultModel& record) { record.login = QStringLiteral("caisse1"); });
        editSignedIn([&](ResultModel& record) { record.beneficiaryName = QStringLiteral("Chez Ama"); });
        editSignedIn([&](ResultModel& record) { record.address = QStringLiteral("Lomé"); });
        setNowSource([] { return kNow; });
        // Defaults for the three addresses the screens read. A test that calls on() again for the
        // same address replaces the answer for the requests that follow, which is how the empty
        // list and the held replies are brought in.
        backend->on("GET", kSales + "GetAllSalesByDescDate").reply(200, kSalesList);
        backend->on("GET", kSales + "GetAllTicketValidated").reply(200, "[" + ticketJson("V-1").toUtf8() + "]");
        // Three tickets, so a print of the whole sale can be told from a print of one. TK-3 has no
        // location, and its row, 2, is used for the link without a place.
        backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-1")
            .reply(200, detailJson({ticketJson("TK-1"), ticketJson("TK-2"), ticketJson("TK-3", false)}));
        platform::ShareSheet::setCurrent(&sheet);
        // Without a working pseudo-terminal pair the setup stops here and the test body is not
        // run, since the print checks would have nothing to read from.
        ASSERT_TRUE(line.isReady());
        // Saves the sending end of the pair as the printer's COM port, so what the app prints
        // comes out at the end PtyReader reads. waitFor runs the event loop until the write is
        // done, before the root is built.
        QCoro::waitFor(LocalStorage(StorageKeys::winBtComPort).setData(line.sendEnd()));
        root = makeAppRoot(network);
        // A fixed size keeps the list rows inside the viewport, where clickRow can reach them.
        root->resize(1200, 700);
        root->show();
    }
    void TearDown() override
    {
        // The window goes first, while the share sheet, the time source and the backend its
        // screens work with are still in place.
        root.reset();
        // The current share sheet is a plain pointer to a member of this fixture, so it must be
        // unset before the fixture is destroyed.
        platform::ShareSheet::setCurrent(nullptr);
        setNowSource({});
        // The balance, the server settings and the active language are held process-wide. Left as
        // they are, a known balance or the "en" of the screenshots would leak into the next test.
        AccountBalanceHolder::instance().clear();
        ServerSettings::instance().clear();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // The screen gets the manual clock, so its mask and refresh timers run only when a test calls
    // clock.advance. Replacing the whole stack leaves a depth of 1, against which a test can see
    // that a click opened nothing.
    TicketOrdersHistoryScreen* openHistory()
    {
        auto* screen = new TicketOrdersHistoryScreen(clock);
        root->navigator().pushAndRemoveAll(screen);
        return screen;
    }
    // Opens the details directly, without going through the history. A second call replaces the
    // first screen, so a pointer from the earlier call must not be used afterwards.
    TicketingSaleDetailsScreen* openDetails(const TicketOrderHistoryModel& sale)
    {
        auto* screen = new TicketingSaleDetailsScreen(sale);
        root->navigator().pushAndRemoveAll(screen);
        return screen;
    }
    // Counts all requests recorded so far whose address ends in the path, whichever method they
    // used. The count is running, so tests compare with a known number or with one taken just
    // before the action.
    int requestsTo(const char* path) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address.endsWith(QString::fromLatin1(path)); }));
    }
    // visualRect gives viewport coordinates, hence the click on the viewport and not on the list
    // itself. The row must exist and be in view, so callers first wait for the row count or for
    // the list to be visible.
    void clickRow(QListView* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    // Null while no such dialog is under the root, so the same call serves to wait for one to open
    // and to wait for it to close.
    QWidget* dialog(const char* name) const { return root->findChild<QWidget*>(QString::fromLatin1(name)); }
    // Joins the dialog's label texts with a bar, so the title and the message can be looked for in
    // one string. Without an open dialog it returns an empty string and a contains check fails
    // instead of crashing.
    QString dialogText() const
    {
        QStringList texts;
        if (QWidget* box = dialog("yesDialog"))
            for (QLabel* label : box->findChildren<QLabel*>())
                texts << label->text();
        return texts.join(QLatin1Char('|'));
    }

    // Declared before the root because members are destroyed in reverse order: the clock and the
    // network handed to the screens and the window outlive them even if TearDown did not reset the
    // root.
    ManualClock clock;
    SocatPtyPair line;
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    RecordingShareSheet sheet;
};

} // namespace

TEST_F(TicketHistoryTest, SalesOpenOnlyWhenValidatedAndTheirDetailsReloadTheListOnClose)
{
    // Put in place before the screen opens, so the first load meets an empty list and the later
    // reload has something to change.
    backend->on("GET", kSales + "GetAllSalesByDescDate").reply(200, "[]");
    TicketOrdersHistoryScreen* screen = openHistory();
    auto* salesPage = child<KeptListPage>(screen, "ticketSalesPage");
    ASSERT_TRUE(waitUntil([&] { return salesPage->shown() == KeptListPage::empty; }));
    EXPECT_EQ(child<QLabel>(screen, "ticketSalesEmpty")->text(), QStringLiteral("Aucun ticket trouvé"));
    EXPECT_EQ(child<QLabel>(screen, "ticketHistoryMerchant")->text(), QStringLiteral("Chez Ama (Lomé)"));
    EXPECT_EQ(requestsTo("GetAllTicketValidated"), 0) << "the scanned page asks when first shown";

    backend->on("GET", kSales + "GetAllSalesByDescDate").reply(200, kSalesList);
    QTest::mouseClick(child<QAbstractButton>(screen, "reloadTicketHistoryButton"), Qt::LeftButton);
    auto* list = child<QListView>(screen, "ticketSalesList");
    // The row count alone could be right while the page still shows its empty text, so the wait
    // also asks for the content page.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 3 && salesPage->shown() == KeptListPage::content; }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Nuit du Jazz, Aujourd'hui à 14:05 (Validée)"));
    EXPECT_EQ(TicketOrdersHistoryScreen::statusColor(QStringLiteral("04")), QColor::fromRgba(0xFFF44336));
    EXPECT_EQ(TicketOrdersHistoryScreen::statusColor(QStringLiteral("03")), QColor::fromRgba(0xFF4CAF50));

    // "04" and "03" explain in a dialog and open nothing; the built-in text without a setting.
    struct Case {
        int row;
        std::optional<QString> setting;
        QString text;
    } cases[] = {
        {1, {}, QStringLiteral("L'achat n'a pas abouti. Un problème est survenu lors de la validation du paiement.")},
        {2, {}, QStringLiteral("La validation de l'achat est en cours, veuillez attendre qu'elle soit terminée.")},
        {2, QStringLiteral("Paiement en cours de vérification"), QStringLiteral("Paiement en cours de vérification")},
    };
    for (const Case& c : cases) {
        // Cleared on each round so that a message stored by one case cannot reach the next. A case
        // with no setting stores an empty optional and must show the built-in text.
        ServerSettings::instance().clear();
        ServerSettings::instance().store({.ticketPurchasePendingMessage = c.setting});
        clickRow(list, c.row);
        ASSERT_TRUE(waitUntil([&] { return dialog("yesDialog") != nullptr; })) << c.row;
        EXPECT_TRUE(dialogText().contains(c.text)) << dialogText().toStdString();
        EXPECT_TRUE(dialogText().contains(QStringLiteral("Information")));
        QTest::mouseClick(child<QAbstractButton>(dialog("yesDialog"), "yesDialogOk"), Qt::LeftButton);
        // The dialog must be gone before the next round, or its wait would find this one and read
        // the old text.
        ASSERT_TRUE(waitUntil([&] { return dialog("yesDialog") == nullptr; }));
        EXPECT_EQ(root->navigator().depth(), 1);
    }

    clickRow(list, 0);
    TicketingSaleDetailsScreen* details = nullptr;
    // Looks the details screen up again on each poll, as it appears only after the click is
    // handled. The && keeps tickets() from being called on a null pointer.
    ASSERT_TRUE(waitUntil([&] { return (details = root->findChild<TicketingSaleDetailsScreen*>()) && details->tickets().size() == 3; }));
    // Taken once the details have loaded, so the one extra request awaited below can only come
    // from closing them.
    const int before = requestsTo("GetAllSalesByDescDate");
    root->navigator().maybePop();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GetAllSalesByDescDate") == before + 1; }));
}

TEST_F(TicketHistoryTest, TheBalanceHidesAfterTwentySecondsAndBothListsReloadEveryFiveMinutes)
{
    // Chosen with decimals to show the rounding: 2499.6 is displayed as 2 500, with a narrow
    // no-break space between the thousands and no-break spaces around the currency.
    knowBalance("2499.6");
    TicketOrdersHistoryScreen* screen = openHistory();
    auto* balance = child<QLabel>(screen, "ticketBalanceLabel");
    EXPECT_EQ(balance->text(), QString::fromUtf8("*******\u00A0F\u00A0CFA"));
    QTest::mouseClick(child<QAbstractButton>(screen, "ticketBalanceEyeButton"), Qt::LeftButton);
    EXPECT_EQ(balance->text(), QString::fromUtf8("2\u202F500\u00A0F\u00A0CFA"));
    clock.advance(20s);
    EXPECT_EQ(balance->text(), QString::fromUtf8("*******\u00A0F\u00A0CFA"));

    // The scanned page: plain tiles that open nothing.
    child<QTabBar>(screen, "ticketHistoryTabs")->setCurrentIndex(1);
    auto* scanned = child<QListView>(screen, "scannedTicketsList");
    ASSERT_TRUE(waitUntil([&] { return scanned->model()->rowCount() == 1 && scanned->isVisible(); }));
    clickRow(scanned, 0);
    // That nothing opens cannot be waited for as a condition, so the event loop runs for a fixed
    // time before the check.
    QTest::qWait(100);
    EXPECT_EQ(dialog("boughtTicketQrDialog"), nullptr);

    // Both first loads must be over before the clock moves, or the refresh could fall on a request
    // still running and the counts below would not tell the two apart.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GetAllSalesByDescDate") == 1 && requestsTo("GetAllTicketValidated") == 1; }));
    // With the 20 s already passed, this step reaches 300 s since the screen opened, and the next
    // one 300 s since the scanned page was first shown. A period counted from either moment has
    // then ended once and not twice, so each list has exactly two requests.
    clock.advance(280s);
    clock.advance(20s);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GetAllSalesByDescDate") == 2 && requestsTo("GetAllTicketValidated") == 2; }));
}

// A ticket sale made on the selling tab shows in the sales list without a manual refresh.
TEST_F(TicketHistoryTest, TheSalesListIsReadAgainOnceATicketSaleEnds)
{
    openHistory();
    // Lets the opening load be counted before the sale starts, so the total of 3 below is this one
    // plus the two the sale causes.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GetAllSalesByDescDate") == 1; }));
    backend->on("POST", kSales + "PostSalesTicket")
        .reply(200, R"({"success":true,"message":"Vente enregistrée","data":[{"name":"Standard","reference":"TK-9","saleStatus":"Validée"}]})");
    // Taken from the root's own registry and not built here, so the event goes through the bloc
    // the open screen listens to.
    MerchantBloc& bloc = root->registry().get<MerchantBloc>();
    bloc.add(SellTicketEvent(TicketOrderModel::fromCart(rec::Number(5000), {{QStringLiteral("TA"), 1}}), rec::Number(5000), DirectPaymentModel::fromMap(rec::Json::object()),
                             TicketSaleAttempt{QStringLiteral("EV-1"), {{QStringLiteral("TA"), 1}}, 5000, {}}));
    // Once just before the sale is sent (what tells it, should its reply be lost), once after.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GetAllSalesByDescDate") == 3; }));
    EXPECT_EQ(requestsTo("GetAllTicketValidated"), 0) << "a sale validates no ticket at the entrance";
}

// On a slow network a reload, a second tap or the 5-minute tick while a list's request runs adds
// no request: one more is sent once it has ended, and each list shows its own request's answer.
TEST_F(TicketHistoryTest, AReloadAskedForWhileAListLoadsIsSentOnceItHasEnded)
{
    // Describes one of the two lists, so the same steps run on both: where it asks, which page
    // shows it, what the numbered answer looks like and how to read that number back from the
    // screen. calls counts the requests that reached the backend.
    struct List {
        const char* path;
        const char* page;
        std::function<QByteArray(int call)> answer; // a list of one, named after the call
        std::function<QString(TicketOrdersHistoryScreen*)> shown;
        int calls = 0;
    };
    List lists[] = {
        {"GetAllSalesByDescDate", "ticketSalesPage",
         [](int call) { return saleListOf(QStringLiteral("Vente %1").arg(call)); },
         [](TicketOrdersHistoryScreen* screen) {
             const QAbstractItemModel* rows = child<QListView>(screen, "ticketSalesList")->model();
             // The row reads like "Vente 1, Aujourd'hui à 14:05 (Validée)", and the part before
             // the first comma is the event name. Any row count other than one gives an empty
             // string, which matches no expected name.
             return rows->rowCount() == 1 ? rows->index(0, 0).data().toString().section(QStringLiteral(", "), 0, 0) : QString();
         }},
        {"GetAllTicketValidated", "scannedTicketsPage",
         [](int call) { return ("[" + ticketJson(QStringLiteral("Vente %1").arg(call)) + "]").toUtf8(); },
         [](TicketOrdersHistoryScreen* screen) {
             const QListView* list = child<QListView>(screen, "scannedTicketsList");
             const auto* ticket = list->model()->rowCount() == 1 ? BoughtTicketListModel::recordAt(list->model()->index(0, 0)) : nullptr;
             return ticket ? ticket->reference : QString();
         }},
    };
    for (List& list : lists) {
        // The list is captured by reference so that the count raised by the answer is the one the
        // checks read.
        backend->on("GET", kSales + QString::fromLatin1(list.path)).answerWith([&list](const RecordedRequest&) {
            Route listed;
            listed.reply(200, list.answer(++list.calls));
            // The first answer goes out at once to fill the page; later ones wait for releaseHeld,
            // which keeps a request running for as long as the test needs.
            if (list.calls > 1)
                listed.holdUntilReleased();
            return listed;
        });
    }
    TicketOrdersHistoryScreen* screen = openHistory();
    // The scanned page asks only when first shown, so a visit to its tab starts its load before
    // coming back to the sales.
    child<QTabBar>(screen, "ticketHistoryTabs")->setCurrentIndex(1);
    child<QTabBar>(screen, "ticketHistoryTabs")->setCurrentIndex(0);
    auto shows = [&](const List& list, const char* name, KeptListPage::Shown shown) {
        return list.shown(screen) == QString::fromUtf8(name) && child<KeptListPage>(screen, list.page)->shown() == shown;
    };
    for (const List& list : lists)
        ASSERT_TRUE(waitUntil([&] { return shows(list, "Vente 1", KeptListPage::content); })) << list.path;

    auto* reload = child<QAbstractButton>(screen, "reloadTicketHistoryButton");
    QTest::mouseClick(reload, Qt::LeftButton);
    QTest::mouseClick(reload, Qt::LeftButton);
    // Reaches the five-minute tick while the reload's request is still held, adding a third reason
    // to ask on top of the two clicks.
    clock.advance(300s);
    for (const List& list : lists) {
        ASSERT_TRUE(waitUntil([&] { return list.calls >= 2; })) << list.path;
        EXPECT_EQ(child<KeptListPage>(screen, list.page)->shown(), KeptListPage::content) << list.path << ": a reload never hides the list";
    }

    // Each list's answer shows, and one more request is sent for the taps and the tick.
    backend->releaseHeld();
    // Releasing call 2 lets it show "Vente 2" and lets the waiting request go out as call 3. That
    // one is held in turn, so a count of 3 with "Vente 2" on screen is a state that stays until
    // the next release.
    for (const List& list : lists)
        ASSERT_TRUE(waitUntil([&] { return list.calls == 3 && shows(list, "Vente 2", KeptListPage::content); })) << list.path;
    backend->releaseHeld();
    for (const List& list : lists) {
        ASSERT_TRUE(waitUntil([&] { return shows(list, "Vente 3", KeptListPage::content); })) << list.path;
        // Had the second click and the tick each been queued, a fourth request would follow the
        // third.
        EXPECT_EQ(list.calls, 3) << list.path << ": one request for the two taps and the tick";
    }
}

// A ticket list asked for before another of its kind and answered after it changes nothing: the
// newer list is the one shown.
TEST_F(TicketHistoryTest, ATicketListOvertakenByANewerOneChangesNothing)
{
    // One entry for each kind of ticket list: the older answer with one record, how to ask, and
    // how to recognise the newer answer, which is empty. The differing sizes are what tells the
    // two apart.
    const struct {
        const char* path;
        QByteArray older;
        std::function<void(MerchantBloc&, QObject*, MerchantBloc::RequestEnded)> ask;
        std::function<bool(const MerchantStatePtr&)> isNewer; // the newer list: empty
    } kinds[] = {
        {"GetAllSalesByDescDate", saleListOf(QStringLiteral("Vente ancienne")),
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(GetTicketsSalesEvent(), c, std::move(e)); },
         [](const MerchantStatePtr& s) {
             const auto* listed = stateAs<GetTicketsSalesSuccessState>(s);
             return listed && listed->data.empty();
         }},
        {"GetAllTicketValidated", ("[" + ticketJson(QStringLiteral("OLD")) + "]").toUtf8(),
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(GetScannedTicketsEvent(), c, std::move(e)); },
         [](const MerchantStatePtr& s) {
             const auto* listed = stateAs<GetScannedTicketsSuccessState>(s);
             return listed && listed->data.empty();
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.path);
        int calls = 0;
        backend->on("GET", kSales + QString::fromLatin1(kind.path)).answerWith([&calls, &kind](const RecordedRequest&) {
            Route listed;
            // The request that arrives first gets the older list and is held; the next gets the
            // empty list at once, so the answers come back in the opposite order.
            if (++calls == 1)
                listed.reply(200, kind.older).holdUntilReleased();
            else
                listed.reply(200, "[]");
            return listed;
        });
        // A bloc of its own with no screen open, so the two requests counted are the ones asked
        // for here and the recorder sees no other states.
        MerchantBloc bloc;
        StateRecorder recorder(bloc);
        QObject context;
        int ended = 0;
        kind.ask(bloc, &context, [&](const MerchantStatePtr&) { ++ended; });
        // The second request may start only after the first has reached the backend, or the older
        // answer could go to the wrong one.
        ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
        kind.ask(bloc, &context, [&](const MerchantStatePtr&) { ++ended; });
        // One ending while the first reply is still held means the newer request has finished.
        ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
        backend->releaseHeld();
        // The overtaken request must still report its end, so that a caller waiting on it is not
        // left hanging; only its list is dropped. The last recorded state must therefore still be
        // the newer one.
        ASSERT_TRUE(waitUntil([&] { return ended == 2; }));
        EXPECT_TRUE(kind.isNewer(recorder.states().back())) << recorder.names().join(", ").toStdString();
    }
}

TEST_F(TicketHistoryTest, TheTileShowsItsAmountAndTheDetailsPrintAllOrOneTicket)
{
    const auto ticket = TicketOrderDetailItemModel::fromMap(rec::Json::parse(ticketJson("TK-1").toStdString()));
    // The price stays that of one ticket and the quantity stands beside it: 5000 with a quantity
    // of 2 gives "5 000 F CFA (× 2)", not 10 000.
    EXPECT_EQ(BoughtTicketTile::amountText(ticket), QString::fromUtf8("5\u202F000\u00A0F\u00A0CFA (× 2)"));
    // The date to compare with is passed in: 15 December against 15 December gives "Aujourd'hui",
    // while 1 December gives the full date.
    EXPECT_EQ(TicketingSaleDetailsScreen::titleText(saleOf("S-1", "2026-12-15T09:30:00"), kNow.date(), QStringLiteral("fr")),
              QStringLiteral("Tickets (Aujourd'hui à 09:30)"));
    EXPECT_EQ(TicketingSaleDetailsScreen::titleText(saleOf("S-1", "2026-12-01T09:30:00"), kNow.date(), QStringLiteral("fr")),
              QStringLiteral("Tickets (01/12/2026 09:30)"));

    TicketingSaleDetailsScreen* screen = openDetails(saleOf("S-1", "2026-12-15T09:30:00"));
    auto* list = child<QListView>(screen, "saleTicketsList");
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 3 && list->isVisible(); }));
    {
        PtyReader reader(line);
        // Cleared before the click so the wait below is met by this print's log line and not by an
        // earlier one.
        logs->clear();
        QTest::mouseClick(child<QAbstractButton>(screen, "printAllTicketsButton"), Qt::LeftButton);
        // Drawing the tickets and their codes takes long on a busy machine.
        ASSERT_TRUE(waitUntil([&] { return logs->contains(QStringLiteral("[TICKET-WIN] COM port ")); }, 90000));
        const QByteArray printed = reader.takeEverythingSent();
        EXPECT_TRUE(logs->contains(QStringLiteral("[TICKET-WIN] COM port ") + line.sendEnd() + QStringLiteral(": ok=true, err=0")))
            << "the ticket printing's own tag: " << logs->all().toStdString();
        // The printer reset and its code table first, as a receipt opens.
        const QByteArray opening("\x1B\x40\x1B\x74\x02", 5);
        ASSERT_TRUE(printed.startsWith(opening));
        // The sequence ESC M 1 selects font B on an ESC/POS printer. Its absence right after the
        // opening bytes is what marks the layout used for a whole sale.
        EXPECT_FALSE(printed.mid(opening.size()).startsWith("\x1B\x4D\x01")) << "layout B is in font A";
        // Appears once on each ticket, so 3 shows that the whole sale was printed, while the
        // "Powered by:" line comes once for the entire print.
        EXPECT_EQ(printed.count("Vendu le: "), 3);
        // Wider than a line of 58 mm paper in double width: cut between its words.
        EXPECT_EQ(printed.count("Powered by:"), 1);
        EXPECT_EQ(qr_decode::bitImages(printed).size(), 3u);
    }
    {
        PtyReader reader(line);
        // Row 1 is TK-2, neither the first nor the last ticket, so decoding that reference from
        // the print proves that the clicked ticket was used.
        clickRow(list, 1);
        ASSERT_TRUE(waitUntil([&] { return dialog("boughtTicketQrDialog") != nullptr; }));
        logs->clear();
        QTest::mouseClick(child<QAbstractButton>(dialog("boughtTicketQrDialog"), "qrDialogPrintButton"), Qt::LeftButton);
        // Drawing the tickets and their codes takes long on a busy machine.
        ASSERT_TRUE(waitUntil([&] { return logs->contains(QStringLiteral("[TICKET-WIN] COM port ")); }, 90000));
        const QByteArray printed = reader.takeEverythingSent();
        EXPECT_TRUE(printed.startsWith(QByteArray("\x1B\x40\x1B\x74\x02\x1B\x4D\x01", 8))) << "layout A is in font B";
        const std::vector<QImage> codes = qr_decode::bitImages(printed);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(qr_decode::text(codes[0]), QStringLiteral("TK-2"));
    }

    // Share: the picture reads as the reference; the link carries the place (0.0,0.0 when none).
    for (int row : {0, 2}) {
        // Emptied for each round, so front() and the picture count speak of this share alone and
        // the wait below cannot be met by the previous one.
        sheet.shared.clear();
        sheet.pictures.clear();
        clickRow(list, row);
        ASSERT_TRUE(waitUntil([&] { return dialog("boughtTicketQrDialog") != nullptr; }));
        QTest::mouseClick(child<QAbstractButton>(dialog("boughtTicketQrDialog"), "qrDialogShareButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !sheet.shared.isEmpty(); }));
        // The dialog closes by itself after sharing. The next round needs it gone, or it would
        // find this ticket's dialog instead of its own.
        ASSERT_TRUE(waitUntil([&] { return dialog("boughtTicketQrDialog") == nullptr; }));
        const platform::ShareRequest& shared = sheet.shared.front();
        EXPECT_EQ(shared.mimeType, QStringLiteral("image/png"));
        ASSERT_EQ(sheet.pictures.size(), 1);
        EXPECT_EQ(sheet.pictures[0].size(), QSize(264, 264));
        EXPECT_EQ(qr_decode::text(sheet.pictures[0]), row == 0 ? QStringLiteral("TK-1") : QStringLiteral("TK-3"));
        EXPECT_TRUE(shared.text.startsWith(QStringLiteral("*Standard*\n\nSalut, utilises ce code QR pour participer à l'événement.\n")));
        // Row 0 is TK-1 with 6.13 and 1.22 in its data; row 2 is TK-3, built without a location,
        // so its link falls back to zeros.
        EXPECT_TRUE(shared.text.endsWith(row == 0 ? QStringLiteral("/maps/search/?api=1&query=6.13,1.22")
                                                  : QStringLiteral("/maps/search/?api=1&query=0.0,0.0")))
            << shared.text.toStdString();
    }

    // A sale without tickets prints nothing.
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-9").reply(200, detailJson({}));
    screen = openDetails(saleOf("S-9", "2026-12-15T09:30:00"));
    // A sale without tickets still ends on the content page, so this wait shows that the answer
    // has arrived and the click is not merely too early.
    ASSERT_TRUE(waitUntil([&] { return child<TicketRequestPage>(screen, "saleTicketsPage")->shown() == TicketRequestPage::content; }));
    PtyReader reader(line);
    QTest::mouseClick(child<QAbstractButton>(screen, "printAllTicketsButton"), Qt::LeftButton);
    // Gives a print time to reach the line before the reader is checked for silence.
    QTest::qWait(500);
    EXPECT_TRUE(reader.takeEverythingSent().isEmpty());
}

TEST_F(TicketHistoryTest, TheTicketsOfASaleOpenedBeforeAreDroppedWhenTheyComeLate)
{
    // Three tickets that come after 1.5 s, against one ticket at once for S-4. If the late answer
    // were taken, the list would go from 1 row to 3.
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-1")
        .reply(200, detailJson({ticketJson("TK-1"), ticketJson("TK-2"), ticketJson("TK-3")}))
        .after(1500ms);
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-4").reply(200, detailJson({ticketJson("TK-9")}));
    // Starts counting before the screen opens, so the late reply cannot slip by unseen.
    RepliesReceived late(QStringLiteral("GetBeneficiarySalesDetail/S-1"));
    openDetails(saleOf("S-1", "2026-12-15T09:30:00"));
    TicketingSaleDetailsScreen* shown = openDetails(saleOf("S-4", "2026-12-15T10:30:00"));
    auto* list = child<QListView>(shown, "saleTicketsList");
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return late.count() == 1; }));
    // The reply has arrived, but its handling may still be queued. Running the pending events
    // first gives a wrong update its chance to show before the row count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(list->model()->rowCount(), 1) << "the first sale's tickets under the second";
    EXPECT_EQ(BoughtTicketListModel::recordAt(list->model()->index(0, 0))->reference, QStringLiteral("TK-9"));
}

// A scanner reads dark modules on light paper: the ticket's code is drawn so in either theme,
// with its own light quiet zone, on the screen, in the shared picture and on the sold ticket.
TEST_F(TicketHistoryTest, TheTicketsCodeIsDarkOnLightInEitherTheme)
{
    const auto ticket = TicketOrderDetailItemModel::fromMap(rec::Json::parse(ticketJson("TK-1").toStdString()));
    // The number of modules along one side, without the quiet zone. It is needed below to turn a
    // width in pixels into the size of one module.
    const int modules = QrCode::encode(ticket.reference)->size();
    // Brightness of one pixel, from 0 for black to 255 for white, at the position rounded to whole
    // pixels.
    const auto luma = [](const QImage& picture, QPointF at) { return qGray(picture.pixel(at.toPoint())); };
    for (const auto& [theme, mode] : {std::pair{"light", 1.0}, std::pair{"dark", 0.0}}) {
        // Saved before the root is rebuilt, because the new root takes its theme from this
        // setting. The check of the surface colour below confirms that it did.
        QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
        root.reset();
        root = makeAppRoot(network);
        root->resize(1200, 700);
        root->show();
        const QColor page = activeTheme().colorScheme.surface;
        ASSERT_EQ(qGray(page.rgb()) < 128, mode == 0.0) << theme << ": the theme is in force";

        TicketingSaleDetailsScreen* details = openDetails(saleOf("S-1", "2026-12-15T09:30:00"));
        auto* tickets = child<QListView>(details, "saleTicketsList");
        ASSERT_TRUE(waitUntil([&] { return tickets->model()->rowCount() == 3 && tickets->isVisible(); }));
        clickRow(tickets, 0);
        ASSERT_TRUE(waitUntil([&] { return dialog("boughtTicketQrDialog") != nullptr; }));
        QWidget* code = child<QWidget>(dialog("boughtTicketQrDialog"), "ticketQrView");
        ASSERT_TRUE(waitUntil([&] { return code->isVisible(); }));
        // As a scanner sees the dialog: nothing added around it, nothing inverted.
        EXPECT_EQ(qr_decode::asSeen(dialog("boughtTicketQrDialog")->grab().toImage()), QStringLiteral("TK-1")) << theme;
        const QImage drawn = code->grab().toImage();
        // The picture spans the code plus a quiet zone on both sides. With 21 modules and a quiet
        // zone of 4, for example, a picture 290 pixels wide would give 290 / 29 = 10 pixels for
        // each module.
        const double module = drawn.width() / double(modules + 2 * QrCode::kQuietModules);
        const double quiet = QrCode::kQuietModules * module;
        // The middle of the top left corner of the quiet zone, where no module can lie.
        EXPECT_GT(luma(drawn, {quiet / 2, quiet / 2}), 200) << theme << ": a light quiet zone";
        // A finder pattern is 7 modules wide with a dark centre of 3 by 3, so 3.5 modules in from
        // the edge of the code is its exact middle. An inverted code would be light here.
        EXPECT_LT(luma(drawn, {quiet + 3.5 * module, quiet + 3.5 * module}), 100) << theme << ": a dark finder pattern";
        root->navigator().maybePop();

        EXPECT_EQ(qr_decode::asSeen(BoughtTicketTile::sharePicture(ticket, page)), QStringLiteral("TK-1")) << theme;

        QImage sold(400, SoldTicketBlock::kHeight, QImage::Format_ARGB32_Premultiplied);
        // Filled with the theme's page colour, as the block would lie on the screen. In the dark
        // theme the light border a reader needs must then come from the block's own painting.
        sold.fill(page);
        {
            QPainter painter(&sold);
            SoldTicketBlock::paint(painter, sold.rect(), ticket, root->palette(), root->font());
        }
        EXPECT_EQ(qr_decode::asSeen(sold), QStringLiteral("TK-1")) << theme;
    }
    // TearDown resets the active language but not the saved theme, so the light mode is put back
    // here.
    QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(1.0));
}

TEST_F(TicketHistoryTest, Screenshots)
{
    knowBalance("2499.6");
    for (const char* language : {"fr", "en"}) {
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        // The language is both made active and saved before the root is built again, so the new
        // window and its screens take up their texts in it.
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        root.reset();
        root = makeAppRoot(network);
        root->show();
        const QString suffix = QString::fromLatin1(language);
        TicketOrdersHistoryScreen* screen = openHistory();
        // Uncovers the balance so the picture shows the amount and not the mask. The manual clock
        // stands still, so it cannot hide again while the pictures are taken.
        QTest::mouseClick(child<QAbstractButton>(screen, "ticketBalanceEyeButton"), Qt::LeftButton);
        auto* list = child<QListView>(screen, "ticketSalesList");
        ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 3 && list->isVisible(); }));
        saveScreenshots(*root, QStringLiteral("ticket_history_sales_") + suffix);
        child<QTabBar>(screen, "ticketHistoryTabs")->setCurrentIndex(1);
        ASSERT_TRUE(waitUntil([&] { return child<QListView>(screen, "scannedTicketsList")->model()->rowCount() == 1; }));
        saveScreenshots(*root, QStringLiteral("ticket_history_scanned_") + suffix);
        TicketingSaleDetailsScreen* details = openDetails(saleOf("S-1", "2026-12-15T09:30:00"));
        auto* tickets = child<QListView>(details, "saleTicketsList");
        ASSERT_TRUE(waitUntil([&] { return tickets->model()->rowCount() == 3 && tickets->isVisible(); }));
        saveScreenshots(*root, QStringLiteral("ticket_sale_details_") + suffix);
        clickRow(tickets, 0);
        ASSERT_TRUE(waitUntil([&] { return dialog("boughtTicketQrDialog") != nullptr; }));
        // The dialog can be found as soon as it is created; this leaves it time to be laid out and
        // painted before the picture.
        QTest::qWait(300);
        saveScreenshots(*root, QStringLiteral("ticket_qr_dialog_") + suffix);
        root->navigator().maybePop();
    }
    // TearDown puts back only the active language, so the saved one is restored here for whatever
    // root is built next.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}
