/*
 * Drives the sign-up form through a whole application root against scripted backend replies, then
 * checks its field rules as plain functions. The fixture queues replies by address and opens the
 * form from the welcome page. Each screen test presses buttons found by object name and reads back
 * the step, the snack bar, the page stack or the recorded requests. Work that depends on a reply
 * or on connectivity is awaited with waitUntil, while checks made straight after a click rely on
 * the screen reacting within that click. The rule tests at the end need no root or backend.
 */
#include "app/presentation/screens/auth/register_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/host_country.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/auth/register_form_rules.h"
#include "app/presentation/screens/auth/registration_category_card.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/main/root_registry.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/screenshots.h"
#include "support/tab_order.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCategories = kApi + QStringLiteral("Authentication/RegistrationBeneficiaryCategories");
const QString kRegister = kApi + QStringLiteral("Authentication/RegistrationTenant");
// The address is matched with the trimmed e-mail. fillIdentity types it with a space on either
// side, so a lookup sent with the raw text would miss this reply.
const QString kExists = kApi + QStringLiteral("Authentication/FindBeneficiaryByMail/jo@shop.tg");

// The body keys in the order the backend expects them; the device keys are sent only when known.
const QStringList kBodyKeys{"Address",      "Name",  "Tel1",   "Mob1",  "ReversalNum1",  "LoyaltyPointValue",
                            "Isactive",     "LocationLong",    "LocationLat", "Image",   "Email1",
                            "Beneficiarycategorycode", "DesiredCountryIsoCode", "DefaultCountryIsoCode",
                            "DeviceModelCode", "SerialNumber", "Emei", "AndroidVersion", "Channel"};

// Gives each test a fresh root standing on the welcome page, with categories and a "no such
// account" answer already scripted. A test that wants another answer registers it again for the
// same address before pressing the button.
class RegisterScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        isAuth = false;
        // The third category has no "value" on purpose: the form must still show a card for it,
        // with an empty label.
        backend->on("GET", kCategories)
            .reply(200, R"([{"beneficiarycategorycode":"01","value":"Restaurant"},{"beneficiarycategorycode":"05","value":"Boutique"},)"
                        R"({"beneficiarycategorycode":"09"}])");
        backend->on("GET", kExists).reply(200, R"({"isSuccess":false})");
        root = makeAppRoot(network); // the welcome screen first
    }
    // The root goes first, while the backend fixture that its screens talk to is still up. Leaving
    // it to the member destructors would run it after BackendTest::TearDown.
    void TearDown() override
    {
        root.reset();
        BackendTest::TearDown();
    }

    // Opens the sign-up from the welcome screen's button, once its categories are in.
    RegisterScreen* openFromWelcome()
    {
        // The page is read straight after the click, so the route has to be pushed within the
        // click itself.
        QTest::mouseClick(root->navigator().currentPage()->findChild<QAbstractButton*>(QStringLiteral("signUpButton")), Qt::LeftButton);
        auto* screen = qobject_cast<RegisterScreen*>(root->navigator().currentPage());
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. A wrong page is reported here and comes back as null, which the
        // caller has to stop on.
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(waitUntil([&] { return !screen->areCategoriesLoading(); }));
        }
        return screen;
    }

    // Finds a descendant by object name and yields null when the name or the type does not match.
    // Callers use the result directly, so the object names set by the screen are part of what
    // these tests depend on.
    template <typename T>
    static T* child(const QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

    // Fills step 1 with valid values that still carry stray spaces, so that later checks can tell
    // trimmed from untrimmed text. The mobile number is typed key by key because setText bypasses
    // an input validator: "90a+12" has to end up as "9012". The field is cleared first, since
    // typed keys are added to what is already there.
    void fillIdentity(RegisterScreen* screen)
    {
        child<QLineEdit>(screen, "companyNameField")->setText(QStringLiteral("  Boutique Awa "));
        child<QLineEdit>(screen, "emailField")->setText(QStringLiteral(" jo@shop.tg "));
        auto* mobile = child<QLineEdit>(screen, "mobileField");
        mobile->clear();
        QTest::keyClicks(mobile, QStringLiteral("90a+12")); // typed: only digits go in
        child<QLineEdit>(screen, "addressField")->setText(QStringLiteral("Lomé, Bè"));
    }

    static void press(RegisterScreen* screen, const char* button)
    {
        QTest::mouseClick(child<QAbstractButton>(screen, button), Qt::LeftButton);
    }

    // An empty string means that no message is shown, or that the current one is not a
    // SnackBarMessage.
    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // Walks the recorded requests from the newest back, so repeated calls to one address give the
    // latest. Null means the address was never asked, which tests use to prove that nothing was
    // sent. The pointer leads into the backend's list, so read it before more requests can be
    // recorded.
    const RecordedRequest* lastTo(const QString& address) const
    {
        const auto& sent = backend->requests();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->address == address)
                return &*it;
        return nullptr;
    }

    // Declared before root, which is built on it, so that it is destroyed after root. Tests switch
    // it on and off through setOnline.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    StandInLoginRoutes loginRoutes;
};

} // namespace

