// The customer screens: the create tab's customer and loyalty-card sheets, the customers list,
// the detail page and the editing screen, in the main screen against the test backend.
#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/customer_tile.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/add_customer_sheet.h"
#include "app/presentation/screens/catalogue/affiliate_card_sheet.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/catalogue/birth_date_box.h"
#include "app/presentation/screens/catalogue/customer_form_rules.h"
#include "app/presentation/screens/catalogue/customers_management_screen.h"
#include "app/presentation/screens/catalogue/edit_customer_screen.h"
#include "app/presentation/screens/catalogue/my_customer_detail.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/main_screen_root.h"
#include "support/recorded_requests.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Each address serves twice: to register a canned reply and to find or count the recorded
// requests. Both compare the whole address, so the spelling has to match what the app asks for.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCustomers = kApi + QStringLiteral("BeneficiaryCustomers/GetAllCustomerBeneficiary");
const QString kCreate = kApi + QStringLiteral("BeneficiaryCustomers/CreateBeneficiaryCustomer");
// Ends in a slash because the customer id is appended. The id goes in percent-encoded, so customer
// "a/b" is updated under "a%2Fb".
const QString kUpdate = kApi + QStringLiteral("BeneficiaryCustomers/UpdateBeneficiaryCustomer/");
const QString kCards = kApi + QStringLiteral("Cards/GetBenefCardNotAssign");
const QString kAffiliate = kApi + QStringLiteral("Cards/AffiliationCard");

// The two customers differ on purpose. Awa has two phones, a gender code and two cards whose
// points, 12.5 and 12.4, fall on either side of the rounding limit. Kofi has no second phone, no
// gender code, no cards, and an id with a slash that must be encoded in an address. Many tests
// rely on these values and on this order.
const char* kCustomerList =
    R"([{"customerid":"C-1","firstname":"Awa","name":"Diallo","tel1":"+22890112233","tel2":"+22899887766","gendercode":"F",)"
    R"("nationality":"TG","loyaltyCardAssignment":[{"loyaltycard":{"reference":"FID-001","points":12.5,"balance":2500}},)"
    R"({"loyaltycard":{"reference":"FID-002","points":12.4,"balance":0}}]},)"
    R"({"customerid":"a/b","firstname":"Kofi","name":"Mensah","tel1":"+22891445566","gendercode":"","nationality":"GH"}])";
// The common tail of each card object, closing brace included. It has to be a macro, since only
// adjacent string literals are joined into one.
#define CARD_REST R"("creationdate":"0001-01-01T00:00:00","expiredate":"2030-01-01T00:00:00","beneficiaryId":"B-7","customerid":""})"
// Three values of "active": only the first card is listed without an inactive mark. An unknown
// value and an empty one both count as inactive.
const char* kCardList = R"([{"loyaltycardid":"L-1","reference":"FID-101","active":"Activée",)" CARD_REST
                        R"(,{"loyaltycardid":"L-2","reference":"FID-102","active":"X",)" CARD_REST
                        R"(,{"loyaltycardid":"L-3","reference":"FID-103","active":"",)" CARD_REST "]";
#undef CARD_REST

// Both arguments are pasted into the JSON as they are. The permissions must be a complete array,
// and the modules, when given, a complete member with its leading comma, such as
// ,"erpModules":["POS"]. Left out, the modules add nothing and the record has no module list at
// all.
ResultModel session(const QString& permissions, const QString& modules = {})
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-customers","beneficiaryId":"B-7",)"
                                                R"("firstName":"Awa","lastName":"Koffi","storagelocationId":"SL-1","permissions":)")
                                 + permissions + modules + QStringLiteral("}"));
}

// Finds a named descendant at any depth. A function that returns a value cannot use ASSERT, so a
// missing widget is recorded as a failure under its name and null comes back. Where a widget is
// meant to be absent, the tests call findChild directly, because this helper would fail them.
template <typename T>
T* child(const QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Reads the error shown for an input. The name belongs to the inner input, and the error to the
// RegisterFormField that is its direct parent.
QString errorOf(const QWidget* parent, const char* field)
{
    auto* line = child<QWidget>(parent, QString::fromLatin1(field));
    auto* owner = line ? qobject_cast<RegisterFormField*>(line->parentWidget()) : nullptr;
    // The placeholder differs from an empty text, so a check that a field has no error cannot pass
    // merely because the field was not found.
    return owner ? owner->errorText() : QStringLiteral("<no field>");
}

// Replaces the whole content at once instead of simulating keys, so spaces at either end reach the
// form exactly as given.
void type(const QWidget* parent, const char* field, const QString& text)
{
    child<QLineEdit>(parent, QString::fromLatin1(field))->setText(text);
}

// Keeps the order of the list, so comparing the result checks the order of the customers as well
// as which ones are there.
QStringList names(const std::vector<CustomerModel>& customers)
{
    QStringList out;
    for (const CustomerModel& customer : customers)
        out << customer.firstname;
    return out;
}

} // namespace

