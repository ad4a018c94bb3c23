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

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kAllTpe = kApi + QStringLiteral("TpeAccountApi/GetAllTpe");
const QString kToggle = kApi + QStringLiteral("TpeAccountApi/ToggleStatus/");

const char* kTpeList = R"({"data":[)"
                       R"({"id":"T-1","firstName":"Awa","lastname":"Diallo","email":"awa@mail.tg","phone":"90112233","role":"Caissier","isActive":true},)"
                       R"({"id":"T-2","phone":"90000000","role":"caissier","isactive":false},)"
                       R"({"id":"T-3","lastname":"Mensah","role":"Waiter"},)"
                       R"({"id":"T-4","firstName":"Kofi","role":"Admin","isActive":false}]})";

// The list as the backend holds it, with T-2's activation.
QByteArray tpeList(bool secondActive)
{
    return QByteArray(kTpeList).replace(R"("isactive":false)", secondActive ? R"("isactive":true)" : R"("isactive":false)");
}

Route listReply(bool secondActive)
{
    Route listed;
    listed.reply(200, tpeList(secondActive));
    return listed;
}

ResultModel session(const char* permissions, bool cashierMode)
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-tpe","beneficiaryId":"B-7","isCashierMode":%1,"permissions":)")
                                     .arg(cashierMode ? QStringLiteral("true") : QStringLiteral("false"))
                                 + QString::fromLatin1(permissions) + QStringLiteral("}"));
}

QStringList ids(const std::vector<TpeModel>& tpes)
{
    QStringList out;
    for (const TpeModel& tpe : tpes)
        out << tpe.id;
    return out;
}

} // namespace

class TpeManagementScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        currentAuth = session(R"(["MOB.Tpe.Dezidu"])", false);
        backend->on("GET", kAllTpe).reply(200, kTpeList);
        backend->on("POST", kToggle + QStringLiteral("T-2")).reply(200, R"({"isSuccess":true})");
    }
    void TearDown() override
    {
        root.reset();
        BackendTest::TearDown();
    }

    // The page as the account screen opens it, once its list has come.
    TpeManagementScreen* openTpe()
    {
        root = makeAppRoot(network);
        root->navigator().pushAndRemoveAll(new QWidget);
        auto* page = qobject_cast<TpeManagementScreen*>(ScreenRoutes::tpeManagementScreen()());
        EXPECT_NE(page, nullptr);
        root->navigator().push(page);
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading() && page->tpes().size() == 4; }));
        return page;
    }
    void pressSwitch(TpeManagementScreen* page, int row)
    {
        QListView* list = page->list();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TpeCardDelegate::switchRect(rect).center());
    }
    int count(const QByteArray& method, const QString& address) const { return requestCount(*backend, method, address); }
    QString shownMessage() const { return ::shownMessage(root->navigator()); }

    SimulatedNetwork network;
    std::unique_ptr<MyApp> root;
};

TEST_F(TpeManagementScreenTest, CardsShowNamesContactsAndTheActivation)
{
    TpeManagementScreen* page = openTpe();
    saveScreenshots(*root, QStringLiteral("tpe_management"));
    const std::vector<TpeModel>& tpes = page->tpes();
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
    EXPECT_EQ(roles, QStringList({"Tous", "Caissier", "Manager", "Admin"})) << "no Vendeur outside cashier mode";
    const struct {
        const char* role;
        QStringList shown;
    } cases[] = {{"Caissier", {"T-1", "T-2"}}, {"Manager", {}}, {"Admin", {"T-4"}}, {"Tous", {"T-1", "T-2", "T-3", "T-4"}}};
    for (const auto& c : cases) {
        filter->setCurrentText(QString::fromLatin1(c.role));
        EXPECT_EQ(ids(page->_filteredTpes()), c.shown) << c.role;
        EXPECT_EQ(page->list()->model()->rowCount(), c.shown.size()) << c.role;
        EXPECT_TRUE(filter->isVisible());
    }

    currentAuth = session(R"(["MOB.Tpe.Dezidu"])", true);
    TpeManagementScreen other;
    EXPECT_EQ(other.roleFilter()->itemText(other.roleFilter()->count() - 1), QStringLiteral("Vendeur"));
}

TEST_F(TpeManagementScreenTest, ASwitchTogglesItsOwnTerminalUserAndReloads)
{
    backend->on("POST", kToggle + QStringLiteral("T-2")).reply(200).after(200ms);
    TpeManagementScreen* page = openTpe();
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
    ASSERT_TRUE(waitUntil([&] { return count("GET", kAllTpe) == loads + 1 && !page->isLoading(); }));

    backend->on("POST", kToggle + QStringLiteral("T-1")).reply(500);
    pressSwitch(page, 0);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Une erreur est survenue. Veuillez réessayer plus tard."); }));
    QTest::qWait(50);
    EXPECT_EQ(count("GET", kAllTpe), loads + 1) << "a failure reloads nothing";
    EXPECT_TRUE(page->tpes()[0].isActive) << "the row keeps its state";
}

