/*
 * Drives the terminal users' page against a simulated backend and checks what its cards, role
 * filter and activation switches show and send. The fixture signs a session in and sets default
 * routes; a test then opens the page, clicks in the list's viewport, and compares the requests the
 * backend recorded with the shown message and the rows. Where a toggle's answer is lost or a read
 * is held, handlers replace the fixed routes and read local flags at request time, so the
 * backend's state can change between two reads. The list route has to be in place before the page
 * opens, since opening it loads the list.
 */
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/screens/catalogue/tpe_management_screen.h"

#include "app/data/requests/http_transport.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/recorded_requests.h"
#include "support/replies_received.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kAllTpe = kApi + QStringLiteral("TpeAccountApi/GetAllTpe");
const QString kToggle = kApi + QStringLiteral("TpeAccountApi/ToggleStatus/");

// The rows differ on purpose in which keys they carry and in letter case. T-2 has no name and
// spells its flag "isactive", T-3 has no contact and no flag at all, and T-4 has a first name
// only. The expected titles, filters and states below depend on these gaps.
const char* kTpeList = R"({"data":[)"
                       R"({"id":"T-1","firstName":"Awa","lastname":"Diallo","email":"awa@mail.tg","phone":"90112233","role":"Caissier","isActive":true},)"
                       R"({"id":"T-2","phone":"90000000","role":"caissier","isactive":false},)"
                       R"({"id":"T-3","lastname":"Mensah","role":"Waiter"},)"
                       R"({"id":"T-4","firstName":"Kofi","role":"Admin","isActive":false}]})";

// The list as the backend holds it, with T-2's activation.
QByteArray tpeList(bool secondActive)
{
    // QByteArray::replace compares with case, so only T-2's "isactive" is rewritten; T-4's
    // "isActive":false keeps its capital and stays as it is. Spelling both keys alike would switch
    // two rows at once.
    return QByteArray(kTpeList).replace(R"("isactive":false)", secondActive ? R"("isactive":true)" : R"("isactive":false)");
}

// Builds a fresh route per request, so a handler answers with the state the backend has at that
// moment.
Route listReply(bool secondActive)
{
    Route listed;
    listed.reply(200, tpeList(secondActive));
    return listed;
}

// permissions is the text of a JSON array and is appended after arg() has run, so only the cashier
// flag goes through the placeholder. For example, ["MOB.Tpe.Dezidu"] and false end in
// "isCashierMode":false,"permissions":["MOB.Tpe.Dezidu"]}.
ResultModel session(const char* permissions, bool cashierMode)
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-tpe","beneficiaryId":"B-7","isCashierMode":%1,"permissions":)")
                                     .arg(cashierMode ? QStringLiteral("true") : QStringLiteral("false"))
                                 + QString::fromLatin1(permissions) + QStringLiteral("}"));
}

// Keeps the order of the rows, so comparing the result also checks that filtering does not reorder
// them.
QStringList ids(const std::vector<TpeModel>& tpes)
{
    QStringList out;
    for (const TpeModel& tpe : tpes)
        out << tpe.id;
    return out;
}

} // namespace

// Holds one simulated network and one app root per test. The defaults from SetUp suit a signed-in
// user with the terminal right; a test that needs another session or answer sets it over them.
class TpeManagementScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        SignedInSession::instance().replace(session(R"(["MOB.Tpe.Dezidu"])", false));
        // Tests rely on a later on() for the same method and address taking over from these
        // defaults.
        backend->on("GET", kAllTpe).reply(200, kTpeList);
        backend->on("POST", kToggle + QStringLiteral("T-2")).reply(200, R"({"isSuccess":true})");
    }
    void TearDown() override
    {
        // The screens go before the base fixture is taken down, so no page outlives the backend it
        // talks to.
        root.reset();
        BackendTest::TearDown();
    }

    // The page as the account screen opens it, once its list has come.
    TpeManagementScreen* openTpe()
    {
        // The new root is built before the assignment deletes the old one. A test that opens the
        // page a second time therefore resets root first, so that two roots never stand side by
        // side.
        root = makeAppRoot(network);
        root->navigator().pushAndRemoveAll(new QWidget);
        auto* page = qobject_cast<TpeManagementScreen*>(ScreenRoutes::tpeManagementScreen()(appOwners()));
        EXPECT_NE(page, nullptr);
        root->navigator().push(page);
        // Waiting for four rows as well as for the end of loading tells that the list really came.
        // It also means this helper suits only routes that answer with the four rows. EXPECT is
        // used because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading() && page->tpes().size() == 4; }));
        return page;
    }
    void pressSwitch(TpeManagementScreen* page, int row)
    {
        // The row counts within the filtered model, which matches the index in tpes() only while
        // no role is filtered out. The rectangle is in viewport coordinates, so the click goes to
        // the viewport and not to the list widget.
        QListView* list = page->list();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TpeCardDelegate::switchRect(rect).center());
    }
    int count(const QByteArray& method, const QString& address) const { return requestCount(*backend, method, address); }
    // The leading :: is needed: without it the name would find this member, which hides the free
    // function.
    QString shownMessage() const { return ::shownMessage(root->navigator()); }

    // Declared before root so that it is destroyed after it, since the root is made with this
    // network.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