// Shared ground of the customer tests. SetUp signs in a user and registers default replies, then a
// test opens the main screen with openCreate or openCustomers, which return once the data has
// arrived. From there it clicks real widgets, waits for routes or messages, and compares the
// requests the backend recorded. Registering an address again changes its answer from then on, so
// a test must do that before the step that triggers the request.
class CustomersTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the backend is there for as long
        // as the screens that ask it.
        BackendTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        // Both customer rights by default. Tests about a missing right replace the session
        // themselves.
        SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Customer.Create","MOB.Customer.Edit"])")));
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession")).reply(404);
        backend->on("GET", kCustomers).reply(200, kCustomerList);
        backend->on("GET", kCards).reply(200, kCardList);
        // Only creation has a default answer among the writing calls. Tests that update a customer
        // or assign a card register their own.
        backend->on("POST", kCreate).reply(200, R"({"isSuccess":true})");
    }
    void TearDown() override
    {
        // The screens go before everything else, while the network and the backend they use still
        // exist.
        root.reset();
        // The picker hook is static and would outlive the test. Emptying it gives later tests the
        // real calendar back, which the birth date picker test needs.
        SaleDatePicker::picker() = {};
        // Some tests switch the app to English, and the language is shared by the whole process.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // Opens the main screen and stores it in root. A second call in the same test makes the screen
    // and its tabs again, so pointers to earlier widgets must not be used afterwards.
    QWidget* showTab(TabScreen screen) { return showTabScreen(*openMainScreen(root, network), screen); }
    // The create tab once its customers and cards have come.
    CreateItemScreen* openCreate(size_t cards = 3)
    {
        auto* tab = qobject_cast<CreateItemScreen*>(showTab(TabScreen::createItem));
        EXPECT_NE(tab, nullptr);
        // The expected number of customers is fixed at two, so a test that wants another customer
        // reply has to register it after this call. A timeout is recorded but does not stop the
        // test.
        EXPECT_TRUE(waitUntil([&] { return tab->state().customers.size() == 2 && tab->state().loyaltyCards.size() == cards; }));
        return tab;
    }
    // Waits until the topmost route is of type T, since routes open asynchronously, and returns
    // null on a timeout. Only the type is compared: if an older route of the same type is still on
    // top, that one is returned at once.
    template <typename T>
    T* top()
    {
        T* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = qobject_cast<T*>(root->navigator().topRoute())) != nullptr; }));
        return found;
    }
    template <typename Sheet>
    Sheet* openSheet(CreateItemScreen* tab, const char* card)
    {
        // The argument is the object name of the button on the create tab, and Sheet has to be the
        // type which that button opens.
        child<QAbstractButton>(tab, QString::fromLatin1(card))->click();
        return top<Sheet>();
    }
    // The customers list from the hub, once its customers are shown.
    CustomersManagementScreen* openCustomers(size_t shown = 2)
    {
        auto* hub = qobject_cast<PosProductsScreen*>(showTab(TabScreen::posProducts));
        hub->tile(ManagementScreen::customers)->click();
        auto* page = top<CustomersManagementScreen>();
        // An expected count of 0 can already hold before the reply has come, so a test of the
        // empty list must also wait for something that only the reply brings.
        EXPECT_TRUE(waitUntil([&] { return page && page->shown().size() == shown; }));
        return page;
    }
    // The row is an index in the list's model, so an active search shifts which customer it means.
    void clickRow(CustomersManagementScreen* page, int row, bool onPencil)
    {
        QListView* list = page->list();
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the list.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // Away from the pencil, the click lands a quarter of the width left of the centre: in a
        // row 400 wide starting at 0, at about x = 100.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          onPencil ? CustomerTile::editRect(rect).center() : rect.center() - QPoint(rect.width() / 4, 0));
    }
    // Counts from the start of the test. To check a single step, take the count before it and
    // compare afterwards.
    int count(const QByteArray& method, const QString& address) const { return requestCount(*backend, method, address); }
    // The leading colons reach the free function. Without them the member of the same name would
    // hide it and the call would not compile.
    QString shownMessage() const { return ::shownMessage(root->navigator()); }
    // Makes every date box answer with this date without showing a calendar. It must be called
    // before the box is clicked. The parent and the date arguments are ignored, so the limits of
    // the real picker are not exercised.
    static void pickOn(QDate date)
    {
        // The captured date lives in the stored function object, not in the coroutine, so the hook
        // must stay in place while the coroutine runs. It awaits nothing and is done at once.
        SaleDatePicker::picker() = [date](QWidget*, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return std::optional<QDate>(date);
        };
    }

    // Declared before root so that it is destroyed after it: members go in reverse order, and the
    // screens use the network.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

// ---- the rules of the customer forms -------------------------------------------------------------

