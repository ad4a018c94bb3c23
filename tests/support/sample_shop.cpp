/*
 * Plays the backend of a small shop for the application: it fills a Shop with sample goods, people
 * and cards, then registers on a TestBackend the routes that answer from it. serve() is the entry
 * point; it creates one Shop and hands the shared pointer to the groups of routes, so a change
 * made through one request is seen by later ones. The helpers in detail read requests and build
 * replies leniently, turning missing or malformed input into empty values or refusals.
 * applicationSettings() gives the matching settings, which direct an application to these test
 * hosts.
 */
#include "support/sample_shop.h"

#include "support/sample_shop_routes.h"
#include "support/test_backend.h"
#include "support/test_certificates.h"

#include "app/config/app_settings.h"
#include "app/data/models/record.h"

#include <QDateTime>
#include <QUrl>

#include <memory>
#include <optional>

using rec::Json;

namespace SampleShop {

namespace detail {

std::string Shop::newId(const std::string& prefix)
{
    // One counter serves all prefixes, so numbers are not repeated between kinds: if "A-7" was
    // just given, the next id asked with "B-" is "B-8".
    return prefix + std::to_string(nextNumber++);
}

Json* Shop::find(Json& list, const char* key, const std::string& id)
{
    // The comparison goes through textOf(), so a numeric id 5 matches "5", and an empty id matches
    // the first entry whose key is missing, null or empty. The pointer returned points into the
    // list itself: callers can edit the entry through it, but must not keep it once the list has
    // grown or shrunk.
    for (Json& each : list)
        if (textOf(each, key) == id)
            return &each;
    return nullptr;
}

QString api()
{
    // The result ends in a slash, so route names are appended without one.
    return QStringLiteral("https://tg.") + QString::fromLatin1(TestHosts::backendDomain) + QStringLiteral("/api/");
}

Route jsonReply(int status, const Json& body)
{
    return Route{}.reply(status, rec::dumpUtf8(body));
}

Route refusal(const std::string& message)
{
    // Both spellings of the success flag are set, so a reader of either one sees the failure.
    return jsonReply(400, Json{{"isSuccess", false}, {"success", false}, {"message", message}});
}

std::string isoDaysFrom(int days)
{
    // Dates are counted from the present moment, negative for the past, so the sample data keeps
    // its age whenever it is served. The time of day is kept and milliseconds are left out.
    return QDateTime::currentDateTime().addDays(days).toString(Qt::ISODate).toStdString();
}

std::string lastSegment(const RecordedRequest& request)
{
    // Taking the path first drops a query string, so ".../Find/abc?x=1" gives "abc". An address
    // that ends in a slash gives an empty text.
    return QUrl(request.address).path().section(QLatin1Char('/'), -1).toStdString();
}

std::optional<Json> jsonBody(const RecordedRequest& request)
{
    // A body that cannot be parsed becomes an empty optional, which lets each handler choose its
    // own refusal instead of having an exception leave it.
    try {
        return request.json();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    // Null is treated like a missing key, since dumping it would give the text "null".
    if (found == object.end() || found->is_null())
        return {};
    // Strings are returned without JSON quotes; other kinds are dumped, so 5 gives "5" and true
    // gives "true".
    return found->is_string() ? found->get<std::string>() : found->dump();
}

double numberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return 0;
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    if (found->is_number())
        return found->get<double>();
    // Numbers sent as text are accepted with a decimal point: "12.5" gives 12.5. Text that is no
    // number, such as "abc" or "12,5", gives 0, the same as a missing key.
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>()).toDouble();
    return 0;
}

} // namespace detail