TEST_F(TpeManagementScreenTest, CardsShowNamesContactsAndTheActivation)
{
    TpeManagementScreen* page = openTpe();
    saveScreenshots(*root, QStringLiteral("tpe_management"));
    const std::vector<TpeModel>& tpes = page->tpes();
    // One entry per row of kTpeList, in the same order. T-2 lacks an email, so "-" stands in its
    // place before " - 90000000"; T-3 lacks both contacts and gets the "Non attribué" text
    // instead. T-3 also has no flag and is expected active.
    const struct {
        const char* title;
        const char* subtitle;
        bool active;
    } expected[] = {
        {"Awa Diallo", "awa@mail.tg - 90112233", true},
        {"Non attribué", "- - 90000000", false},
        {"Mensah", "Non attribué", true},
        {"Kofi", "Non attribué", false},
    };
    for (size_t i = 0; i < tpes.size(); ++i) {
        // The accented literals are read as UTF-8; reading them as Latin-1 would turn "é" into two
        // characters.
        EXPECT_EQ(TpeCardDelegate::title(tpes[i]), QString::fromUtf8(expected[i].title)) << i;
        EXPECT_EQ(TpeCardDelegate::subtitle(tpes[i]), QString::fromUtf8(expected[i].subtitle)) << i;
        EXPECT_EQ(tpes[i].isActive, expected[i].active) << i;
    }
}

TEST_F(TpeManagementScreenTest, TheRoleFilterComparesWithoutCase)
{
    TpeManagementScreen* page = openTpe();
    QComboBox* filter = page->roleFilter();
    QStringList roles;
    for (int i = 0; i < filter->count(); ++i)
        roles << filter->itemText(i);
    // The choices are a fixed set and not the roles found in the list: T-3's "Waiter" is not
    // offered, and "Manager" is although no row has it.
    EXPECT_EQ(roles, QStringList({"Tous", "Caissier", "Manager", "Admin"})) << "no Vendeur outside cashier mode";
    const struct {
        const char* role;
        QStringList shown;
    } cases[] = {{"Caissier", {"T-1", "T-2"}}, {"Manager", {}}, {"Admin", {"T-4"}}, {"Tous", {"T-1", "T-2", "T-3", "T-4"}}};
    for (const auto& c : cases) {
        filter->setCurrentText(QString::fromLatin1(c.role));
        // The filtered list and the model's row count are both checked, so the view cannot lag
        // behind the filter. "Caissier" has to find T-1 and also T-2, whose role is written
        // "caissier".
        EXPECT_EQ(ids(page->_filteredTpes()), c.shown) << c.role;
        EXPECT_EQ(page->list()->model()->rowCount(), c.shown.size()) << c.role;
        // Checked for "Manager" too, which leaves no rows: hiding the filter there would leave the
        // user no way back to the others.
        EXPECT_TRUE(filter->isVisible());
    }

    // The cashier session is set before a second screen is built, and the role list is read from
    // that new screen, not from the one already open.
    SignedInSession::instance().replace(session(R"(["MOB.Tpe.Dezidu"])", true));
    TpeManagementScreen other(appOwners());
    EXPECT_EQ(other.roleFilter()->itemText(other.roleFilter()->count() - 1), QStringLiteral("Vendeur"));
}

TEST_F(TpeManagementScreenTest, ASwitchTogglesItsOwnTerminalUserAndReloads)
{
    // The delay keeps the first toggle running while the second press arrives.
    backend->on("POST", kToggle + QStringLiteral("T-2")).reply(200).after(200ms);
    TpeManagementScreen* page = openTpe();
    // Later counts are taken relative to this one. If opening made 1 read, the accepted toggle
    // brings it to 3 and the refused one to 4, as a refusal adds only the read before its send.
    const int loads = count("GET", kAllTpe);
    pressSwitch(page, 1);
    pressSwitch(page, 1);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Statut mis à jour"); }));
    EXPECT_EQ(count("POST", kToggle + QStringLiteral("T-2")), 1) << "a switch ignores presses while its toggle runs";
    for (const RecordedRequest& request : backend->requests()) {
        if (request.method == "POST") {
            EXPECT_TRUE(request.body.isEmpty()) << "the toggle has no body";
        }
    }
    // The state read just before the send, then the list read again.
    ASSERT_TRUE(waitUntil([&] { return count("GET", kAllTpe) == loads + 2 && !page->isLoading(); }));

    backend->on("POST", kToggle + QStringLiteral("T-1")).reply(400, R"({"message":"Terminal verrouillé"})");
    pressSwitch(page, 0);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Terminal verrouillé"); })) << "the backend's words";
    // Leaves time for an unwanted reload to reach the backend before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(count("GET", kAllTpe), loads + 3) << "a refusal reloads nothing (one read before the send)";
    EXPECT_TRUE(page->tpes()[0].isActive) << "the row keeps its state";
}