TEST_F(RegisterScreenTest, TheTwoStepsSendTheBodyKeysInOrderAndEndOnTheLoginScreenAlone)
{
    backend->on("POST", kRegister).reply(200, R"({"isSuccess":true,"message":"Compte créé"})");
    RegisterScreen* screen = openFromWelcome();
    ASSERT_NE(screen, nullptr);

    // Nothing typed: every field says so, nothing is sent.
    press(screen, "identityNextButton");
    // The messages are read without waiting: empty fields are refused within the click, before any
    // request.
    EXPECT_EQ(child<QLabel>(screen, "companyNameFieldError")->text(), QStringLiteral("Champ requis"));
    EXPECT_EQ(child<QLabel>(screen, "addressFieldError")->text(), QStringLiteral("Champ requis"));
    EXPECT_EQ(lastTo(kExists), nullptr);

    fillIdentity(screen);
    EXPECT_EQ(child<QLineEdit>(screen, "mobileField")->text(), QStringLiteral("9012")) << "only digits can be typed";
    EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("register_identity.png"))));
    press(screen, "identityNextButton");
    // The step changes only once the e-mail lookup has been answered, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == 1; }));
    EXPECT_NE(lastTo(kExists), nullptr) << "the e-mail is asked about trimmed";

    // The categories in the backend's order; a missing label reads as empty.
    const QList<RegistrationCategoryCard*> cards = screen->categoryCards();
    // Stops the test here if the count is wrong, because the cards are then used by index.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->text(), QStringLiteral("Restaurant"));
    EXPECT_EQ(cards[2]->text(), QString());
    // With no card chosen, the activity step reports through the snack bar instead of a label
    // beside a field, and stays unsent.
    press(screen, "activityNextButton");
    EXPECT_EQ(shownMessage(), QStringLiteral("Champ requis"));
    EXPECT_EQ(lastTo(kRegister), nullptr);

    // Back and forth keeps the choice and asks about the e-mail again.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    // The "Champ requis" bar from the press without a choice could otherwise appear in the
    // picture.
    root->navigator().messages().removeCurrentSnackBar();
    QTest::qWait(RegisterScreen::kStepTransitionMs + 50); // the step has slid into place, for the picture
    EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("register_activity.png"))));
    press(screen, "registerBackButton");
    EXPECT_EQ(screen->currentStep(), 0);
    // The first pass already left a lookup in the list, so lastTo could not show a second one.
    // Only a growing count proves that the e-mail is asked about again.
    const size_t asked = backend->requests().size();
    press(screen, "identityNextButton");
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == 1; }));
    EXPECT_GT(backend->requests().size(), asked);
    EXPECT_EQ(screen->chosenCategoryCode(), QString("05"));

    press(screen, "activityNextButton");
    // From here on the sign-up page is no longer in the navigator, so the screen pointer must not
    // be used again.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage()->objectName() == "loginScreenWithMessage"; }));
    EXPECT_EQ(root->navigator().depth(), 1) << "the login screen is the only one left";
    // The login page reached here is a QLabel whose text is the message handed over by the
    // sign-up.
    EXPECT_EQ(qobject_cast<QLabel*>(root->navigator().currentPage())->text(),
              QStringLiteral("Vos identifiants d'accès vous ont été envoyés par email. Vérifiez votre boîte de réception pour vous connecter."));

    const RecordedRequest* sent = lastTo(kRegister);
    ASSERT_NE(sent, nullptr);
    EXPECT_FALSE(sent->header("Authorization")) << "no bearer token";
    // ordered_json keeps the keys as they stand in the body. The plain json type sorts them by
    // name, which would make the order check below meaningless.
    const nlohmann::ordered_json body = sent->json();
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << QString::fromStdString(it.key());
    QStringList expected = kBodyKeys;
    // Drops the keys that were not sent, then compares whole lists. With "Emei" and
    // "AndroidVersion" absent, the 19 names shrink to 17 at most, still in order. A sent key that
    // kBodyKeys lacks makes the lists differ, but a missing key goes unnoticed here, which is why
    // the next loop names those that must be present.
    expected.removeIf([&](const QString& key) { return !keys.contains(key); });
    EXPECT_EQ(keys, expected) << "in the backend's order";
    for (const char* always : {"Address", "Name", "Mob1", "Email1", "Beneficiarycategorycode", "DesiredCountryIsoCode",
                               "DefaultCountryIsoCode", "DeviceModelCode", "Channel"})
        EXPECT_TRUE(keys.contains(QLatin1String(always))) << always;
    for (const char* unknownHere : {"Emei", "AndroidVersion"})
        EXPECT_FALSE(keys.contains(QLatin1String(unknownHere))) << "a desktop has no " << unknownHere;
    EXPECT_EQ(body["Name"], "Boutique Awa");
    EXPECT_EQ(body["Email1"], "jo@shop.tg");
    EXPECT_EQ(body["Mob1"], "9012");
    EXPECT_EQ(body["Address"], "Lomé, Bè");
    EXPECT_EQ(body["LoyaltyPointValue"], 0);
    // Comparing with 0 would also accept 0.0, so the number type is checked separately.
    EXPECT_TRUE(body["LoyaltyPointValue"].is_number_integer());
    // The key has to be present with an explicit null. The body is const, so reading a key that is
    // absent would not create one.
    EXPECT_TRUE(body["Isactive"].is_null());
    EXPECT_EQ(body["Beneficiarycategorycode"], "05");
    EXPECT_EQ(body["DesiredCountryIsoCode"], "TG");
    EXPECT_EQ(body["DefaultCountryIsoCode"], "TG");
    EXPECT_EQ(body["Channel"], "windows");
    EXPECT_FALSE(signedInRecord().has_value()) << "nothing is signed in";
}