namespace {

using namespace detail;

// Filled in during static initialisation, so serve() must not be called from another file's static
// initialiser, where this may still be empty.
const QString kApi = api();
constexpr const char* kToken = "sample-shop-session";

// The session of the shop's one user, an administrator who may do everything the application
// offers a point of sale: sell, cancel, cash in, manage the catalogue and the customers, see
// every history, the wallet and its payouts, the terminals and the register's options.
Json session()
{
    // Starts as an explicit array so that the value would stay a list even with no permission in
    // it.
    Json permissions = Json::array();
    for (const char* permission :
         {"MOB.Sale.Create", "MOB.Sale.Print", "MOB.Sale.Cancel", "MOB.Sale.CancelBeyondDelay", "MOB.Sale.CashIn",
          "MOB.Sale.Customer", "MOB.Sale.PrintUncashed", "MOB.History.AllSellers", "MOB.History.Finance",
          "MOB.History.Subscriptions", "MOB.Catalog.Dezidu", "MOB.Product.Edit", "MOB.Category.Edit",
          "MOB.MeasureUnit.Edit", "MOB.Customer.Create", "MOB.Customer.Edit", "MOB.Package.Edit",
          "MOB.ServicePackage.Edit", "MOB.Finance.Create", "MOB.CashierMode.Toggle", "MOB.Wallet.ViewBalance",
          "MOB.Reversal.View", "MOB.Tpe.Dezidu", "MOB.CashRegister.Dezidu"})
        permissions.push_back(permission);
    // Used both for the sign-in answer and for the permissions route, so the two agree on the user
    // and the rights. The two register flags are defaults; signIn() overwrites
    // isAutomaticCashRegister from the shop.
    return Json{{"isSuccess", true},
                {"token", kToken},
                {"message", "Connexion réussie"},
                {"code", "00"},
                {"login", kLogin},
                {"beneficiaryName", kShopName},
                {"address", "Lomé"},
                {"terminalId", "T-1"},
                {"deviceId", "DEMO-DEVICE"},
                {"beneficiairyAccountId", kAccountId},
                {"beneficiaryId", kBeneficiaryId},
                {"storagelocationId", kStoreId},
                {"canSellByCash", true},
                {"canSellByMobile", true},
                {"canCashIn", true},
                {"reversalNums", Json::array({"22890000001"})},
                {"firstName", "Ama"},
                {"lastName", "Démo"},
                {"tpeRole", "Admin"},
                {"isAutomaticCashRegister", false},
                {"isCashierMode", false},
                {"permissions", permissions}};
}

Route signIn(const ShopPtr& shop, const RecordedRequest& request)
{
    const std::optional<Json> body = jsonBody(request);
    // A body that is not JSON is a malformed request and gets a 400 in plain text, unlike wrong
    // credentials below.
    if (!body)
        return Route{}.reply(400, "not JSON", "text/plain");
    const bool known = body->value("Login", "") == kLogin && body->value("Password", "") == shop->password;
    // Wrong credentials are answered with status 200 and isSuccess false, so the application has
    // to read the flag and not the status.
    if (!known)
        return jsonReply(200, Json{{"isSuccess", false}, {"message", "Identifiant ou mot de passe incorrect"}});
    // The options are read from the shop at each sign-in, so a change to them shows in the next
    // session.
    Json answer = session();
    answer["isAutomaticCashRegister"] = shop->automaticCashRegister;
    answer["allowedDoublePrintBenef"] = shop->doublePrint;
    return jsonReply(200, answer);
}

// The account: the password (the next sign-in takes the new one), and for a newcomer the
// sign-up with its activity categories and the enrolment of a terminal of this shop.
void serveAccount(TestBackend& backend, const ShopPtr& shop)
{
    // The lambda copies the shared pointer, which keeps the shop alive for as long as the route
    // exists, and it reads the password when a request comes, so a changed one applies at once.
    backend.on("POST", kApi + "authentication/Login").answerWith([shop](const RecordedRequest& request) {
        return signIn(shop, request);
    });
    // This reply is dumped once, when the route is registered, and does not follow later changes
    // to the shop.
    backend.on("GET", kApi + "MobilePermissions/Me").reply(200, rec::dumpUtf8(session()));
    backend.on("POST", kApi + "Authentication/ChangePassword").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // An unreadable body and a missing password both become an empty text, so the length check
        // below refuses them too.
        const std::string password = body ? textOf(*body, "password") : std::string();
        // The length is counted in UTF-8 bytes: "abc" is refused and "abcd" accepted, and so is
        // "éé", which takes four bytes.
        if (password.size() < 4)
            return refusal("Mot de passe trop court");
        shop->password = password;
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Mot de passe modifié"}});
    });
    backend.on("GET", kApi + "Authentication/RegistrationBeneficiaryCategories")
        .reply(200, rec::dumpUtf8(Json::array({{{"beneficiarycategorycode", "POS"}, {"value", "Point de vente"}},
                                               {{"beneficiarycategorycode", "RESTO"}, {"value", "Restaurant"}},
                                               {{"beneficiarycategorycode", "EVENT"}, {"value", "Événementiel"}}})));
    // An address of this shop names its point of sale; any other is free for a new account.
    backend.onAnyBelow("GET", kApi + "Authentication/FindBeneficiaryByMail").answerWith([](const RecordedRequest& request) {
        // The address arrives as the last part of the path and may be percent-encoded, so it is
        // decoded before its ending is compared; otherwise "demo%40merchant-backend.test" would
        // not be recognised.
        const bool ours = QUrl::fromPercentEncoding(QByteArray::fromStdString(lastSegment(request))).endsWith(QStringLiteral("@merchant-backend.test"));
        if (!ours)
            return jsonReply(404, Json{{"isSuccess", false}, {"message", "Aucun point de vente pour cette adresse"}});
        return jsonReply(200, Json{{"isSuccess", true},
                                   {"message", ""},
                                   {"beneficiairyAccountId", kAccountId},
                                   {"storagelocationBeneficiary",
                                    Json::array({{{"storagelocationid", kStoreId}, {"beneficiaryId", kBeneficiaryId}, {"name", kShopName}}})}});
    });
    // A sign-up is acknowledged but not stored: the body just has to be JSON, and no new login
    // comes to exist.
    backend.on("POST", kApi + "Authentication/RegistrationTenant").answerWith([](const RecordedRequest& request) {
        if (!jsonBody(request))
            return Route{}.reply(400, "not JSON", "text/plain");
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Compte créé. Un e-mail de confirmation vous a été envoyé."}});
    });
    backend.on("POST", kApi + "Authentication/CreatemobilePhone").answerWith([](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // The serial number must be present and not empty. The enrolment leaves the shop's
        // terminal list as it is.
        if (!body || textOf(*body, "serialNumber").empty())
            return refusal("Numéro de série manquant");
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Terminal enregistré"}});
    });
}