TEST_F(TpeManagementScreenTest, WithoutTheRightTheSwitchesDoNothingAndAFailedLoadSaysItCouldNotRead)
{
    SignedInSession::instance().replace(session(R"(["MOB.Customer.Edit"])", false));
    TpeManagementScreen* page = openTpe();
    pressSwitch(page, 1);
    // Nothing signals a request that is not made, so the test waits a moment before counting.
    QTest::qWait(100);
    EXPECT_EQ(count("POST", kToggle + QStringLiteral("T-2")), 0);

    backend->on("GET", kAllTpe).reply(500);
    root.reset();
    // The page is opened by hand here because openTpe() waits for four rows, which a failed read
    // does not bring.
    root = makeAppRoot(network);
    root->navigator().pushAndRemoveAll(new QWidget);
    auto* empty = new TpeManagementScreen(appOwners());
    root->navigator().push(empty);
    // The error widget is found before the load has ended, so its presence proves nothing; the
    // wait below checks that it is visible.
    auto* error = empty->findChild<CustomErrorWidget*>();
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !empty->isLoading() && error->isVisible(); })) << "not an account without terminals";
    EXPECT_EQ(error->message(), QStringLiteral("Le serveur a répondu par une erreur. Veuillez réessayer s'il vous plaît."));
    saveScreenshots(*root, QStringLiteral("tpe_management_empty"));
}

// The backend's switch is a toggle without a value: one whose reply was lost may have switched, and
// a second toggle would undo it. The list is read again, and shows what the backend holds.
TEST_F(TpeManagementScreenTest, AToggleLeftWithoutAnAnswerIsFollowedByAReadOfTheList)
{
    HttpTransport::defaultTimeLimit = 300ms; // a request that never gets its answer gives up after this
    const struct {
        const char* name;
        std::function<void(Route&)> lose;
    } losses[] = {
        {"no reply", [](Route& route) { route.hang(); }},
        {"connection closed", [](Route& route) { route.closeWithoutAnswer(); }},
    };
    bool active = false; // T-2 on the backend
    int toggles = 0;
    // The POST handler is registered once and calls whatever this holds when a request comes, so
    // one page can meet a lost answer first and a normal one after.
    std::function<void(Route&)> answer;
    backend->on("GET", kAllTpe).answerWith([&](const RecordedRequest&) { return listReply(active); });
    backend->on("POST", kToggle + QStringLiteral("T-2")).answerWith([&](const RecordedRequest&) {
        ++toggles;
        // The state flips before the answer is chosen, so the backend has switched even when the
        // page never hears of it.
        active = !active;
        Route toggled;
        answer(toggled);
        return toggled;
    });
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.name);
        active = false;
        toggles = 0;
        answer = loss.lose;
        root.reset();
        TpeManagementScreen* page = openTpe();
        const int loads = count("GET", kAllTpe);
        pressSwitch(page, 1);
        ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Statut mis à jour"); }))
            << "the switch the list shows is told as made, never as an error that invites a second press";
        ASSERT_TRUE(waitUntil([&] { return page->tpes()[1].isActive && !page->isLoading(); })) << "the card shows the switch the backend made";
        // Only some further read is required, as the number of look-ups after a lost answer is not
        // part of what is tested.
        EXPECT_GT(count("GET", kAllTpe), loads);
        EXPECT_EQ(toggles, 1);

        // From the list read, the switch toggles again.
        answer = [](Route& route) { route.reply(200); };
        // The list now shows T-2 active, so this press turns it off: toggles goes from 1 to 2 and
        // active back to false.
        pressSwitch(page, 1);
        ASSERT_TRUE(waitUntil([&] { return toggles == 2 && !page->tpes()[1].isActive && !page->isLoading(); }));
        EXPECT_EQ(toggles, 2);
        EXPECT_FALSE(page->tpes()[1].isActive);
    }
}