// Clears the host country after the root is built but before the form opens, so opening the form
// has to find the country by itself. SetUp's replies for the "tg" host stay registered, and the
// number of cards shows which host was asked.
TEST_F(RegisterScreenTest, AFirstLaunchFindsTheCountryBeforeItsFirstRequest)
{
    // Nothing stored yet and no login screen visited: the country that picks the host is unknown.
    HostCountry::use({});
    // All the geolocation services give the same answer, so the result does not depend on which of
    // them is asked first.
    for (const char* service : {TestHosts::geolocation1, TestHosts::geolocation2, TestHosts::geolocation3})
        backend->on("GET", QString::fromLatin1(service)).reply(200, R"({"countryCode":"BJ"})");
    const QString benin = QStringLiteral("https://bj.merchant-backend.test/api/");
    backend->on("GET", benin + "Authentication/RegistrationBeneficiaryCategories")
        .reply(200, R"([{"beneficiarycategorycode":"01","value":"Restaurant"},{"beneficiarycategorycode":"05","value":"Boutique"}])");
    backend->on("GET", benin + "Authentication/FindBeneficiaryByMail/jo@shop.tg").reply(200, R"({"isSuccess":false})");

    RegisterScreen* screen = openFromWelcome();
    ASSERT_NE(screen, nullptr);
    // The service answers "BJ" and the stored code is lower case, as the host name in the address
    // needs it.
    EXPECT_EQ(HostCountry::code(), QStringLiteral("bj"));
    fillIdentity(screen);
    press(screen, "identityNextButton");
    // On failure the snack bar's text is printed, which tells a network message apart from a step
    // that simply did not move.
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == 1; })) << shownMessage().toStdString();
    // Two cards come from the "bj" reply; the "tg" reply of SetUp would have given three.
    EXPECT_EQ(screen->categoryCards().size(), 2);
    EXPECT_EQ(shownMessage(), QString()) << "no network message";
}