Json category(const char* code, const char* name)
{
    return Json{{"productcategorycode", code}, {"name", name}, {"isActive", true}, {"childProductCategories", Json::array()}};
}

Json product(const char* id, const char* name, const char* categoryCode, double price)
{
    // The reference is derived from the id, "REF-P-1" for "P-1". The unit "U-1" and the category
    // code must exist in the lists that stock() fills, since products refer to them by these
    // texts.
    return Json{{"productid", id},        {"name", name},          {"reference", std::string("REF-") + id},
                {"sellingprice", price},   {"productcategorycode", categoryCode}, {"quantity", 100},
                {"isSellable", true},      {"isservice", false},    {"HasVariants", false},
                {"beneficiaryUnitId", "U-1"}};
}

// The shop as it opens: eight products in three categories, two units, one customer with a
// loyalty card and two cards that no customer holds yet, the shop's two terminal users and two
// finance operations.
void stock(Shop& shop)
{
    shop.password = kPassword;
    // These codes are the ones the products below name; renaming one here means renaming it there
    // too.
    shop.categories = Json::array({category("EPICERIE", "Épicerie"), category("BOISSONS", "Boissons"), category("ENTRETIEN", "Entretien")});
    shop.products = Json::array({product("P-1", "Riz parfumé 1 kg", "EPICERIE", 1200), product("P-2", "Huile 1 L", "EPICERIE", 1500),
                                 product("P-3", "Sucre 1 kg", "EPICERIE", 800), product("P-4", "Eau minérale 1,5 L", "BOISSONS", 400),
                                 product("P-5", "Jus d'orange", "BOISSONS", 750), product("P-6", "Café moulu 250 g", "EPICERIE", 2500),
                                 product("P-7", "Savon", "ENTRETIEN", 350), product("P-8", "Lessive 1 kg", "ENTRETIEN", 1800)});
    // "U-1" is the unit product() gives to its goods, so it has to stay in this list.
    shop.units = Json::array({{{"id", "U-1"}, {"code", "PCS"}, {"value", "Pièce"}, {"isDecimal", false}},
                              {{"id", "U-2"}, {"code", "KG"}, {"value", "Kilogramme"}, {"isDecimal", true}}});
    // An empty customerid and customerFullName mark a card as free. The two cards become LC-1 with
    // CARTE-0001 and LC-2 with CARTE-0002, following the LC-0 that the customer below holds, and
    // run for 365 days, from 30 days ago to 335 days ahead.
    for (const char* number : {"1", "2"})
        shop.freeCards.push_back(Json{{"loyaltycardid", std::string("LC-") + number},
                                      {"reference", std::string("CARTE-000") + number},
                                      {"cardReference", std::string("CARTE-000") + number},
                                      {"creationdate", isoDaysFrom(-30)},
                                      {"expiredate", isoDaysFrom(335)},
                                      {"active", "true"},
                                      {"customerFullName", ""},
                                      {"beneficiaryId", kBeneficiaryId},
                                      {"customerid", ""}});
    // The held card is described here and kept out of freeCards. Its balance and points stand both
    // in the assignment and in the card inside it, so change the two places together.
    shop.customers = Json::array({{{"customerid", "C-1"},
                                   {"firstname", "Kofi"},
                                   {"name", "Mensah"},
                                   {"tel1", "+22890000003"},
                                   {"gendercode", "M"},
                                   {"nationality", "Togolaise"},
                                   {"beneficiaryId", kBeneficiaryId},
                                   {"address", "Lomé"},
                                   {"loyaltyCardAssignment",
                                    Json::array({{{"balance", 1500},
                                                  {"points", 12},
                                                  {"loyaltycard",
                                                   {{"loyaltycardid", "LC-0"}, {"reference", "CARTE-0000"}, {"points", 12}, {"balance", 1500}}}}})}}});
    // The first user has the login and the terminal id "T-1" of session(), so the signed-in
    // administrator is found in this list.
    shop.terminals = Json::array({{{"id", "T-1"}, {"firstName", "Ama"}, {"lastname", "Démo"}, {"phone", "+22890000001"},
                                   {"email", "demo@merchant-backend.test"}, {"login", kLogin}, {"role", "Admin"},
                                   {"isEmployee", false}, {"isActive", true}},
                                  {{"id", "T-2"}, {"firstName", "Yao"}, {"lastname", "Caisse"}, {"phone", "+22890000004"},
                                   {"email", "caisse@merchant-backend.test"}, {"login", "caisse"}, {"role", "Caissier"},
                                   {"isEmployee", true}, {"isActive", true}}});
    financeOperation(shop, isoDaysFrom(-2), 50000, "Recette", "Apport", "Fonds de départ");
    financeOperation(shop, isoDaysFrom(-1), 8000, "Depense", "Transport", "Livraison du stock");
}