TEST_F(CustomersTest, PhonesAndEmailsFollowTheFormRules)
{
    // One leading zero is dropped and +228 put in front, so "090123456" gives "+22890123456" and
    // "00123" gives "+2280123". A number starting with + keeps its own prefix and is only trimmed
    // at the end. A space before the + is refused, and so is a letter, while inner spaces, dashes
    // and brackets pass through unchanged. Blanks alone count as empty.
    const struct {
        const char* typed;
        const char* sent;
        const char* error; // nullptr: accepted
    } phones[] = {
        {"090123456", "+22890123456", nullptr},   {"+33 6 12 ", "+33 6 12", nullptr}, {" +33 6", nullptr, "Format de téléphone invalide"}, {"00123", "+2280123", nullptr},
        {"90 12-34 (5)", "+22890 12-34 (5)", nullptr}, {"9012a456", nullptr, "Format de téléphone invalide"},
        {"   ", nullptr, "Champ requis"},
    };
    for (const auto& c : phones) {
        const QString typed = QString::fromUtf8(c.typed);
        // The check returns the error text, or no value when the phone is accepted.
        EXPECT_EQ(CustomerFormRules::checkPhone(typed), c.error ? std::optional(QString::fromUtf8(c.error)) : std::nullopt) << c.typed;
        if (c.sent) {
            EXPECT_EQ(CustomerFormRules::normalizedPhone(typed), QString::fromUtf8(c.sent)) << c.typed;
        }
    }
    // The last part of the address may have 2 to 10 letters: "t" and the eleven letters up to k
    // fail, the ten up to j pass. The two checks treat blanks differently. The optional one
    // accepts a blank text as no address but refuses spaces around a real one, while the required
    // one ignores those spaces and refuses a blank text.
    const struct {
        const char* typed;
        bool optionalPasses;
        bool requiredPasses;
    } emails[] = {
        {"awa@mail.tg", true, true},        {"awa.d-1@mail.co.tg", true, true},     {"awa@mail.t", false, false},
        {"awa@mail.abcdefghijk", false, false}, {"awa@mail.abcdefghij", true, true}, {"", true, false},
        {"   ", true, false},                {" awa@mail.tg ", false, true},         {"awa@", false, false},
    };
    for (const auto& c : emails) {
        // The checks return an error, so the negation turns "no error" into "passes".
        EXPECT_EQ(!CustomerFormRules::checkOptionalEmail(QString::fromUtf8(c.typed)), c.optionalPasses) << c.typed;
        EXPECT_EQ(!CustomerFormRules::checkRequiredEmail(QString::fromUtf8(c.typed)), c.requiredPasses) << c.typed;
    }
    // A day and a month that are both single digits and differ show the zero padding and would
    // reveal a swap.
    EXPECT_EQ(CustomerFormRules::shownDate(QDate(1990, 3, 5)), QStringLiteral("05/03/1990"));
    EXPECT_EQ(CustomerFormRules::sentDate(QDate(1990, 3, 5)), QStringLiteral("1990-03-05"));
}

// ---- the customer sheet --------------------------------------------------------------------------

TEST_F(CustomersTest, TheCustomerSheetSendsPrenomAsFirstnameAndTheNewCustomerIsOfferedForACard)
{
    CreateItemScreen* tab = openCreate();
    auto* sheet = openSheet<AddCustomerSheet>(tab, "createCustomerCard");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("addCustomerSheetTitle"))->text(), QStringLiteral("Ajouter un client"));
    // The surrounding spaces must be gone in the request. This field is sent as "Name", the other
    // one as "Firstname".
    type(sheet, "addCustomerLastName", QStringLiteral(" Diallo "));
    type(sheet, "addCustomerFirstName", QStringLiteral("Awa"));
    // The first entry of the gender box is sent as "M".
    child<QComboBox>(sheet, QStringLiteral("addCustomerGender"))->setCurrentIndex(0);
    type(sheet, "addCustomerPhone", QStringLiteral("090123456"));
    pickOn(QDate(1990, 3, 5));
    auto* date = child<BirthDateBox>(sheet, QStringLiteral("addCustomerBirthDate"));
    date->click();
    // The box takes its date from a coroutine, so the date is waited for before the form is sent.
    ASSERT_TRUE(waitUntil([&] { return date->date() == QDate(1990, 3, 5); }));
    EXPECT_EQ(date->accessibleDescription(), QStringLiteral("05/03/1990"));
    saveScreenshots(*root, QStringLiteral("create_customer_sheet"));

    // The customers reply names the new customer from now on.
    backend->on("GET", kCustomers).reply(200, R"([{"customerid":"C-9","firstname":"Awa","name":"Diallo","tel1":"+22890123456"}])");
    // Turns null when the sheet is destroyed. After that the plain pointer must not be touched.
    QPointer<AddCustomerSheet> alive(sheet);
    child<QAbstractButton>(sheet, QStringLiteral("addCustomerSheetCreate"))->click();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "a success closes the sheet";
    EXPECT_EQ(shownMessage(), QStringLiteral("Succès !"));
    // Ends on the last creation request, or stays null if none was sent.
    const RecordedRequest* post = nullptr;
    for (const RecordedRequest& request : backend->requests())
        if (request.address == kCreate)
            post = &request;
    ASSERT_NE(post, nullptr);
    // Comparing the whole text also fixes the order of the members and shows that fields left
    // blank are sent as empty texts, not left out. The one phone typed fills both Tel1 and Mob1.
    EXPECT_EQ(post->json().dump(),
              R"({"Firstname":"Awa","Address":"","Dateofbirth":"1990-03-05","Tel1":"+22890123456","Mob1":"+22890123456",)"
              R"("Email1":"","Gendercode":"M","Name":"Diallo","Nationality":""})");
    // The first load gave two customers and the new reply holds one, so a size of 1 can only come
    // from a second load.
    ASSERT_TRUE(waitUntil([&] { return tab->state().customers.size() == 1; })) << "the tab reloads its customers";
    EXPECT_TRUE(tab->state().form.customerName1.isEmpty() && tab->state().form.phone.isEmpty()) << "texts emptied";
    EXPECT_EQ(tab->state().form.dateOfBirth, QDate(1990, 3, 5)) << "the date stays for the next opening";

    auto* cards = openSheet<AffiliateCardSheet>(tab, "createFidelityCardCard");
    auto* customer = child<QComboBox>(cards, QStringLiteral("affiliateCardCustomer"));
    ASSERT_EQ(customer->count(), 1);
    EXPECT_EQ(customer->itemText(0), QStringLiteral("Awa Diallo"));
    // The entry shows the full name but carries the customer's id, which is what assigning a card
    // needs.
    EXPECT_EQ(customer->itemData(0).toString(), QStringLiteral("C-9"));
}