// A switch whose toggle got no answer that tells is held while it is checked: drawn as being
// checked, a press sends nothing (a second toggle would undo the first) and says until when; once a
// look-up reads the list, whoever asked, the card shows what the backend holds.
TEST_F(TpeManagementScreenTest, ASwitchLeftUnknownIsHeldUntilALookUpReadsTheList)
{
    bool active = false;
    int toggles = 0;
    // Raised by the POST handler, not at the start, so that opening the page and the read before
    // the send still succeed and only the look-ups after the toggle fail.
    bool failLoads = false;
    backend->on("GET", kAllTpe).answerWith([&](const RecordedRequest&) {
        if (!failLoads)
            return listReply(active);
        Route failed;
        failed.reply(500);
        return failed;
    });
    backend->on("POST", kToggle + QStringLiteral("T-2")).answerWith([&](const RecordedRequest&) {
        ++toggles;
        active = !active;
        failLoads = true; // the list cannot be read for a while after the switch
        Route lost;
        lost.closeWithoutAnswer();
        return lost;
    });
    TpeManagementScreen* page = openTpe();
    // A copy, because later reads replace the page's rows; it keeps T-2 as it was before the
    // toggle.
    const TpeModel unverified = page->tpes()[1];
    pressSwitch(page, 1);
    ASSERT_TRUE(waitUntil([&] { return shownMessage().contains(QStringLiteral("vérification")); }, 15000)) << shownMessage().toStdString();
    ASSERT_EQ(page->tpes().size(), 4u) << "a failed read keeps the list";
    EXPECT_FALSE(page->tpes()[1].isActive);
    auto* delegate = qobject_cast<TpeCardDelegate*>(page->list()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(delegate->isChecking(unverified)) << "drawn as being checked, not as off";
    saveScreenshots(*root, QStringLiteral("tpe_management_switch_checking"));

    // A press that reaches that switch sends nothing; the list read again settles it.
    failLoads = false;
    // The signal is emitted directly, so the page's handler is reached whatever the delegate does
    // with a mouse press on a held switch.
    emit delegate->switchPressed(unverified);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Statut mis à jour"); }, 15000))
        << shownMessage().toStdString();
    ASSERT_TRUE(waitUntil([&] { return page->tpes()[1].isActive && !page->isLoading(); }));
    EXPECT_FALSE(delegate->isChecking(unverified));
    EXPECT_EQ(toggles, 1) << "no second toggle";
}

// One read of the list at a time: the read after a toggle, asked for while an older one runs, is
// made once that one has ended, and its newer list is the one shown.
TEST_F(TpeManagementScreenTest, AReadAskedForWhileOneRunsIsMadeAfterIt)
{
    bool active = false;
    int loadsAsked = 0;
    backend->on("GET", kAllTpe).answerWith([&](const RecordedRequest&) {
        // The answer is built when the request arrives, before it is held. The second read thus
        // still says T-2 is inactive when it is released after the toggle, which is what makes it
        // the older list.
        Route listed = listReply(active);
        if (++loadsAsked == 2)
            listed.holdUntilReleased();
        return listed;
    });
    backend->on("POST", kToggle + QStringLiteral("T-2")).answerWith([&](const RecordedRequest&) {
        active = !active;
        Route toggled;
        toggled.reply(200);
        return toggled;
    });
    TpeManagementScreen* page = openTpe();
    // Created after the page has opened, so the first reply is not counted: of four reads asked,
    // three replies are expected here.
    RepliesReceived lists(QStringLiteral("TpeAccountApi/GetAllTpe"));
    const TpeModel pressed = page->tpes()[1];
    unawaited(page->_loadTpes()); // the older list: T-2 still inactive
    // Makes sure the older read is number two, the one that is held, before the toggle sends a
    // read of its own.
    ASSERT_TRUE(waitUntil([&] { return loadsAsked == 2; }));
    unawaited(page->_toggleTpe(pressed)); // its read waits for the older one
    ASSERT_TRUE(waitUntil([&] { return active; }));
    // Gives a wrongly overlapping read time to arrive. By now there should be three: the opening,
    // the held one and the toggle's own look at the state.
    QTest::qWait(100);
    // The switch's state read just before its send is its own; the page's list is read once at a time.
    EXPECT_EQ(loadsAsked, 3) << "no second read of the page's list while one runs";
    EXPECT_TRUE(page->list()->isVisible()) << "the list stays shown meanwhile";
    // Ending the held read lets the waiting one go out as number four, and that one carries T-2 as
    // active.
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return loadsAsked == 4 && lists.count() == 3 && !page->isLoading(); }));
    EXPECT_TRUE(page->tpes()[1].isActive) << "the newer list is shown";
}