TEST_F(RegisterScreenTest, MessagesFollowTheFieldsAndMoveNothing)
{
    RegisterScreen* screen = openFromWelcome();
    ASSERT_NE(screen, nullptr);
    QWidget* next = child<QWidget>(screen, "identityNextButton");
    // The button's top left corner in the screen's coordinates, taken before any message is shown.
    const QPoint before = next->mapTo(screen, QPoint());
    press(screen, "identityNextButton");
    // Layout changes are applied through posted events. Without this turn the position would be
    // compared before a shift could happen, and the check would pass whatever the messages do.
    QCoreApplication::processEvents();
    auto* companyError = child<QLabel>(screen, "companyNameFieldError");
    EXPECT_TRUE(companyError->isVisible());
    EXPECT_EQ(next->mapTo(screen, QPoint()), before) << "the button stays under the pointer";

    EXPECT_EQ(tabOrder(screen), (QStringList{"registerCloseButton", "companyNameField", "emailField", "mobileField", "addressField",
                                             "countryField", "identityNextButton", "signInLink"}))
        << "Tab follows the reading order";

    // After a refused press the message follows the typing: "ab" has 2 characters and changes it
    // from "Champ requis" to "Au moins 3", and the third character removes it.
    auto* company = child<QLineEdit>(screen, "companyNameField");
    QTest::keyClicks(company, QStringLiteral("ab"));
    EXPECT_EQ(companyError->text(), QStringLiteral("Au moins 3"));
    QTest::keyClicks(company, QStringLiteral("c"));
    EXPECT_FALSE(companyError->isVisible()) << "a filled field loses its message";
    EXPECT_TRUE(child<QLabel>(screen, "emailFieldError")->isVisible()) << "the others keep theirs";

    // The pictures: the messages of step 1, the filled step 1, then the activity step.
    saveScreenshots(*root, QStringLiteral("register_step1_errors"));
    fillIdentity(screen);
    saveScreenshots(*root, QStringLiteral("register_step1"));
    press(screen, "identityNextButton");
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == 1; }));
    QTest::mouseClick(screen->categoryCards().value(1), Qt::LeftButton);
    // Card 1 is chosen and card 0 gets the focus, so the picture shows the two states on different
    // cards. The Tab reason makes it count as keyboard focus.
    screen->categoryCards().value(0)->setFocus(Qt::TabFocusReason);
    saveScreenshots(*root, QStringLiteral("register_step2"));
}

// Sends the same filled form three times, each time with another refusal, without reopening the
// screen. That also shows that a refusal leaves the form ready to be sent again.
TEST_F(RegisterScreenTest, ARefusedRegistrationShowsTheBackendsMessageAndKeepsTheForm)
{
    // In the first row both spellings are present and "Message" wins over "message". In the
    // second, "isSuccess" is the string "true", not the boolean, so the reply still counts as a
    // refusal and its text is shown. In the third, the status is 500, so the backend's "panne" is
    // ignored and the general message appears.
    struct Case {
        int status;
        QByteArray reply;
        QString message;
    } cases[] = {
        {200, R"({"isSuccess":false,"Message":"Adresse déjà utilisée","message":"autre"})", QStringLiteral("Adresse déjà utilisée")},
        {200, R"({"isSuccess":"true","message":"Texte seul"})", QStringLiteral("Texte seul")},
        {500, R"({"message":"panne"})", QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît.")},
    };
    RegisterScreen* screen = openFromWelcome();
    fillIdentity(screen);
    press(screen, "identityNextButton");
    ASSERT_TRUE(waitUntil([&] { return screen->currentStep() == 1; }));
    QTest::mouseClick(screen->categoryCards().first(), Qt::LeftButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        backend->on("POST", kRegister).reply(c.status, c.reply);
        // Emptied for each case, so that the log line found below belongs to this reply and not to
        // an earlier one.
        logs->clear();
        press(screen, "activityNextButton");
        // The previous refusal may still be on display. The three messages all differ, so waiting
        // for this one cannot be satisfied by the last.
        ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting() && shownMessage() == c.message; }));
        EXPECT_EQ(screen->currentStep(), 1);
        EXPECT_EQ(root->navigator().currentPage(), screen);
        EXPECT_TRUE(logs->contains(QStringLiteral("Registration error: ") + c.message));
    }
}