TEST_F(CustomersTest, ARefusedCustomerKeepsTheSheetAndADoublePressSendsOnce)
{
    // The delay keeps the first request running long enough for the second press to fall inside
    // it.
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":false})").after(300ms);
    CreateItemScreen* tab = openCreate();
    auto* sheet = openSheet<AddCustomerSheet>(tab, "createCustomerCard");
    auto* create = child<QAbstractButton>(sheet, QStringLiteral("addCustomerSheetCreate"));
    // Pressed on the untouched form, to show that the required fields are reported together and
    // not one after the other.
    create->click();
    EXPECT_EQ(errorOf(sheet, "addCustomerLastName"), QStringLiteral("Champ requis"));
    EXPECT_EQ(errorOf(sheet, "addCustomerPhone"), QStringLiteral("Champ requis"));
    type(sheet, "addCustomerLastName", QStringLiteral("Diallo"));
    type(sheet, "addCustomerFirstName", QStringLiteral("Awa"));
    type(sheet, "addCustomerPhone", QStringLiteral("+33 6 12 "));
    type(sheet, "addCustomerEmail", QStringLiteral("awa@mail.t"));
    create->click();
    EXPECT_EQ(errorOf(sheet, "addCustomerEmail"), QStringLiteral("Email invalide"));
    // Neither of the two presses so far got past the checks on the form.
    EXPECT_EQ(count("POST", kCreate), 0);
    // The email is optional in this sheet, so emptying it is enough to clear the error. The
    // editing screen requires one.
    type(sheet, "addCustomerEmail", QString());
    create->click();
    // Follows at once, with no event loop run in between, so the button has to be blocked within
    // the first press itself.
    create->click();
    // (Other screens' messages may come first: the one about the refusal is waited for.)
    EXPECT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("La création du client a été refusée par le serveur."); }))
        << shownMessage().toStdString();
    EXPECT_EQ(count("POST", kCreate), 1) << "the button ignores presses while the request runs";
    const rec::Json body = lastRequestTo(*backend, "POST", kCreate).json();
    EXPECT_EQ(body["Tel1"], "+33 6 12");
    // No gender, nationality or date was chosen, and each is sent as an empty text, with no
    // default filled in.
    EXPECT_EQ(body["Gendercode"], "");
    EXPECT_EQ(body["Nationality"], "");
    EXPECT_EQ(body["Dateofbirth"], "");
    EXPECT_EQ(root->navigator().topRoute(), sheet) << "the sheet stays open";
    EXPECT_EQ(child<QLineEdit>(sheet, QStringLiteral("addCustomerLastName"))->text(), QStringLiteral("Diallo"));
}

