/*
 * Drives the service package list, creation page and detail page through clicks, keys and typed
 * text against scripted backend replies, then checks what is shown and which requests went out.
 * The fixture signs a session in, scripts default replies and opens the screens in order: main
 * screen, management hub, list, then creation or detail. A test replaces a reply just before the
 * step that needs it, and the latest script for an address is the one that answers. Request counts
 * add up over a whole test, so later checks compare with a count taken earlier. Waits poll a
 * condition, since loads, saves and page changes finish after the click that starts them.
 */
#include "app/presentation/screens/catalogue/create_service_package_screen.h"
#include "app/presentation/screens/catalogue/service_package_detail.h"
#include "app/presentation/screens/catalogue/service_packages_management_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/http_transport.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/catalogue/service_choice_delegate.h"
#include "app/presentation/screens/catalogue/service_line_delegate.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/recorded_requests.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kList = kApi + QStringLiteral("ServicePackages/GetAllServicePackages");
const QString kCreate = kApi + QStringLiteral("ServicePackages/CreateServicePackage");
// The id "S/1" holds a slash on purpose: it has to travel as "S%2F1", or it would split into two
// path segments and match neither this address nor the update one.
const QString kDetails = kApi + QStringLiteral("ServicePackages/S%2F1");
const QString kUpdate = kApi + QStringLiteral("ServicePackages/UpdateServicePackage/S%2F1");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");

// The first package carries its id under "servicePackageId" and the second under "id"; both keys
// have to read, as the list test opens the second one and expects "S-2".
const char* kPackages = R"([{"servicePackageId":"S/1","reference":"SP-Abc","label":"Soins visage","serviceCount":3},)"
                        R"({"id":"S-2","reference":"sp-xyz","label":"Massage","serviceCount":1}])";
// Catalogue order A, P, B, D; P is not a service.
const char* kCatalogue = R"([{"productid":"A","name":"Abonnement coupe","reference":"cp-2","isservice":true,"sellingprice":3000.5},)"
                         R"({"productid":"P","name":"Shampoing","reference":"SH","sellingprice":800},)"
                         R"({"productid":"B","name":"Brushing","reference":"BR-1","isservice":true,"sellingprice":5000},)"
                         R"({"productid":"C","name":"Coupe","reference":"C-1","isservice":true,"sellingprice":2000},)"
                         R"({"productid":"D","name":"Défrisage","reference":"DF","isservice":true,"sellingprice":7000}])";
// B is stored at 1500.5 with 2 uses while the catalogue sells it at 5000; C is stored with exactly
// the catalogue price, 2000, and 1 use. The editing test relies on C being equal: removed and
// added back, it leaves no difference to send.
const char* kDetailsBody = R"({"servicePackageId":"S/1","reference":"SP-Abc","label":"Soins visage","description":"Soin complet",)"
                           R"("contents":[{"productId":"B","reference":"BR-1","name":"Brushing","sellingPrice":1500.5,"totalConsumptions":2},)"
                           R"({"productId":"C","reference":"C-1","name":"Coupe","sellingPrice":2000,"totalConsumptions":1}]})";

// Takes the permissions as the text of a JSON array and pastes it in before the closing brace, so
// the argument must be valid JSON by itself, such as ["MOB.Catalog.Dezidu"].
ResultModel session(const char* permissions)
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-services","beneficiaryId":"B-7",)"
                                                R"("storagelocationId":"SL-1","permissions":)")
                                 + QString::fromLatin1(permissions) + QStringLiteral("}"));
}

// Keeps the order of the packages, so comparing the result with a list of labels checks order as
// well as content.
QStringList labels(const std::vector<ServicePackageSummary>& packages)
{
    QStringList out;
    for (const ServicePackageSummary& summary : packages)
        out << summary.label;
    return out;
}

// Ids in line order: a service added to the package is expected at the end, as in B, C, D.
QStringList lineIds(const ServicePackageDetail* page)
{
    QStringList out;
    for (const EditableServiceItem& line : page->editableServices())
        out << line.productId;
    return out;
}

} // namespace