TEST_F(TpeManagementScreenTest, WithoutTheRightTheSwitchesDoNothingAndAFailedLoadSaysItCouldNotRead)
{
    currentAuth = session(R"(["MOB.Customer.Edit"])", false);
    TpeManagementScreen* page = openTpe();
    pressSwitch(page, 1);
    QTest::qWait(100);
    EXPECT_EQ(count("POST", kToggle + QStringLiteral("T-2")), 0);

    backend->on("GET", kAllTpe).reply(500);
    root.reset();
    root = makeAppRoot(network);
    root->navigator().pushAndRemoveAll(new QWidget);
    auto* empty = new TpeManagementScreen;
    root->navigator().push(empty);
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
    std::function<void(Route&)> answer;
    backend->on("GET", kAllTpe).answerWith([&](const RecordedRequest&) { return listReply(active); });
    backend->on("POST", kToggle + QStringLiteral("T-2")).answerWith([&](const RecordedRequest&) {
        ++toggles;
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
        EXPECT_EQ(count("GET", kAllTpe), loads + 1);
        EXPECT_TRUE(page->tpes()[1].isActive) << "the card shows the switch the backend made";
        EXPECT_EQ(toggles, 1);

        // From the list read, the switch toggles again.
        answer = [](Route& route) { route.reply(200); };
        pressSwitch(page, 1);
        ASSERT_TRUE(waitUntil([&] { return count("GET", kAllTpe) == loads + 2 && !page->isLoading(); }));
        EXPECT_EQ(toggles, 2);
        EXPECT_FALSE(page->tpes()[1].isActive);
    }
}

// Until a list has come after a toggle left without an answer, that switch reads the list again
// instead of toggling (here the reads after the toggle fail: the card keeps its last known state).
TEST_F(TpeManagementScreenTest, UntilAListHasComeAfterALostToggleItsSwitchReadsTheListInsteadOfToggling)
{
    bool active = false;
    int toggles = 0;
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
        Route lost;
        lost.closeWithoutAnswer();
        return lost;
    });
    TpeManagementScreen* page = openTpe();
    const int loads = count("GET", kAllTpe);
    const TpeModel unverified = page->tpes()[1];
    failLoads = true;
    pressSwitch(page, 1);
    ASSERT_TRUE(waitUntil([&] { return shownMessage().startsWith(QStringLiteral("Changement de statut non confirmé")); }));
    const int readsTried = count("GET", kAllTpe) - loads;
    EXPECT_GE(readsTried, 1);
    ASSERT_EQ(page->tpes().size(), 4u) << "a failed read keeps the list";
    EXPECT_FALSE(page->tpes()[1].isActive);
    failLoads = false;

    auto* delegate = qobject_cast<TpeCardDelegate*>(page->list()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    emit delegate->switchPressed(unverified); // a press that reaches that switch all the same
    ASSERT_TRUE(waitUntil([&] { return count("GET", kAllTpe) == loads + readsTried + 1 && !page->isLoading(); }));
    EXPECT_EQ(toggles, 1) << "no second toggle";
    ASSERT_EQ(page->tpes().size(), 4u);
    EXPECT_TRUE(page->tpes()[1].isActive);
}

// One read of the list at a time: the read after a toggle, asked for while an older one runs, is
// made once that one has ended, and its newer list is the one shown.
TEST_F(TpeManagementScreenTest, AReadAskedForWhileOneRunsIsMadeAfterIt)
{
    bool active = false;
    int loadsAsked = 0;
    backend->on("GET", kAllTpe).answerWith([&](const RecordedRequest&) {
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
    RepliesReceived lists(QStringLiteral("TpeAccountApi/GetAllTpe"));
    const TpeModel pressed = page->tpes()[1];
    unawaited(page->_loadTpes()); // the older list: T-2 still inactive
    ASSERT_TRUE(waitUntil([&] { return loadsAsked == 2; }));
    unawaited(page->_toggleTpe(pressed)); // its read waits for the older one
    ASSERT_TRUE(waitUntil([&] { return active; }));
    QTest::qWait(100);
    EXPECT_EQ(loadsAsked, 2) << "no second read while one runs";
    EXPECT_TRUE(page->list()->isVisible()) << "the list stays shown meanwhile";
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return loadsAsked == 3 && lists.count() == 2 && !page->isLoading(); }));
    EXPECT_TRUE(page->tpes()[1].isActive) << "the newer list is shown";
}