TEST_F(CustomersTest, TheBirthDatePickerIsFrenchAndRunsFrom1900ToToday)
{
    // The language is stored before the main screen opens, because opening it is what brings the
    // stored language into use. The write is awaited so that it is finished by then.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en")));
    CreateItemScreen* tab = openCreate();
    // Without this the French calendar below would prove nothing, as it might simply follow the
    // app's language.
    ASSERT_FALSE(AppLocalizations::of().isFrench());
    auto* sheet = openSheet<AddCustomerSheet>(tab, "createCustomerCard");
    // No call to pickOn here, so the real calendar opens.
    child<BirthDateBox>(sheet, QStringLiteral("addCustomerBirthDate"))->click();
    QCalendarWidget* calendar = nullptr;
    // Searched from the root, since the calendar opens as a route of its own and not inside the
    // sheet.
    ASSERT_TRUE(waitUntil([&] { return (calendar = root->findChild<QCalendarWidget*>()) != nullptr; }));
    EXPECT_EQ(calendar->locale().language(), QLocale::French);
    EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate::currentDate());
    EXPECT_EQ(calendar->selectedDate(), AddCustomerSheet::defaultPickerDay());
    EXPECT_EQ(AddCustomerSheet::defaultPickerDay(), QDate::currentDate().addDays(-6570));
    saveScreenshots(*root, QStringLiteral("create_customer_date_picker"));
    child<QAbstractButton>(root.get(), QStringLiteral("saleDatePickerCancel"))->click();
    // The box gets its answer only once the picker has closed, so the date is read after the sheet
    // is on top again.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == sheet; }));
    EXPECT_FALSE(child<BirthDateBox>(sheet, QStringLiteral("addCustomerBirthDate"))->date()) << "cancelling keeps no date";
}

// ---- the loyalty-card sheet ----------------------------------------------------------------------

TEST_F(CustomersTest, TheCardSheetGivesACardAndCopiesItsReference)
{
    backend->on("POST", kAffiliate).reply(200, R"({"isSuccess":false,"message":"Carte déjà liée"})");
    CreateItemScreen* tab = openCreate();
    auto* sheet = openSheet<AffiliateCardSheet>(tab, "createFidelityCardCard");
    auto* card = child<QComboBox>(sheet, QStringLiteral("affiliateCardCard"));
    QStringList texts;
    for (int i = 0; i < card->count(); ++i)
        texts << card->itemText(i);
    EXPECT_EQ(texts, QStringList({"FID-101", "FID-102 (Inactif)", "FID-103 (Inactif)"}));
    // The label is looked for by its text among all those of the sheet. The number in brackets is
    // the count of cards, inactive ones included.
    bool labelled = false;
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        labelled = labelled || label->text() == QStringLiteral("Carte de fidelité * (3)");
    EXPECT_TRUE(labelled);

    auto* create = child<QAbstractButton>(sheet, QStringLiteral("affiliateCardSheetCreate"));
    // With no customer chosen the press must stop at the form and send nothing.
    create->click();
    EXPECT_EQ(errorOf(sheet, "affiliateCardCustomer"), QStringLiteral("Champ requis"));
    EXPECT_EQ(count("POST", kAffiliate), 0);

    // Index 1 is Kofi with the id "a/b", and card index 1 is "L-2", an inactive card: the form
    // lets it be chosen.
    child<QComboBox>(sheet, QStringLiteral("affiliateCardCustomer"))->setCurrentIndex(1);
    card->setCurrentIndex(1);
    saveScreenshots(*root, QStringLiteral("affiliate_card_sheet"));
    create->click();
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Carte déjà liée"); }));
    EXPECT_EQ(root->navigator().topRoute(), sheet) << "a refusal keeps the sheet";
    EXPECT_EQ(tab->state().form.customerId, QStringLiteral("a/b"));
    EXPECT_EQ(tab->state().form.loyaltyCardId, QStringLiteral("L-2"));
    // The reference is sent bare, without the "(Inactif)" that the box adds for display.
    EXPECT_EQ(lastRequestTo(*backend, "POST", kAffiliate).json().dump(), R"({"CardReference":"FID-102","Loyaltycardid":"L-2","CustomerId":"a/b"})");

    // Carries both a message and an errorMessage. On this success the errorMessage is the one
    // shown.
    backend->on("POST", kAffiliate).reply(200, R"({"isSuccess":true,"message":"ok","errorMessage":"Carte liée au client"})");
    QPointer<AffiliateCardSheet> alive(sheet);
    // Pressed again without choosing anew, which works only because the refusal left both choices
    // in place.
    create->click();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Carte liée au client"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("FID-102"));
    // True only when both choices are empty.
    EXPECT_FALSE(tab->state().form.loyaltyCardId || tab->state().form.customerId) << "the choices are reset";
    EXPECT_EQ(tab->state().loyaltyCards.size(), 3u) << "the card stays listed until the tab is made again";
}