// Fixture shared by the tests: it owns the simulated network and the root window, and its helpers
// walk from the main screen to each page. The helpers record a failure but do not stop the test
// that called them, because a fatal assertion only leaves the function it stands in.
class ServicePackagesTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines after it already script replies on backend.
        BackendTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        // Both rights are given by default; the read-only test replaces this session with one that
        // lacks "MOB.ServicePackage.Edit" before it opens a page.
        SignedInSession::instance().replace(session(R"(["MOB.Catalog.Dezidu","MOB.ServicePackage.Edit"])"));
        // The settings and register session replies serve the main screen that each test starts
        // from, not the package pages under test.
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession")).reply(404);
        backend->on("GET", kList).reply(200, kPackages);
        backend->on("GET", kProducts).reply(200, kCatalogue);
        backend->on("GET", kDetails).reply(200, kDetailsBody);
    }
    void TearDown() override
    {
        // The window and its screens go before the base tears down, so no screen outlives what the
        // base class set up for it.
        root.reset();
        BackendTest::TearDown();
    }

    // The list, opened from the management hub of the main screen, once loaded.
    ServicePackagesManagementScreen* openList()
    {
        // The new root is built before the assignment destroys the one held so far, so a test may
        // call openList several times, as the lost reply test does on each pass.
        root = makeAppRoot(network);
        auto* main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        // The tab is chosen only after the version check has ended, so the start-up work of the
        // main screen cannot interfere with the navigation that follows.
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        // The tab is found by its screen rather than by a fixed position, so the order of the tabs
        // can change without breaking the tests.
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == TabScreen::posProducts)
                main->selectTab(i);
        auto* hub = qobject_cast<PosProductsScreen*>(main->currentTab());
        EXPECT_NE(hub, nullptr);
        // Taken just before the click on the tile, so a higher count afterwards proves that the
        // list page asked for the packages itself.
        listLoadsBefore = count("GET", kList);
        hub->tile(ManagementScreen::servicePackages)->click();
        auto* page = top<ServicePackagesManagementScreen>();
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        return page;
    }
    CreateServicePackageScreen* openCreate(ServicePackagesManagementScreen* list)
    {
        list->findChild<QAbstractButton*>(QStringLiteral("servicePackagesAdd"))->click();
        auto* page = top<CreateServicePackageScreen>();
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        return page;
    }
    // Clicks the middle of the tile inside the grid's viewport, because visualRect is given in
    // viewport coordinates. Row 0 is "S/1" with the default list.
    ServicePackageDetail* openDetail(ServicePackagesManagementScreen* list, int row = 0)
    {
        QListView* grid = list->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        auto* page = top<ServicePackageDetail>();
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        return page;
    }
    // Waits until the top route is a T, as a page may arrive some turns of the event loop after
    // the click. On a timeout the failure is recorded and the result is null, because the last
    // cast gave null.
    template <typename T>
    T* top()
    {
        T* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = qobject_cast<T*>(root->navigator().topRoute())) != nullptr; }));
        return found;
    }
    // Dialogs are told apart by object name instead of by type. The pointer is set only when the
    // name matches, so a timeout returns null and the failure message gives the name that was
    // awaited.
    QWidget* dialog(const char* objectName)
    {
        QWidget* found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            QWidget* shown = root->navigator().topRoute();
            return shown && shown->objectName() == QLatin1String(objectName) && (found = shown);
        })) << objectName;
        return found;
    }
    // Looks the button up by object name below the given parent. A click on a disabled button does
    // nothing in Qt, so a test that presses one sees no effect rather than an error.
    static void press(QWidget* parent, const QString& name)
    {
        auto* button = parent->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    // Chooses or drops a service by its row's top line.
    static void toggle(CreateServicePackageScreen* page, const QString& productId)
    {
        // The position in services() is used as the row in the list view, so the search has to be
        // empty when this is called. With the default catalogue B is at position 1, since P is not
        // among the services.
        const std::vector<ProductModel>& services = page->services();
        const auto found = std::find_if(services.begin(), services.end(), [&](const ProductModel& p) { return p.productId == productId; });
        ASSERT_NE(found, services.end());
        QListView* list = page->list();
        const QRect row = list->visualRect(list->model()->index(int(found - services.begin()), 0));
        // The click goes to the part of the row that toggleRect gives, away from the row's number
        // fields, which have their own inputs.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ServiceChoiceDelegate::toggleRect(row).center());
    }
    static void pressLine(ServicePackageDetail* page, const QString& productId, ServiceLineDelegate::Button button)
    {
        QListView* list = page->servicesList();
        const std::vector<EditableServiceItem>& lines = page->editableServices();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].productId == productId) {
                // The buttons of a line are reached by geometry, not as child widgets: buttonRect
                // works out the place from the row, the line's own values and the font. The line
                // must therefore be the current one, as its text can change after an edit.
                const QRect row = list->visualRect(list->model()->index(int(i), 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  ServiceLineDelegate::buttonRect(row, lines[i], list->font(), button).center());
                return;
            }
        ADD_FAILURE() << "no line " << productId.toStdString();
    }
    // Counts requests since the start of the test, failed ones included, and an address matches in
    // its encoded form.
    int count(const QByteArray& method, const QString& address) const { return requestCount(*backend, method, address); }
    RecordedRequest lastSent(const QByteArray& method) const { return lastRequestOf(*backend, method); }
    // The leading colons are needed: without them the name would find this member, which takes no
    // argument, and hide the free function.
    QString shownMessage() const { return ::shownMessage(root->navigator()); }
    // Types into a dialog's input and confirms it.
    void confirm(QWidget* box, const char* input, const QString& text)
    {
        box->findChild<QLineEdit*>(QString::fromLatin1(input))->setText(text);
        // Relies on a naming rule: the confirm button is called after the dialog, as "priceDialog"
        // and "priceDialogConfirm".
        press(box, box->objectName() + QStringLiteral("Confirm"));
        // A short turn of the event loop lets an accepted dialog close, so that a dialog still on
        // top afterwards is one that refused its input.
        QTest::qWait(30);
    }

    // Declared before root, so it is also destroyed after it: members go in reverse order, and the
    // window is built on this network.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    int listLoadsBefore = 0; // the selling tab loads the packages too
};

// ---- the list ------------------------------------------------------------------------------------