// The services beside the backend that the settings name, so that none of them is left
// unanswered: the geolocation services (this shop is in Togo), the countries list, and at the
// payment hub the check of the country's domain and the mobile-money operators.
void serveOutsideServices(TestBackend& backend)
{
    // The three services answer in different shapes, the country code being under countryCode in
    // the first and country_code in the others, so each reply must keep its own key.
    backend.on("GET", QString::fromLatin1(TestHosts::geolocation1))
        .reply(200, R"({"status":"success","country":"Togo","countryCode":"TG"})");
    backend.on("GET", QString::fromLatin1(TestHosts::geolocation2)).reply(200, R"({"success":true,"country_code":"TG"})");
    backend.on("GET", QString::fromLatin1(TestHosts::geolocation3)).reply(200, R"({"country_code":"TG"})");
    // Equal minimum and maximum lengths mean that a number has exactly 8 digits after the dial
    // code, as in +228 90000003.
    backend.on("GET", QString::fromLatin1(TestHosts::countriesService))
        .reply(200, rec::dumpUtf8(Json{{"data", Json::array({{{"id", 1}, {"dial_code", "+228"}, {"name", "Togo"},
                                                               {"code", "TG"}, {"flag", nullptr}, {"dial_min_length", 8},
                                                               {"dial_max_length", 8}, {"active", true}, {"default", true}}})}}));
    // The hub's address is joined with a slash here, so the route names below start without one.
    const QString hub = QString::fromLatin1(TestHosts::paymentHub) + QLatin1Char('/');
    backend.onAnyBelow("GET", hub + "DomaineName/DomaineNameVerification").reply(200, R"({"verification":true})");
    Json operators = Json::array();
    // The code and the operator are both made from the id, giving MOB1 and MOB2, so the two fields
    // cannot drift apart.
    for (const auto& [id, name] : {std::pair{1, "Mobile Vert"}, std::pair{2, "Mobile Bleu"}})
        operators.push_back(Json{{"id", id}, {"name", name}, {"code", "MOB" + std::to_string(id)}, {"serviceProviderId", 1},
                                 {"active", true}, {"image", nullptr}, {"operator", "MOB" + std::to_string(id)},
                                 {"countryCode", "TG"}, {"instructions", "Validez le paiement sur votre téléphone"},
                                 {"otpLength", 4}, {"otpRequired", false}, {"siteId", nullptr}});
    backend.on("GET", hub + "CreditLoaders/GetActiveProviderV2").reply(200, rec::dumpUtf8(operators));
}

} // namespace