// Goes through both ways out of the dialog on one screen: Cancel returns to the untouched form,
// and a second lookup brings the dialog back for the sign-in choice.
TEST_F(RegisterScreenTest, AnExistingAccountOffersSignInInPlaceOfTheSignUp)
{
    // Takes the place of SetUp's answer for this address; true here means that the e-mail already
    // has an account.
    backend->on("GET", kExists).reply(200, R"({"isSuccess":true})");
    RegisterScreen* screen = openFromWelcome();
    fillIdentity(screen);
    press(screen, "identityNextButton");
    ASSERT_TRUE(waitUntil([&] { return root->navigator().isModalOnTop(); }));
    QWidget* dialog = root->navigator().topRoute();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("accountExistsDialog"));
    QTest::mouseClick(child<QAbstractButton>(dialog, "accountExistsCancel"), Qt::LeftButton);
    EXPECT_FALSE(root->navigator().isModalOnTop());
    EXPECT_EQ(screen->currentStep(), 0);
    // The spaces are still there: trimming applies to what is checked and sent, not to the field
    // itself.
    EXPECT_EQ(child<QLineEdit>(screen, "companyNameField")->text(), QStringLiteral("  Boutique Awa ")) << "everything typed stays";

    press(screen, "identityNextButton");
    ASSERT_TRUE(waitUntil([&] { return root->navigator().isModalOnTop(); }));
    // The dialog is fetched again from the navigator, as the first one was closed by Cancel.
    QTest::mouseClick(child<QAbstractButton>(root->navigator().topRoute(), "accountExistsSignIn"), Qt::LeftButton);
    const QList<QWidget*> pages = root->navigator().pages();
    // The login page takes the sign-up's place above the welcome page. This differs from a
    // finished registration, which leaves the login page alone.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.first()->objectName(), QStringLiteral("welcomeScreen")) << "the opener stays below";
    EXPECT_EQ(pages.last()->objectName(), QStringLiteral("loginScreen"));
    EXPECT_FALSE(root->navigator().isModalOnTop());
}

TEST_F(RegisterScreenTest, OfflineOrUnansweredTheIdentityStepShowsTheNetworkMessage)
{
    // This local hides the fixture's member of the same name, hence this->network below.
    const QString network = QStringLiteral("Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer.");
    RegisterScreen* screen = openFromWelcome();
    fillIdentity(screen);
    this->network.setOnline(false);
    // The cubit does not have to follow the switch at once. Pressing before its state turns false
    // could still send the lookup.
    ASSERT_TRUE(waitUntil([&] { return !root->registry().get<ConnectivityCubit>().state(); }));
    const size_t before = backend->requests().size();
    press(screen, "identityNextButton");
    // No wait here: offline, the message comes within the click, since no reply is awaited.
    EXPECT_EQ(shownMessage(), network);
    EXPECT_EQ(backend->requests().size(), before) << "nothing is asked offline";

    this->network.setOnline(true);
    ASSERT_TRUE(waitUntil([&] { return root->registry().get<ConnectivityCubit>().state(); }));
    backend->on("GET", kExists).reply(500, "{}");
    // Both halves of the test expect the same text. If the offline bar stayed, the wait below
    // could be met by the old message instead of the one for the 500 reply.
    root->navigator().messages().removeCurrentSnackBar();
    press(screen, "identityNextButton");
    ASSERT_TRUE(waitUntil([&] { return !screen->isCheckingEmail() && shownMessage() == network; }));
    EXPECT_EQ(screen->currentStep(), 0);
}