TEST_F(ServicePackagesTest, TheListShowsSearchesAndKeepsItsTilesWhenAReloadFails)
{
    // Replaces the default reply before the page opens, so the very first load is the empty one.
    backend->on("GET", kList).reply(200, "[]");
    ServicePackagesManagementScreen* page = openList();
    EXPECT_GT(count("GET", kList), listLoadsBefore);
    auto* body = page->findChild<QStackedWidget*>();
    EXPECT_EQ(body->currentWidget()->objectName(), QStringLiteral("servicePackagesEmpty"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("servicePackagesEmptyText"))->text(), QStringLiteral("No display value."));
    EXPECT_EQ(shownMessage(), QString()) << "an empty list is no failure";

    backend->on("GET", kList).reply(200, kPackages);
    press(page, QStringLiteral("servicePackagesRefresh"));
    // Waiting for the two packages as well as for the end of loading keeps the check from passing
    // on the empty list that was there before the press.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->packages().size() == 2; }));
    EXPECT_EQ(PosServicePackageTile::countText(page->packages().front()), QStringLiteral("Services: 3"));
    saveScreenshots(*root, QStringLiteral("service_packages_list"));

    // The searches run one after the other on the same field. The last one is empty and brings
    // both tiles back, which the reload checks below count on when they expect two labels.
    const struct {
        const char* search;
        QStringList shown;
    } searches[] = {
        {"ABC", {"Soins visage"}}, // a part of the reference, in another case
        {"sp-", {"Soins visage", "Massage"}},
        {"MASS", {"Massage"}},
        {"zzz", {}},
        {"", {"Soins visage", "Massage"}},
    };
    for (const auto& search : searches) {
        // The shown packages are read straight after the text is set, with no wait: the filter
        // works on the packages already held and applies at once.
        page->searchInput()->setText(QString::fromUtf8(search.search));
        EXPECT_EQ(labels(page->shownPackages()), search.shown) << search.search;
    }

    // A reply that is not the whole list (an error, no list, a package that does not read) keeps
    // the tiles and says why.
    const char* const notWhole[] = {"{}", R"([{"servicePackageId":"S/1","label":"Soins visage"}, 7])"};
    // The second reply holds one good package and the number 7. It must be refused as a whole,
    // otherwise "Massage" would vanish from the list as if it had been deleted.
    for (const char* reply : notWhole) {
        backend->on("GET", kList).reply(200, reply);
        press(page, QStringLiteral("servicePackagesRefresh"));
        ASSERT_TRUE(waitUntil([&] { return page->listState().failure().has_value() && !page->isLoading(); })) << reply;
        EXPECT_EQ(labels(page->shownPackages()), QStringList({"Soins visage", "Massage"})) << reply;
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("servicePackagesNotice"))->text(),
                  QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
        // A good load ends each pass and clears the failure. Without it the next pass would find
        // the old failure still set and stop waiting before its own reply arrives.
        backend->on("GET", kList).reply(200, kPackages);
        press(page, QStringLiteral("servicePackagesRefresh"));
        ASSERT_TRUE(waitUntil([&] { return !page->listState().failure() && !page->isLoading(); })) << reply;
    }

    // Enter on the current tile opens its package.
    page->grid()->setCurrentIndex(page->grid()->model()->index(1, 0));
    // Row 1 is "Massage", so the page that opens must carry "S-2"; a page opened for the first
    // tile would show "S/1".
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_EQ(top<ServicePackageDetail>()->servicePackageId(), QStringLiteral("S-2"));
}

// ---- creation ------------------------------------------------------------------------------------

TEST_F(ServicePackagesTest, ACatalogueWithoutServicesOffersNothing)
{
    // P has no "isservice" key, and a product without it counts as an ordinary one, so the page
    // has nothing to offer.
    backend->on("GET", kProducts).reply(200, R"([{"productid":"P","name":"Shampoing","sellingprice":800}])");
    CreateServicePackageScreen* page = openCreate(openList());
    EXPECT_TRUE(page->services().empty());
    EXPECT_EQ(page->emptyText(), QStringLiteral("Aucun service disponible.\nMarquez un produit \"service\" pour le voir ici."));
    EXPECT_FALSE(page->createButton()->isEnabled());
    page->referenceInput()->setText(QStringLiteral("SP-9"));
    page->labelInput()->setText(QStringLiteral("Forfait"));
    // The button is disabled, so the method is called directly to reach the check behind it. The
    // reference and the label are filled first, leaving the lack of a service as the only reason
    // to refuse. waitFor runs the event loop until the coroutine ends.
    QCoro::waitFor(page->_createServicePackage());
    EXPECT_EQ(shownMessage(), QStringLiteral("Sélectionnez au moins un service"));
    EXPECT_EQ(count("POST", kCreate), 0);
}