TEST_F(CustomersTest, TheCardSheetInEnglishAndWithoutCards)
{
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en")));
    CreateItemScreen* tab = openCreate();
    auto* sheet = openSheet<AffiliateCardSheet>(tab, "createFidelityCardCard");
    EXPECT_EQ(child<QComboBox>(sheet, QStringLiteral("affiliateCardCard"))->itemText(1), QStringLiteral("FID-102 (Inactive)"));
    // Closed before the main screen is made again below.
    sheet->close();

    // Registered before the tab is made again, because the cards are loaded with it. A failed load
    // counts as no cards and must not keep the customers from showing.
    backend->on("GET", kCards).reply(500);
    tab = openCreate(0);
    EXPECT_EQ(tab->state().cardCount, QStringLiteral("0"));
    sheet = openSheet<AffiliateCardSheet>(tab, "createFidelityCardCard");
    // The text has to match the app's own English wording letter for letter.
    bool labelled = false;
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        labelled = labelled || label->text() == QStringLiteral("Loyality card * (0)");
    EXPECT_TRUE(labelled);
}

// ---- the customers list --------------------------------------------------------------------------

TEST_F(CustomersTest, TheListSearchesNamesAndMainPhones)
{
    CustomersManagementScreen* page = openCustomers();
    saveScreenshots(*root, QStringLiteral("customers_list"));
    auto* search = child<QLineEdit>(page, QStringLiteral("customersSearch"));
    // The search ignores case and runs over first and last name joined by a space, so "wa dia"
    // finds "Awa Diallo". "9011" is part of Awa's main phone. "99887766" occurs only in the second
    // phone, which is not searched.
    const struct {
        const char* query;
        QStringList found;
    } cases[] = {
        {"DIALLO", {"Awa"}}, {"wa dia", {"Awa"}}, {"9011", {"Awa"}}, {"99887766", {}}, {"", {"Awa", "Kofi"}}, {"kofi ", {"Kofi"}},
    };
    // Taken after the list has loaded, so any later increase comes from a step of this test.
    const int asked = count("GET", kCustomers);
    for (const auto& c : cases) {
        search->setText(QString::fromUtf8(c.query));
        // Read straight after the text is set: the filter works at once on the customers already
        // held.
        EXPECT_EQ(names(page->shown()), c.found) << c.query;
    }
    search->setText(QStringLiteral("zz"));
    // A search without a match has its own text, distinct from the one for a list without
    // customers.
    EXPECT_EQ(page->emptyText(), QStringLiteral("No display value."));
    EXPECT_EQ(count("GET", kCustomers), asked) << "searching asks nothing";
    search->clear();

    // The pencil opens the editor; leaving it by back reloads nothing.
    clickRow(page, 1, true);
    auto* editor = top<EditCustomerScreen>();
    ASSERT_NE(editor, nullptr);
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
    // That nothing happens cannot be waited for as a condition, so a short pause gives an unwanted
    // reload the time to show up.
    QTest::qWait(50);
    EXPECT_EQ(count("GET", kCustomers), asked);
}

TEST_F(CustomersTest, TheListWithoutCustomersWithoutTheRightAndAfterAFailure)
{
    // Replaced before the list opens, so it starts without pencils.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Customer.Create"])")));
    backend->on("GET", kCustomers).reply(200, "[]");
    CustomersManagementScreen* page = openCustomers(0);
    // The count of 0 in openCustomers may hold before the reply, whereas this text tells that the
    // customers were read and there are none.
    ASSERT_TRUE(waitUntil([&] { return page->emptyText() == QStringLiteral("Aucun client pour le moment"); }));
    saveScreenshots(*root, QStringLiteral("customers_list_empty"));

    // A failed refresh keeps the empty list read, and no longer tells it as "no customer".
    backend->on("GET", kCustomers).reply(500);
    child<QAbstractButton>(page, QStringLiteral("customersRefresh"))->click();
    auto* notice = child<QLabel>(page, QStringLiteral("customersNotice"));
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_EQ(page->emptyText(), QStringLiteral("Les clients n'ont pas pu être lus."));
    // Counted after the failed refresh, so the difference below is the second refresh alone.
    const int asked = count("GET", kCustomers);
    backend->on("GET", kCustomers).reply(200, kCustomerList);
    child<QAbstractButton>(page, QStringLiteral("customersRefresh"))->click();
    // A successful refresh must both fill the list and take the notice away.
    ASSERT_TRUE(waitUntil([&] { return page->shown().size() == 2 && !notice->isVisible(); }));
    EXPECT_EQ(count("GET", kCustomers), asked + 1);

    // The rights read again while the list shows: its pencils follow them.
    auto* tiles = qobject_cast<CustomerTileDelegate*>(page->list()->itemDelegate());
    ASSERT_NE(tiles, nullptr);
    EXPECT_FALSE(tiles->withEdit());
    ResultModel::Changes rights;
    rights.permissions = QStringList{QStringLiteral("MOB.Customer.Create"), QStringLiteral("MOB.Customer.Edit")};
    // Only the permissions change in the copied record. The delegate is checked without waiting,
    // so the list has to react within the update itself.
    SignedInSession::instance().update(signedInRecord()->copyWith(rights));
    EXPECT_TRUE(tiles->withEdit());
    // Takes the right away again for the click below.
    rights.permissions = QStringList{QStringLiteral("MOB.Customer.Create")};
    SignedInSession::instance().update(signedInRecord()->copyWith(rights));

    // Without the edit right a tap on the pencil's place opens the detail page.
    clickRow(page, 0, true);
    auto* detail = top<MyCustomerDetail>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QWidget*>(QStringLiteral("customerDetailEdit")), nullptr);
}