TEST(RegisterFormRules, FieldChecks)
{
    using namespace RegisterFormRules;
    AppLocalizations::setActiveLanguage(QStringLiteral("fr")); // the messages below are the French ones
    // mobilePhone also takes the dial lengths, so its own type does not fit the table's function
    // pointer. A lambda without captures converts to one, and leaves the lengths at their default.
    const auto anyMobile = [](const QString& text) { return mobilePhone(text); };
    // The rows sit on the limits. Lengths count after trimming: "  ab  " is 6 characters long but
    // counts as 2, so it is too short. The last part of an e-mail's domain is refused with 1
    // letter, accepted with 10 and refused with 11.
    struct Case {
        std::optional<QString> (*rule)(const QString&);
        const char* text;
        std::optional<QString> message;
    } cases[] = {
        {companyName, "", QStringLiteral("Champ requis")},
        {companyName, "  ab  ", QStringLiteral("Au moins 3")},
        {companyName, " abc ", std::nullopt},
        {address, "abcd", QStringLiteral("Au moins 5")},
        {address, " abcde ", std::nullopt},
        {email, "   ", QStringLiteral("Champ requis")},
        {email, " jo@shop.tg ", std::nullopt},
        {email, "a.b-c_d@mail.shop.tg", std::nullopt},
        {email, "jo@shop.t", QStringLiteral("Donnée invalide")},
        {email, "jo@shop.abcdefghij", std::nullopt},
        {email, "jo@shop.abcdefghijk", QStringLiteral("Donnée invalide")},
        {email, "jo shop@tg.com", QStringLiteral("Donnée invalide")},
        {anyMobile, "", QStringLiteral("Champ requis")},
        {anyMobile, "0", std::nullopt},
        {country, "", QStringLiteral("Champ requis")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.text)), c.message) << c.text;
}

TEST(RegisterFormRules, TheMobileNumberFollowsTheChosenCountrysDialLengths)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr")); // the messages below are the French ones
    CountryModel togo;
    // Stored in lower case while the table asks for "TG": the lookup has to ignore letter case.
    togo.code = QStringLiteral("tg");
    togo.dial_min_length = 8;
    togo.dial_max_length = 8;
    CountryModel ghana;
    ghana.code = QStringLiteral("GH");
    ghana.dial_min_length = 9;
    ghana.dial_max_length = 10;
    CountryModel unknown;
    unknown.code = QStringLiteral("ML");
    const std::vector<CountryModel> list{togo, ghana, unknown};
    // Equal limits give the exact wording, "8 chiffres attendus", and different ones the range,
    // "Entre 9 et 10 chiffres". An empty number is reported as required before any length is
    // looked at.
    struct Case {
        const char* country;
        const char* number;
        std::optional<QString> message;
    } cases[] = {
        {"TG", "90123456", std::nullopt},
        {"TG", "9012345", QStringLiteral("8 chiffres attendus")},
        {"TG", "901234567", QStringLiteral("8 chiffres attendus")},
        {"GH", "241234567", std::nullopt},
        {"GH", "2412345678", std::nullopt},
        {"GH", "24123", QStringLiteral("Entre 9 et 10 chiffres")},
        {"ML", "1", std::nullopt}, // the list gives no lengths: any number passes
        {"SN", "1", std::nullopt}, // a country the list does not know
        {"TG", "", QStringLiteral("Champ requis")},
    };
    for (const Case& c : cases) {
        const auto lengths = RegisterFormRules::dialLengths(list, QString::fromLatin1(c.country));
        EXPECT_EQ(RegisterFormRules::mobilePhone(QString::fromLatin1(c.number), lengths), c.message) << c.country << c.number;
    }
}

TEST(RegisterFormRules, CountryOptions)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr")); // the messages below are the French ones
    const auto country = [](const char* code, const char* name) {
        CountryModel record;
        record.code = QString::fromUtf8(code);
        record.name = QString::fromUtf8(name);
        return record;
    };
    using Options = std::vector<std::pair<QString, QString>>;
    // Codes are trimmed and put in upper case, so "tg " becomes "TG", and the entry without a code
    // is dropped. A name sort that minds letter case would put "mali" last, after "Togolese
    // Republic".
    EXPECT_EQ(RegisterFormRules::countryOptions({country("tg ", "Togolese Republic"), country("ml", "mali"), country("BJ", "Benin"),
                                                 country("", "Nowhere")}),
              (Options{{"BJ", "Benin"}, {"ML", "mali"}, {"TG", "Togolese Republic"}}));
    // Both entries become "CI" and the later name replaces the earlier one. Togo is added because
    // the list given has no "TG".
    EXPECT_EQ(RegisterFormRules::countryOptions({country("CI", "Côte d'Ivoire"), country("ci", "Ivory Coast")}),
              (Options{{"CI", "Ivory Coast"}, {"TG", "Togo"}}));
    EXPECT_EQ(RegisterFormRules::defaultCountryIsoCode(QStringLiteral(" bj ")), QStringLiteral("BJ"));
    EXPECT_EQ(RegisterFormRules::defaultCountryIsoCode(QString()), QStringLiteral("TG"));
}