TEST_F(ServicePackagesTest, CreationSendsTheChoiceInItsOrderWithTheHeldValues)
{
    ServicePackagesManagementScreen* list = openList();
    CreateServicePackageScreen* page = openCreate(list);
    QStringList ids;
    for (const ProductModel& service : page->services())
        ids << service.productId;
    EXPECT_EQ(ids, QStringList({"A", "B", "C", "D"})) << "services only, in catalogue order";

    // B first: 1 and its selling price; the search hides it without dropping it.
    toggle(page, QStringLiteral("B"));
    // A row has inputs only while its service is chosen: this call gives null once the service is
    // dropped.
    ServiceRowInputs* b = page->rowInputs(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->consumptionsInput()->text(), QStringLiteral("1"));
    EXPECT_EQ(b->priceInput()->text(), QStringLiteral("5000"));
    page->searchInput()->setText(QStringLiteral("ZZZ"));
    EXPECT_EQ(page->emptyText(), QStringLiteral("Aucun service trouvé"));
    page->searchInput()->setText(QStringLiteral("CP-"));
    EXPECT_EQ(page->_filteredServices().size(), 1u) << "a reference in another case";
    // The clear action empties the field as the user would, and all four services return. The
    // search must be empty again before the next toggle, which counts rows in the full list.
    page->searchInput()->findChild<QAction*>(QStringLiteral("serviceSearchClear"))->trigger();
    EXPECT_EQ(page->_filteredServices().size(), 4u);
    EXPECT_TRUE(page->isSelected(QStringLiteral("B")));
    // The number on the button is the count of chosen services, and it includes those a search has
    // hidden.
    EXPECT_EQ(page->createButton()->text(), QStringLiteral("Créer (1)"));

    // Consumptions that do not read are refused on screen with their reason; 1 stays held.
    const std::pair<const char*, const char*> refusedConsumptions[] = {
        {"0", "Le nombre doit être supérieur à 0"}, {"-2", "Le nombre ne peut pas être négatif"}, {"abc", "Nombre invalide : chiffres seulement"}};
    // Each refused text replaces the previous one in the field, and the last, "abc", is left
    // there. The request still carries 1, and the field is checked again after A has been edited.
    for (const auto& [typed, why] : refusedConsumptions) {
        b->consumptionsInput()->setText(QString::fromLatin1(typed));
        EXPECT_EQ(b->consumptionsError(), QString::fromUtf8(why)) << typed;
    }
    EXPECT_EQ(page->request().totalConsumptions, std::vector<qint64>({1}));

    // A second, shown at its catalogue price as it is; cents are refused with their reason, a
    // grouped price then an emptied field keeps 2 500; dropping and choosing again starts over.
    toggle(page, QStringLiteral("A"));
    // Fetched again after A is dropped and chosen anew: the first pointer belongs to inputs of a
    // row that no longer exists for the page.
    ServiceRowInputs* a = page->rowInputs(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->priceInput()->text(), QStringLiteral("3000.5"));
    EXPECT_EQ(a->priceError(), QString()) << "nothing typed yet";
    // The comma is read as a decimal mark, so "2500,5" means 2500.5 and is refused, while the
    // catalogue's own 3000.5 above raises no error until something is typed.
    a->priceInput()->setText(QStringLiteral("2500,5"));
    EXPECT_EQ(a->priceError(), QStringLiteral("Montant entier attendu : le F CFA n'a pas de centimes"));
    a->priceInput()->setText(QStringLiteral("2 500"));
    // The 4 typed here must be lost when A is dropped: the row returns with 1, and the request at
    // the end of the test sends 1 for A.
    a->consumptionsInput()->setText(QStringLiteral("4"));
    toggle(page, QStringLiteral("A"));
    EXPECT_EQ(page->rowInputs(QStringLiteral("A")), nullptr);
    toggle(page, QStringLiteral("A"));
    a = page->rowInputs(QStringLiteral("A"));
    EXPECT_EQ(a->consumptionsInput()->text(), QStringLiteral("1"));
    EXPECT_EQ(a->priceInput()->text(), QStringLiteral("3000.5"));
    // Reading "2 500" sets the held price to 2500; the emptied field then shows an error without
    // changing it. The request sent later has 2500.0 for A although its field is blank.
    a->priceInput()->setText(QStringLiteral("2 500"));
    a->priceInput()->setText(QString());
    EXPECT_EQ(a->priceError(), QStringLiteral("Champ requis"));
    EXPECT_EQ(b->consumptionsInput()->text(), QStringLiteral("abc")) << "the other row keeps its input";
    saveScreenshots(*root, QStringLiteral("service_package_create"));

    // The form's own checks, in order, before anything is sent.
    const struct {
        const char* reference;
        const char* label;
        const char* message;
    } checks[] = {
        {"   ", "Forfait", "La référence est requise"},
        {"SP-9", "  ", "Le libellé est requis"},
    };
    // Each pass breaks one field only, so the message shown can come from that field alone. Blanks
    // count as empty in both.
    for (const auto& check : checks) {
        page->referenceInput()->setText(QString::fromUtf8(check.reference));
        page->labelInput()->setText(QString::fromUtf8(check.label));
        page->createButton()->click();
        EXPECT_EQ(shownMessage(), QString::fromUtf8(check.message));
    }
    EXPECT_EQ(count("POST", kCreate), 0);

    // A refusal keeps everything and says the backend's own words.
    page->referenceInput()->setText(QStringLiteral(" SP-9 "));
    page->labelInput()->setText(QStringLiteral("Forfait"));
    // A description made of blanks is left out of the request altogether: the body compared below
    // has no "description" key.
    page->descriptionInput()->setText(QStringLiteral("   "));
    backend->on("POST", kCreate).reply(400, R"({"message":"Référence déjà utilisée"})");
    page->createButton()->click();
    // The count alone rises as soon as the request leaves, before its reply has been handled, so
    // the wait also needs the page to have stopped creating.
    ASSERT_TRUE(waitUntil([&] { return count("POST", kCreate) == 1 && !page->isCreating(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Référence déjà utilisée"));
    // A 400 is a clear answer that nothing was made. Only a lost reply leaves the creation
    // unconfirmed and calls for a look-up.
    EXPECT_FALSE(page->isUnconfirmed());
    EXPECT_EQ(root->navigator().topRoute(), page);
    EXPECT_EQ(page->selectedServices().size(), 2u);
    // The blanks around the reference stay in the field; they are trimmed only in the request,
    // which carries "SP-9".
    EXPECT_EQ(page->referenceInput()->text(), QStringLiteral(" SP-9 "));

    // A double press sends once; success closes the page and the list reloads.
    backend->on("POST", kCreate).reply(201, R"({"id":"S-3"})").after(std::chrono::milliseconds(300));
    const int loads = count("GET", kList);
    page->createButton()->click();
    // The accepted reply is delayed by 300 ms, so this second press falls while the first send is
    // still under way and must be ignored.
    page->createButton()->click();
    // The list is asked before the package is sent (should its reply be lost), then reloaded.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == list && count("GET", kList) == loads + 2; }));
    // One request was refused and one accepted: a total of 2 shows that the second press sent
    // nothing.
    EXPECT_EQ(count("POST", kCreate), 2);
    EXPECT_EQ(shownMessage(), QStringLiteral("Package de service créé avec succès"));
    // The three lists go by position: B with 1 and 5000.0, then A with 1 and 2500.0. B comes first
    // because it was chosen first, although A precedes it in the catalogue.
    const RecordedRequest sent = lastSent("POST");
    EXPECT_EQ(sent.json(), rec::Json::parse(R"({"reference":"SP-9","label":"Forfait","productIds":["B","A"],)"
                                            R"("totalConsumptions":[1,1],"sellingPrices":[5000.0,2500.0]})"));
    // Looks at the raw text, since a comparison of parsed numbers may treat 5000 and 5000.0 as the
    // same value while the price has to be written with its decimal part.
    EXPECT_TRUE(sent.body.contains("5000.0")) << sent.body.toStdString();
}

// The numbers of a row go through the amount reader: an exponent or a scanned barcode never reads
// as a price or a number of uses; what does not read is shown refused and the held value stays.
TEST_F(ServicePackagesTest, ARowReadsItsNumbersAsTypedAmounts)
{
    ServicePackagesManagementScreen* list = openList();
    CreateServicePackageScreen* page = openCreate(list);
    toggle(page, QStringLiteral("B"));
    ServiceRowInputs* b = page->rowInputs(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    // The same text goes into both fields, yet the rules differ: "0" is a valid price but not a
    // valid number of uses. "1 500" reads as 1500 because the space splits off three digits, while
    // "15 00" does not read.
    const struct {
        const char* typed;
        std::optional<qint64> consumptions; // none when refused
        std::optional<double> price;        // none when refused
    } cases[] = {
        {"2e5", std::nullopt, std::nullopt},
        {"4006381333931", std::nullopt, std::nullopt},
        {"1 500", 1500, 1500.0},
        {"15 00", std::nullopt, std::nullopt},
        {"2,5", std::nullopt, std::nullopt},
        {"0", std::nullopt, 0.0},
        {"-2", std::nullopt, std::nullopt},
        {" 12 ", 12, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both fields get a known good value first, so a refusal has something to fall back on.
        // For "0" the request must then hold 7 uses, the value kept, and a price of 0.0, the value
        // read.
        b->consumptionsInput()->setText(QStringLiteral("7"));
        b->priceInput()->setText(QStringLiteral("5000"));
        b->consumptionsInput()->setText(QString::fromLatin1(c.typed));
        b->priceInput()->setText(QString::fromLatin1(c.typed));
        // The request is taken after both texts are set, so it shows what would be sent while a
        // refused text is still in its field.
        const CreateServicePackageRequest held = page->request();
        EXPECT_EQ(b->consumptionsError().isEmpty(), c.consumptions.has_value());
        EXPECT_EQ(held.totalConsumptions, std::vector<qint64>({c.consumptions.value_or(7)}));
        EXPECT_EQ(b->priceError().isEmpty(), c.price.has_value());
        // The size is checked with a fatal assertion because the next line indexes the list.
        ASSERT_EQ(held.sellingPrices.size(), 1u);
        EXPECT_EQ(held.sellingPrices[0], c.price.value_or(5000.0));
    }
}

// ---- detail and editing --------------------------------------------------------------------------

TEST_F(ServicePackagesTest, SavesSendOnlyWhatDiffersFromTheStoredPackage)
{
    // The description is put in after parsing, so one stored package serves all the cases and
    // blanks such as " Soin " reach the comparison untouched.
    const auto storedWith = [](const char* description) {
        rec::Json json = rec::Json::parse(R"({"id":"S","label":"Soins","contents":[{"productId":"B","sellingPrice":1500.5,"totalConsumptions":2}]})");
        json["description"] = description;
        return ServicePackageDetails::fromJson(json);
    };
    // Equal to the stored line in price and uses. The stored package gives no reference or name
    // for B, so "nothing changed" also shows that those two are not compared.
    const std::vector<EditableServiceItem> same{{"B", "BR", "Brushing", 1500.5, 2}};
    // Typed texts are trimmed before the comparison, but the stored description is not: with "
    // Soin " stored and typed, "Soin" differs from the stored text and is sent. An emptied label
    // counts as unchanged, whereas an emptied description is a real change and is sent as "".
    const struct {
        const char* what;
        const char* storedDescription;
        const char* label;
        const char* description;
        std::vector<EditableServiceItem> lines;
        QStringList removed;
        const char* sent; // or the message
    } cases[] = {
        {"nothing changed", "Soin", "Soins ", "Soin ", same, {}, "Aucune modification fournie"},
        {"an emptied label", "Soin", "  ", "Soin", same, {}, "Aucune modification fournie"},
        {"blanks around the stored description", " Soin ", "Soins", " Soin ", same, {}, R"({"description":"Soin"})"},
        {"an emptied description", "Soin", "Soins", "  ", same, {}, R"({"description":""})"},
        {"a new label, trimmed", "Soin", " Soins+ ", "Soin", same, {}, R"({"label":"Soins+"})"},
        {"a price rounded by hand", "Soin", "Soins", "Soin", {{"B", "BR", "Brushing", 1501, 2}}, {},
         R"({"addOrUpdateItems":[{"productId":"B","sellingPrice":1501.0,"totalConsumptions":2}]})"},
        {"a line removed", "Soin", "Soins", "Soin", {}, {"B"}, R"({"removeProductIds":["B"]})"},
        {"no consumption", "Soin", "Soins", "Soin", {{"B", "", "", 10, 0}}, {}, "Le nombre de consommations doit etre strictement positif"},
        {"a negative price", "Soin", "Soins", "Soin", {{"B", "", "", -1, 1}}, {}, "Le prix de vente ne peut pas etre negatif"},
    };
    for (const auto& c : cases) {
        // updateFor needs no open page: it takes the stored package and the edited values, and
        // gives either a request to send or a message explaining why there is none.
        const ServicePackageDetail::Update update = ServicePackageDetail::updateFor(
            storedWith(c.storedDescription), QString::fromUtf8(c.label), QString::fromUtf8(c.description), c.lines, c.removed);
        // The first character tells the two kinds of expectation apart: JSON starts with a brace,
        // and the messages do not.
        if (c.sent[0] == '{') {
            ASSERT_TRUE(std::holds_alternative<UpdateServicePackageRequest>(update)) << c.what;
            EXPECT_EQ(std::get<UpdateServicePackageRequest>(update).toJson(), rec::Json::parse(c.sent)) << c.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(update)) << c.what;
            EXPECT_EQ(std::get<QString>(update), QString::fromUtf8(c.sent)) << c.what;
        }
    }
}

// Follows one long edit from opening to reload. The steps build on each other: B gets 3 uses and a
// price of 2500, C is removed and returns, D comes and goes, and the single accepted update must
// hold the net result of all that.
TEST_F(ServicePackagesTest, EditingThroughTheDialogsSendsOneUpdateAndReloads)
{
    ServicePackagesManagementScreen* list = openList();
    ServicePackageDetail* page = openDetail(list);
    EXPECT_EQ(count("GET", kDetails), 1) << "the id travels as one encoded segment";
    EXPECT_EQ(page->title(), QStringLiteral("Soins visage"));
    EXPECT_EQ(page->countText(), QStringLiteral("2 service(s)"));
    // The line shows 1500.5 rounded to 1 501, with a narrow no-break space between the groups.
    // Only the text is rounded: the price dialog below still opens with 1500.5.
    EXPECT_EQ(ServiceLineDelegate::summaryText(page->editableServices().front()), QString::fromUtf8("1\u202F501 XOF — 2 consommation(s)"));
    EXPECT_EQ(page->shownActions(), QStringList({"servicePackageEdit", "servicePackageDelete"}));
    saveScreenshots(*root, QStringLiteral("service_package_detail_view"));

    press(page, QStringLiteral("servicePackageEdit"));
    // Editing swaps the whole set of actions, so editing and deleting cannot be started while
    // changes are pending.
    EXPECT_EQ(page->shownActions(), QStringList({"servicePackageAddService", "servicePackageCancel", "servicePackageSave"}));

    // The price dialog holds the stored price as it is; its cents are refused with their reason,
    // and leaving the dialog changes nothing.
    pressLine(page, QStringLiteral("B"), ServiceLineDelegate::Button::price);
    QWidget* box = dialog("priceDialog");
    EXPECT_EQ(box->findChild<QLineEdit*>(QStringLiteral("priceDialogInput"))->text(), QStringLiteral("1500.5"));
    saveScreenshots(*root, QStringLiteral("service_package_price_dialog"));
    confirm(box, "priceDialogInput", QStringLiteral("1500.5"));
    EXPECT_EQ(root->navigator().topRoute(), box);
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("priceDialogError"))->text(),
              QStringLiteral("Montant entier attendu : le F CFA n'a pas de centimes"));
    press(box, QStringLiteral("priceDialogCancel"));
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
    // Saving right after the cancelled dialog proves that neither the dialog nor the rounded
    // display left a difference behind. The page stays in editing mode, as the next steps go on
    // changing lines.
    press(page, QStringLiteral("servicePackageSave"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Aucune modification fournie"));

    // Consumptions that do not read keep the dialog open.
    pressLine(page, QStringLiteral("B"), ServiceLineDelegate::Button::consumptions);
    box = dialog("consumptionsDialog");
    const std::pair<const char*, const char*> refused[] = {
        {"0", "Le nombre doit être supérieur à 0"}, {"-1", "Le nombre ne peut pas être négatif"}, {"abc", "Nombre invalide : chiffres seulement"}};
    // The same dialog pointer serves all three attempts, which works only because a refusal leaves
    // the dialog open.
    for (const auto& [typed, why] : refused) {
        confirm(box, "consumptionsDialogInput", QString::fromLatin1(typed));
        EXPECT_EQ(root->navigator().topRoute(), box) << typed;
        EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("consumptionsDialogError"))->text(), QString::fromUtf8(why));
    }
    saveScreenshots(*root, QStringLiteral("service_package_consumptions_dialog"));
    // A valid number closes the dialog, and confirm waits long enough for the next click to reach
    // the page below.
    confirm(box, "consumptionsDialogInput", QStringLiteral("3"));
    pressLine(page, QStringLiteral("B"), ServiceLineDelegate::Button::price);
    confirm(dialog("priceDialog"), "priceDialogInput", QStringLiteral("2 500"));
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
    EXPECT_EQ(page->editableServices().front().sellingPrice, 2500);
    EXPECT_EQ(page->editableServices().front().totalConsumptions, 3);

    // C removed then added back: the catalogue's values equal the stored ones, so it is not
    // sent. D added then removed is sent as removed. The sheet never offers a line there.
    pressLine(page, QStringLiteral("C"), ServiceLineDelegate::Button::remove);
    // The removed ids are kept apart from the lines, so the update can name a service that is no
    // longer among them.
    EXPECT_EQ(page->removedProductIds(), QStringList({"C"}));
    press(page, QStringLiteral("servicePackageAddService"));
    QWidget* sheet = dialog("addServiceSheet");
    auto* offered = sheet->findChild<QListView*>(QStringLiteral("addServiceList"));
    QStringList names;
    for (int row = 0; row < offered->model()->rowCount(); ++row)
        names << offered->model()->index(row, 0).data().toString();
    // B is absent because it is still a line of the package, and P because it is not a service. C
    // is offered again since it has just been removed.
    EXPECT_EQ(names, QStringList({"Abonnement coupe", "Coupe", "Défrisage"}));
    saveScreenshots(*root, QStringLiteral("service_package_add_sheet"));
    sheet->findChild<QLineEdit*>(QStringLiteral("addServiceSearch"))->setText(QStringLiteral(" c-1 "));
    // The click below takes row 0, so the search must first have left exactly one row. Blanks and
    // case are ignored: " c-1 " finds the reference "C-1".
    ASSERT_EQ(offered->model()->rowCount(), 1);
    QTest::mouseClick(offered->viewport(), Qt::LeftButton, {}, offered->visualRect(offered->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return lineIds(page) == QStringList({"B", "C"}); }));
    // Adding C back also takes it off the removed ids; otherwise the update would ask to remove a
    // service that the page still shows.
    EXPECT_TRUE(page->removedProductIds().isEmpty());
    press(page, QStringLiteral("servicePackageAddService"));
    sheet = dialog("addServiceSheet");
    sheet->findChild<QLineEdit*>(QStringLiteral("addServiceSearch"))->setText(QStringLiteral("DF"));
    // Each opening builds a new sheet, so the list is looked up again instead of reusing the
    // pointer from the first one.
    offered = sheet->findChild<QListView*>(QStringLiteral("addServiceList"));
    QTest::mouseClick(offered->viewport(), Qt::LeftButton, {}, offered->visualRect(offered->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return lineIds(page) == QStringList({"B", "C", "D"}); }));
    EXPECT_EQ(page->editableServices().back().totalConsumptions, 1);
    saveScreenshots(*root, QStringLiteral("service_package_detail_edit"));
    // D was never stored in the package, yet removing its line is recorded like any other removal
    // and ends up in "removeProductIds".
    pressLine(page, QStringLiteral("D"), ServiceLineDelegate::Button::remove);

    // A refused update keeps the edits; an accepted one reloads the package.
    backend->on("PUT", kUpdate).reply(400, "{}");
    press(page, QStringLiteral("servicePackageSave"));
    // Waits for the end of the save, not just for the request, since the message and the editing
    // state are settled by the reply.
    ASSERT_TRUE(waitUntil([&] { return count("PUT", kUpdate) == 1 && !page->isSaving(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Erreur lors de la mise a jour"));
    EXPECT_TRUE(page->isEditing());
    EXPECT_EQ(page->editableServices().front().sellingPrice, 2500);

    backend->on("PUT", kUpdate).reply(200, "{}");
    // The title changes in this reply, so seeing the new one proves that the page read the package
    // again rather than keeping its own copy. The replacement works on a temporary byte array and
    // leaves the constant as it is.
    backend->on("GET", kDetails).reply(200, QByteArray(kDetailsBody).replace("Soins visage", "Soins du visage"));
    // A different button from the save action used above; it leads to the same update and reload.
    page->findChild<QAbstractButton*>(QStringLiteral("servicePackageUpdate"))->click();
    ASSERT_TRUE(waitUntil([&] { return count("GET", kDetails) == 2 && !page->isLoading(); }));
    // C is left out, as its price of 2000 and its single use equal the stored values. B differs in
    // both values and is sent whole.
    EXPECT_EQ(lastSent("PUT").json(), rec::Json::parse(R"({"addOrUpdateItems":[{"productId":"B","sellingPrice":2500.0,)"
                                                       R"("totalConsumptions":3}],"removeProductIds":["D"]})"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Package de service mis a jour avec succes."));
    EXPECT_FALSE(page->isEditing());
    EXPECT_EQ(page->title(), QStringLiteral("Soins du visage"));

    // A failed reload leaves nothing to show.
    backend->on("GET", kDetails).reply(500, "{}");
    // Called directly because the page has no edit left to save that would start a reload.
    QCoro::waitFor(page->_loadDetails());
    EXPECT_EQ(page->title(), QStringLiteral("Package de service"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("servicePackageMissing"))->isVisible());
    EXPECT_TRUE(page->shownActions().isEmpty());

    // Back on the list, an edited package keeps its old label until a reload.
    const int loads = count("GET", kList);
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == list; }));
    // Gives an unwanted request time to leave before the count is compared: something that must
    // not happen cannot be awaited.
    QTest::qWait(50);
    EXPECT_EQ(count("GET", kList), loads);
    EXPECT_EQ(labels(list->packages()).front(), QStringLiteral("Soins visage"));
}

// The session is replaced before any page opens, so the pages see the reduced rights from the
// start. The reply has neither contents nor description, which also covers the texts shown for an
// empty package.
TEST_F(ServicePackagesTest, WithoutTheEditRightAPackageIsReadOnly)
{
    SignedInSession::instance().replace(session(R"(["MOB.Catalog.Dezidu"])"));
    backend->on("GET", kDetails).reply(200, R"({"servicePackageId":"S/1","reference":"SP-Abc","label":"Vide"})");
    ServicePackageDetail* page = openDetail(openList());
    EXPECT_TRUE(page->shownActions().isEmpty());
    EXPECT_EQ(page->countText(), QStringLiteral("0 service(s)"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("servicePackageNoLines"))->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("servicePackageDescriptionView"))->text(), QStringLiteral("Aucune description"));
}

TEST_F(ServicePackagesTest, DeletionAsksFirstAndReloadsTheListOnlyWhenDone)
{
    ServicePackagesManagementScreen* list = openList();
    ServicePackageDetail* page = openDetail(list);
    // Reading and deleting share one address and differ only by method, so this reply leaves the
    // default GET in place.
    backend->on("DELETE", kDetails).reply(409, "{}");

    press(page, QStringLiteral("servicePackageDelete"));
    press(dialog("deleteServicePackageDialog"), QStringLiteral("deleteServicePackageCancel"));
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
    QTest::qWait(50);
    // Checked after the dialog has closed and a short wait, so that a request sent in spite of the
    // cancel would be counted.
    EXPECT_EQ(count("DELETE", kDetails), 0);

    press(page, QStringLiteral("servicePackageDelete"));
    saveScreenshots(*root, QStringLiteral("service_package_delete_dialog"));
    press(dialog("deleteServicePackageDialog"), QStringLiteral("deleteServicePackageConfirm"));
    ASSERT_TRUE(waitUntil([&] { return count("DELETE", kDetails) == 1 && !page->isSaving(); }));
    // A 409 gets its own explanation, and the page stays on top so that the package can still be
    // read.
    EXPECT_EQ(shownMessage(), QStringLiteral("Suppression impossible : ce package a peut-être déjà été vendu."));
    EXPECT_EQ(root->navigator().topRoute(), page);

    // A 204 has no body, and the status alone counts as success.
    backend->on("DELETE", kDetails).reply(204);
    const int loads = count("GET", kList);
    press(page, QStringLiteral("servicePackageDelete"));
    press(dialog("deleteServicePackageDialog"), QStringLiteral("deleteServicePackageConfirm"));
    // Exactly one more load is expected: the earlier refusal and the cancelled dialog must not
    // have reloaded the list.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == list && count("GET", kList) == loads + 1; }));
}

// A service package whose reply is lost may have been made: before it is sent again, the list is
// asked for a package of that reference and label that was not listed before it was sent (an
// earlier one of the same reference and label is never taken for it).
TEST_F(ServicePackagesTest, AServicePackageWhoseReplyIsLostIsLookedUpBeforeItIsSentAgain)
{
    // S-3 already has the reference and label that the test will type. It stands for an older
    // package that must not be mistaken for the new one.
    const QByteArray before = R"([{"id":"S-2","reference":"sp-xyz","label":"Massage","serviceCount":1},)"
                              R"({"id":"S-3","reference":"SP-9","label":"Forfait","serviceCount":1}])";
    // S-4 is the new package, written as "sp-9" and "forfait": the look-up has to match without
    // regard to case, and to pick it because its id was not in the earlier list.
    const QByteArray withNew = R"([{"id":"S-2","reference":"sp-xyz","label":"Massage","serviceCount":1},)"
                            R"({"id":"S-3","reference":"SP-9","label":"Forfait","serviceCount":1},)"
                            R"({"id":"S-4","reference":"sp-9","label":"forfait","serviceCount":1}])";
    // S-4 is new and has the right reference but the label "Forfait soir", so a match on the
    // reference alone would wrongly report the creation as done.
    const QByteArray otherLabel = R"([{"id":"S-2","reference":"sp-xyz","label":"Massage","serviceCount":1},)"
                                  R"({"id":"S-3","reference":"SP-9","label":"Forfait","serviceCount":1},)"
                                  R"({"id":"S-4","reference":"SP-9","label":"Forfait soir","serviceCount":1}])";
    // The three outcomes after a lost reply: the package is found, the list arrives without it, or
    // no list arrives and nothing can be said yet.
    enum class Told { made, notMade, notConfirmed };
    const struct {
        const char* name;
        std::optional<QByteArray> after; // the list once the package is sent; none: it does not come
        Told told;
    } cases[] = {
        {"a new package of that reference and label", withNew, Told::made},
        {"only the earlier one", before, Told::notMade},
        {"a new one of that reference only", otherLabel, Told::notMade},
        {"no list after the send", std::nullopt, Told::notConfirmed},
    };
    HttpTransport::defaultTimeLimit = std::chrono::milliseconds(1000); // a request that never gets its answer gives up after this
    for (const LostReply& loss : lostReplies()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(loss.name) + ", " + c.name);
            // The unsettled writes live in one shared instance, so one left over from the previous
            // pass, with the same reference and label, would otherwise be met again here.
            UnsettledWrites::instance().removeAll();
            // The previous pass left its own script on this address, so the plain list is put back
            // before the pages open.
            backend->on("GET", kList).reply(200, kPackages);
            ServicePackagesManagementScreen* list = openList();
            CreateServicePackageScreen* page = openCreate(list);
            // The page is destroyed when it closes, and this pointer then becomes null. The waits
            // below test it before they touch the page, which may already be gone.
            QPointer<CreateServicePackageScreen> alive(page);
            toggle(page, QStringLiteral("B"));
            page->referenceInput()->setText(QStringLiteral("SP-9"));
            page->labelInput()->setText(QStringLiteral("Forfait"));
            const int sentBefore = count("POST", kCreate);
            // Shared with the scripted reply, so the test can change which list is given after the
            // send without scripting the address again; the last case does so.
            auto after = std::make_shared<std::optional<QByteArray>>(c.after);
            listBeforeAndAfterCreation(*backend, kList, kCreate, before, after);
            loss.lose(backend->on("POST", kCreate));
            page->createButton()->click();
            // Covers both endings: a page that has closed because the package was found, and one
            // that stays open and has finished its attempt.
            ASSERT_TRUE(waitUntil([&] { return count("POST", kCreate) == sentBefore + 1 && (alive.isNull() || !page->isCreating()); }));
            switch (c.told) {
            case Told::made:
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "made: the page closes";
                EXPECT_EQ(shownMessage(), QStringLiteral("Package de service créé avec succès"));
                break;
            case Told::notMade:
                // Not found yet: being checked until the settle time; a press looks it up and sends
                // nothing. Past the settle time, not found, it is said not made and sent again.
                ASSERT_FALSE(alive.isNull()) << "the page stays";
                EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("La création du package de service est en cours de vérification")))
                    << shownMessage().toStdString();
                EXPECT_TRUE(page->isUnconfirmed());
                EXPECT_EQ(page->createButton()->text(), QStringLiteral("Vérifier la création"));
                // The checker is stopped before the press, so what follows comes from the button
                // and not from a check made in the background.
                UnsettledWriteChecker::instance().stop();
                page->createButton()->click();
                ASSERT_TRUE(waitUntil([&] { return !page->isCreating(); }));
                EXPECT_EQ(count("POST", kCreate), sentBefore + 1);
                // Moves the clock one minute past the settle time instead of waiting for it. The
                // time is worked out at each call, so the clock still runs on from there.
                setNowSource([] { return QDateTime::currentDateTime().addSecs(UnsettledWrites::defaultSettleTime.count() + 60); });
                page->createButton()->click();
                ASSERT_TRUE(waitUntil([&] {
                    return shownMessage() == QStringLiteral("La création du package de service n'a pas été enregistrée : vous pouvez recommencer.");
                })) << shownMessage().toStdString();
                // The message can appear before the attempt has fully ended, so the state of the
                // page and the button are read only once it has.
                ASSERT_TRUE(waitUntil([&] { return !page->isCreating(); }));
                EXPECT_FALSE(page->isUnconfirmed());
                // The button offers to create again, and the choice of B has survived the failed
                // attempt.
                EXPECT_EQ(page->createButton()->text(), QStringLiteral("Créer (1)"));
                // An ordinary reply takes the place of the lost one, so this send closes the page
                // without any look-up.
                backend->on("POST", kCreate).reply(201, R"({"id":"S-4"})");
                page->createButton()->click();
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "sent again";
                EXPECT_EQ(count("POST", kCreate), sentBefore + 2);
                // Gives the real clock back, or the next pass would start with its time already
                // moved ahead.
                setNowSource({});
                break;
            case Told::notConfirmed: {
                ASSERT_FALSE(alive.isNull()) << "the page stays";
                EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("La création du package de service est en cours de vérification")))
                    << shownMessage().toStdString();
                EXPECT_TRUE(page->isUnconfirmed());
                EXPECT_EQ(page->createButton()->text(), QStringLiteral("Vérifier la création"));
                // A press looks the package up again and sends nothing; found, it is made.
                *after = withNew;
                // With the list now holding S-4, the press has to ask for it at least once more.
                // The bound is a minimum because the list page may load it again after the
                // success.
                const int lists = count("GET", kList);
                page->createButton()->click();
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "found by the second look-up";
                EXPECT_EQ(shownMessage(), QStringLiteral("Package de service créé avec succès"));
                EXPECT_GE(count("GET", kList), lists + 1);
                EXPECT_EQ(count("POST", kCreate), sentBefore + 1) << "never sent twice";
                break;
            }
            }
        }
    }
}