// ---- the detail page -----------------------------------------------------------------------------

TEST_F(CustomersTest, TheDetailShowsGenderRowsAndRoundedCards)
{
    // Only "M" is shown as "Homme". Any other code, even an empty one, is shown as "Femme", while
    // the editor starts an empty code as "M".
    const struct {
        const char* code;
        const char* shown;
    } genders[] = {{"M", "Homme"}, {"F", "Femme"}, {"", "Femme"}, {"X", "Femme"}};
    for (const auto& c : genders)
        EXPECT_EQ(MyCustomerDetail::genderText(QString::fromLatin1(c.code)), QString::fromUtf8(c.shown)) << c.code;

    CustomersManagementScreen* page = openCustomers();
    clickRow(page, 0, false);
    auto* detail = top<MyCustomerDetail>();
    ASSERT_NE(detail, nullptr);
    saveScreenshots(*root, QStringLiteral("customer_detail"));
    EXPECT_EQ(child<QWidget>(detail, QStringLiteral("customerDetailInitials"))->accessibleName(), QStringLiteral("AD"));
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("customerDetailValue0"))->text(), QStringLiteral("Femme"));
    // The rows are numbered from 0, and the third holds the second phone. It exists only for
    // customers who have one.
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("customerDetailValue2"))->text(), QStringLiteral("+22899887766"));
    // Halves round up: 12.5 gives 13 and 12.4 gives 12. Rounding halves to the even number would
    // give 12 for both.
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("customerDetailCardPoints0"))->text(), QStringLiteral("13"));
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("customerDetailCardPoints1"))->text(), QStringLiteral("12"));
    // The thousands are separated by a narrow no-break space, so an ordinary space would not
    // match.
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("customerDetailCardBalance0"))->text(), QString::fromUtf8("2\u202F500")) << "above XOF";
    root->navigator().pop();

    // No second phone: two rows, no divider after the second; a module list without CRM: no cards.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Customer.Edit"])"), QStringLiteral(R"(,"erpModules":["POS"])")));
    // The first detail page must be gone before the next click. Otherwise top could return it
    // again, since it compares types only.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
    clickRow(page, 1, false);
    detail = top<MyCustomerDetail>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("customerDetailValue2")), nullptr);
    // Dividers stand between rows: with two rows there is one after the first and none after the
    // last.
    EXPECT_EQ(detail->findChild<QWidget*>(QStringLiteral("customerDetailDivider1")), nullptr);
    EXPECT_NE(detail->findChild<QWidget*>(QStringLiteral("customerDetailDivider0")), nullptr);
    EXPECT_EQ(detail->findChild<QWidget*>(QStringLiteral("customerDetailCardsTitle")), nullptr);
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("customerDetailValue0"))->text(), QStringLiteral("Femme"));
}

