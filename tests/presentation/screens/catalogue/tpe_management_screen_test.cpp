#include "app/presentation/screens/catalogue/tpe_management_screen.h"

#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/recorded_requests.h"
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

TEST_F(TpeManagementScreenTest, WithoutTheRightTheSwitchesDoNothingAndAFailedLoadLooksEmpty)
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
    ASSERT_TRUE(waitUntil([&] { return !empty->isLoading(); }));
    auto* text = empty->findChild<QLabel*>(QStringLiteral("tpeEmpty"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("Aucun terminal (TPE) associé à ce compte."));
    saveScreenshots(*root, QStringLiteral("tpe_management_empty"));
}