void serve(TestBackend& backend)
{
    // Each call makes a shop of its own, so two backends served in one process do not see each
    // other's changes. The handlers' copies of the pointer keep it alive after this function
    // returns.
    auto shop = std::make_shared<Shop>();
    // The shop is filled before any route is registered, so that no route is set up over an empty
    // one.
    stock(*shop);
    serveAccount(backend, shop);
    backend.on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
    backend.on("GET", kApi + "setting/GetAllCountriesDeployed").reply(200, R"(["TG"])");
    serveCatalogue(backend, shop);
    servePackages(backend, shop);
    serveCustomers(backend, shop);
    serveSales(backend, shop);
    serveOrders(backend, shop);
    serveTicketing(backend);
    serveFinance(backend, shop);
    serveOutsideServices(backend);
}

nlohmann::ordered_json applicationSettings()
{
    // The overrides are read from the settings in force at this moment, so whatever redirects the
    // test hosts must be in place before the call; later changes do not reach the returned object.
    const AppSettings& settings = AppSettings::current();
    Json overrides = Json::object();
    for (auto it = settings.hostOverrides.constBegin(); it != settings.hostOverrides.constEnd(); ++it)
        overrides[rec::toStd(it.key())] = rec::toStd(it->address.toString() + QLatin1Char(':') + QString::number(it->port));
    // The service addresses come from the same TestHosts constants that the routes are registered
    // with, which keeps the application's requests and the answers in step. The probe list is
    // deliberately an empty array and not null, and the certificate entry names the test
    // authority's file.
    return Json{{"backendDomain", TestHosts::backendDomain},
                {"paymentHubBaseAddress", TestHosts::paymentHub},
                {"countriesServiceAddress", TestHosts::countriesService},
                {"geolocationServiceAddresses",
                 Json::array({TestHosts::geolocation1, TestHosts::geolocation2, TestHosts::geolocation3})},
                {"supportEmailAddress", "support@merchant-backend.test"},
                {"connectivityProbeHosts", Json::array()},
                {"extraCertificateAuthorities", Json::array({rec::toStd(TestCertificates::instance().trustedAuthorityFile)})},
                {"hostOverrides", overrides}};
}

} // namespace SampleShop