TEST_F(CustomersTest, SavingFromTheDetailClosesItAndReloadsTheList)
{
    // An answer without a body is enough, as the status alone makes the update a success.
    backend->on("PUT", kUpdate + QStringLiteral("C-1")).reply(200);
    // Unlike the default list, this one gives an address, an email and a birth date, so the editor
    // opens complete and can be saved untouched. The time part of the date is dropped when it is
    // read.
    backend->on("GET", kCustomers)
        .reply(200, R"([{"customerid":"C-1","firstname":"Awa","name":"Diallo","tel1":"+22890112233","gendercode":"F",)"
                    R"("nationality":"TG","Address":"Lomé","Email1":"awa@mail.tg","Dateofbirth":"1990-03-05T00:00:00"}])");
    CustomersManagementScreen* page = openCustomers(1);
    clickRow(page, 0, false);
    auto* detail = top<MyCustomerDetail>();
    child<QAbstractButton>(detail, QStringLiteral("customerDetailEdit"))->click();
    auto* editor = top<EditCustomerScreen>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("editCustomerAddress"))->text(), QStringLiteral("Lomé"));
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("editCustomerEmail"))->text(), QStringLiteral("awa@mail.tg"));
    EXPECT_EQ(child<BirthDateBox>(editor, QStringLiteral("editCustomerBirthDate"))->date(), QDate(1990, 3, 5));
    const int asked = count("GET", kCustomers);
    QPointer<MyCustomerDetail> detailAlive(detail);
    child<QAbstractButton>(editor, QStringLiteral("editCustomerUpdate"))->click();
    // A single save has to close two routes, the editor and the detail page under it, and end on
    // the list.
    ASSERT_TRUE(waitUntil([&] { return detailAlive.isNull() && root->navigator().topRoute() == page; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Mise à jour effectuée avec succès"));
    ASSERT_TRUE(waitUntil([&] { return count("GET", kCustomers) == asked + 1; })) << "the list reloads";
    const rec::Json body = lastRequestTo(*backend, "PUT", kUpdate + QStringLiteral("C-1")).json();
    // Nothing was edited, so the customer's values come back as they were read, the date now
    // without its time. Mob1 repeats the main phone here too.
    EXPECT_EQ(body.dump(), R"({"Firstname":"Awa","Address":"Lomé","Dateofbirth":"1990-03-05","Tel1":"+22890112233",)"
                           R"("Mob1":"+22890112233","Email1":"awa@mail.tg","Gendercode":"F","Name":"Diallo","Nationality":"TG"})");
}

// ---- the editing screen --------------------------------------------------------------------------

TEST_F(CustomersTest, TheEditorRequiresEveryFieldAndSendsOnce)
{
    // The id "a/b" must reach the address encoded, or its slash would split the path. The delay
    // leaves room for a second press while the update runs.
    backend->on("PUT", kUpdate + QStringLiteral("a%2Fb")).reply(400).after(300ms);
    CustomersManagementScreen* page = openCustomers();
    clickRow(page, 1, true);
    auto* editor = top<EditCustomerScreen>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedGender(), QStringLiteral("M")) << "an empty code starts as M";
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("editCustomerAddress"))->text().isEmpty());
    // Blanks only, which must count as a missing first name.
    type(editor, "editCustomerFirstname", QStringLiteral("  "));
    auto* update = child<QAbstractButton>(editor, QStringLiteral("editCustomerUpdate"));
    // The date is checked before the text fields: without one the press stops there, and the blank
    // first name is not marked yet.
    update->click();
    EXPECT_EQ(shownMessage(), QStringLiteral("Champ requis")) << "no date: only the red message";
    EXPECT_TRUE(errorOf(editor, "editCustomerFirstname").isEmpty());

    pickOn(QDate(1990, 3, 5));
    child<BirthDateBox>(editor, QStringLiteral("editCustomerBirthDate"))->click();
    // The fields are checked only once a date is set, so the next press has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return child<BirthDateBox>(editor, QStringLiteral("editCustomerBirthDate"))->date().has_value(); }));
    update->click();
    EXPECT_EQ(errorOf(editor, "editCustomerFirstname"), QStringLiteral("Champ requis"));
    EXPECT_EQ(errorOf(editor, "editCustomerEmail"), QStringLiteral("Champ requis"));
    EXPECT_EQ(errorOf(editor, "editCustomerAddress"), QStringLiteral("Champ requis"));
    type(editor, "editCustomerFirstname", QStringLiteral(" Kofi "));
    type(editor, "editCustomerEmail", QStringLiteral("kofi@mail.gh"));
    type(editor, "editCustomerAddress", QStringLiteral("Accra"));
    // The leading zero gives way to the prefix, so +22812345678 is sent.
    type(editor, "editCustomerPhone", QStringLiteral("012345678"));
    saveScreenshots(*root, QStringLiteral("edit_customer_screen"));
    update->click();
    update->click();
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Une erreur est survenue. Veuillez réessayer plus tard."); }));
    EXPECT_EQ(count("PUT", kUpdate + QStringLiteral("a%2Fb")), 1) << "the button ignores taps while the update runs";
    // The first name is trimmed and the empty gender code goes out as the preselected "M". Name
    // and nationality come unchanged from the customer's record.
    EXPECT_EQ(lastRequestTo(*backend, "PUT", kUpdate + QStringLiteral("a%2Fb")).json().dump(),
              R"({"Firstname":"Kofi","Address":"Accra","Dateofbirth":"1990-03-05","Tel1":"+22812345678","Mob1":"+22812345678",)"
              R"("Email1":"kofi@mail.gh","Gendercode":"M","Name":"Mensah","Nationality":"GH"})");
    EXPECT_EQ(root->navigator().topRoute(), editor) << "an error keeps the form";
    // Trimming applies to the request only. The field keeps what was typed, spaces included.
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("editCustomerFirstname"))->text(), QStringLiteral(" Kofi "));

    // Two leading zeros keep one; a code the form does not offer is sent unless a choice is made.
    CustomerModel odd;
    // Built by hand, as neither customer in the list has such a gender code or phone.
    odd.customerid = QStringLiteral("C-5");
    odd.gendercode = QStringLiteral("Q");
    odd.tel1 = QStringLiteral("0012345678");
    // Made without the main screen: its starting values and the request it would send can be read
    // without sending anything.
    EditCustomerScreen other(odd);
    EXPECT_EQ(other.selectedGender(), QStringLiteral("Q"));
    EXPECT_EQ(other.request().gendercode, QStringLiteral("Q"));
    // One of the two zeros is dropped, leaving "012345678", and the prefix goes in front of that.
    EXPECT_EQ(other.request().tel1, QStringLiteral("+228012345678"));
}
