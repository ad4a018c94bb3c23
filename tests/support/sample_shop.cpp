#include "support/sample_shop.h"

#include "support/sale_answers.h"
#include "support/sample_shop_routes.h"
#include "support/test_backend.h"
#include "support/test_certificates.h"

#include "app/config/app_settings.h"
#include "app/data/models/record.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

using rec::Json;

namespace SampleShop {

namespace detail {

QString api()
{
    return QStringLiteral("https://tg.") + QString::fromLatin1(TestHosts::backendDomain) + QStringLiteral("/api/");
}

Route jsonReply(int status, const Json& body)
{
    return Route{}.reply(status, rec::dumpUtf8(body));
}

std::string isoDaysFrom(int days)
{
    return QDateTime::currentDateTime().addDays(days).toString(Qt::ISODate).toStdString();
}

std::string lastSegment(const RecordedRequest& request)
{
    return QUrl(request.address).path().section(QLatin1Char('/'), -1).toStdString();
}

std::optional<Json> jsonBody(const RecordedRequest& request)
{
    try {
        return request.json();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace detail

namespace {

using namespace detail;

const QString kApi = api();
constexpr const char* kToken = "sample-shop-session";

// What the shop remembers between requests.
struct ShopState {
    std::optional<Json> openSession;
    std::vector<Json> sales; // as the sales report lists them, oldest first
    int nextReference = 1;
};

Json session()
{
    Json permissions = Json::array();
    for (const char* permission :
         {"MOB.Sale.Create", "MOB.Sale.Print", "MOB.Sale.Cancel", "MOB.Sale.CashIn", "MOB.Sale.Customer",
          "MOB.Sale.PrintUncashed", "MOB.History.AllSellers", "MOB.History.Finance", "MOB.History.Subscriptions",
          "MOB.Catalog.Dezidu", "MOB.Product.Edit", "MOB.Category.Edit", "MOB.MeasureUnit.Edit", "MOB.Customer.Create", "MOB.Customer.Edit",
          "MOB.Package.Edit", "MOB.ServicePackage.Edit", "MOB.Finance.Create", "MOB.CashierMode.Toggle"})
        permissions.push_back(permission);
    return Json{{"isSuccess", true},
                {"token", kToken},
                {"message", "Connexion réussie"},
                {"code", "00"},
                {"login", kLogin},
                {"beneficiaryName", kShopName},
                {"address", "Lomé"},
                {"terminalId", "T-1"},
                {"deviceId", "DEMO-DEVICE"},
                {"beneficiaryId", kBeneficiaryId},
                {"storagelocationId", "STORE-1"},
                {"canSellByCash", true},
                {"canSellByMobile", true},
                {"firstName", "Ama"},
                {"lastName", "Démo"},
                {"tpeRole", "Admin"},
                {"isAutomaticCashRegister", false},
                {"isCashierMode", false},
                {"permissions", permissions}};
}

Json category(const char* code, const char* name)
{
    return Json{{"productcategorycode", code}, {"name", name}, {"childProductCategories", Json::array()}};
}

Json product(const char* id, const char* name, const char* categoryCode, double price)
{
    return Json{{"productid", id},        {"name", name},          {"reference", std::string("REF-") + id},
                {"sellingprice", price},   {"productcategorycode", categoryCode}, {"quantity", 100},
                {"isSellable", true},      {"isservice", false},    {"HasVariants", false}};
}

Json catalogue()
{
    return Json::array({product("P-1", "Riz parfumé 1 kg", "EPICERIE", 1200), product("P-2", "Huile 1 L", "EPICERIE", 1500),
                        product("P-3", "Sucre 1 kg", "EPICERIE", 800), product("P-4", "Eau minérale 1,5 L", "BOISSONS", 400),
                        product("P-5", "Jus d'orange", "BOISSONS", 750), product("P-6", "Café moulu 250 g", "EPICERIE", 2500),
                        product("P-7", "Savon", "ENTRETIEN", 350), product("P-8", "Lessive 1 kg", "ENTRETIEN", 1800)});
}

QString now()
{
    return QString::fromStdString(isoDaysFrom(0));
}

Route signIn(const RecordedRequest& request)
{
    Json body;
    try {
        body = request.json();
    } catch (const std::exception&) {
        return Route{}.reply(400, "not JSON", "text/plain");
    }
    const bool known = body.value("Login", "") == kLogin && body.value("Password", "") == kPassword;
    if (!known)
        return jsonReply(200, Json{{"isSuccess", false}, {"message", "Identifiant ou mot de passe incorrect"}});
    return jsonReply(200, session());
}

// A sale of the application's request, as the sales report lists it: recorded at once, fully paid.
Json reportedSale(const Json& request, const QString& salesId, const QString& reference)
{
    Json lines = Json::array();
    for (const Json& line : request.value("SalesProducts", Json::array()))
        lines.push_back(Json{{"quantity", line.value("Quantity", Json(1))},
                             {"productAmount", line.value("ProductAmount", Json(0))},
                             {"sellingprice", line.value("ProductAmount", Json(0))},
                             {"productId", line.value("Productid", Json(""))},
                             {"productName", line.value("Name", Json(""))}});
    const Json amount = request.value("Amount", Json(0));
    return Json{{"saleId", rec::toStd(salesId)},
                {"reference", rec::toStd(reference)},
                {"referenceTicket", rec::toStd(reference)},
                {"date", rec::toStd(now())},
                {"totalAmount", amount},
                {"totalPaid", amount},
                {"remainingAmount", 0},
                {"isFullyPaid", true},
                {"status", "Validée"},
                {"statusCode", "01"},
                {"salesProducts", lines},
                {"beneficiaryTransactions", Json::array({{{"beneficiaryTransactionId", rec::toStd("BT-" + salesId)},
                                                          {"amount", amount},
                                                          {"method", request.value("Method", Json("Cash"))},
                                                          {"transactionstatus", "01"},
                                                          {"reference", rec::toStd(reference)}}})}};
}

// A sale's payment as the cash-in lists give it.
Json cashIn(const Json& sale)
{
    const Json& payment = sale["beneficiaryTransactions"].front();
    return Json{{"beneficiaryTransactionId", payment.value("beneficiaryTransactionId", "")},
                {"beneficiaryId", kBeneficiaryId},
                {"beneficiaryName", kShopName},
                {"storagelocationName", kShopName},
                {"transactiondate", sale.value("date", "")},
                {"amount", payment.value("amount", Json(0))},
                {"transactiontypecode", "03"},
                {"transactionstatus", "01"},
                {"transactionstatusString", "Validée"},
                {"referenceTicket", sale.value("referenceTicket", "")},
                {"reference", payment.value("reference", "")},
                {"method", payment.value("method", Json("Cash"))}};
}

// The services beside the backend that the settings name, so that none of them is left
// unanswered: the geolocation services (this shop is in Togo), the countries list, and at the
// payment hub the check of the country's domain and the mobile-money operators.
void serveOutsideServices(TestBackend& backend)
{
    backend.on("GET", QString::fromLatin1(TestHosts::geolocation1))
        .reply(200, R"({"status":"success","country":"Togo","countryCode":"TG"})");
    backend.on("GET", QString::fromLatin1(TestHosts::geolocation2)).reply(200, R"({"success":true,"country_code":"TG"})");
    backend.on("GET", QString::fromLatin1(TestHosts::geolocation3)).reply(200, R"({"country_code":"TG"})");
    backend.on("GET", QString::fromLatin1(TestHosts::countriesService))
        .reply(200, rec::dumpUtf8(Json{{"data", Json::array({{{"id", 1}, {"dial_code", "+228"}, {"name", "Togo"},
                                                               {"code", "TG"}, {"flag", nullptr}, {"dial_min_length", 8},
                                                               {"dial_max_length", 8}, {"active", true}, {"default", true}}})}}));
    const QString hub = QString::fromLatin1(TestHosts::paymentHub) + QLatin1Char('/');
    backend.onAnyBelow("GET", hub + "DomaineName/DomaineNameVerification").reply(200, R"({"verification":true})");
    Json operators = Json::array();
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
    auto state = std::make_shared<ShopState>();
    const Orderable orderable = std::make_shared<std::map<std::string, bool>>();
    backend.on("POST", kApi + "authentication/Login").answerWith(&signIn);
    backend.on("GET", kApi + "MobilePermissions/Me").reply(200, rec::dumpUtf8(session()));
    backend.on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
    backend.on("GET", kApi + "setting/GetAllCountriesDeployed").reply(200, R"(["TG"])");
    // The catalogue, which the store also offers online (see sample_shop_orders.cpp).
    backend.on("GET", kApi + "Products/GetAllProducts").answerWith([orderable](const RecordedRequest&) {
        return jsonReply(200, withOrderable(catalogue(), orderable));
    });
    backend.on("GET", kApi + "Category/GetAllCategory")
        .reply(200, rec::dumpUtf8(Json::array({category("EPICERIE", "Épicerie"), category("BOISSONS", "Boissons"),
                                               category("ENTRETIEN", "Entretien")})));
    // What the create tab's product form looks up: the categories, the units of measure and
    // whether returnable containers are on (they are not in this shop).
    backend.on("GET", kApi + "Category/GetAllCategoryForProductCreation")
        .reply(200, rec::dumpUtf8(Json::array({category("EPICERIE", "Épicerie"), category("BOISSONS", "Boissons"),
                                               category("ENTRETIEN", "Entretien")})));
    backend.on("GET", kApi + "BeneficiaryUnit")
        .reply(200, R"([{"id":"U-1","code":"PCS","value":"Pièce","isDecimal":false},{"id":"U-2","code":"KG","value":"Kilogramme","isDecimal":true}])");
    backend.on("GET", kApi + "Products/GetConsigneModuleActive").reply(200, R"({"active":false})");
    backend.on("POST", kApi + "Products/CreateProduct").reply(200, R"({"isSuccess":true,"message":"Produit créé"})");
    backend.on("GET", kApi + "Packages/GetAllPackages").reply(200, "[]");
    backend.on("GET", kApi + "ServicePackages/GetAllServicePackages").reply(200, "[]");
    backend.on("GET", kApi + "BeneficiarysTaxes/GetBeneficiarysTaxes").reply(200, "[]");
    backend.on("GET", kApi + "BeneficiaryCustomers/GetAllCustomerBeneficiary").reply(200, "[]");
    backend.on("GET", kApi + "Beneficiarys/GetIsAutomaticCashRegister/" + kBeneficiaryId)
        .reply(200, R"({"isAutomaticCashRegister":false})");
    backend.on("GET", kApi + "Beneficiarys/GetAllowedDoublePrintValue").reply(200, "false");
    // The shop's one user, who sells and manages, signed in on its one terminal; no loyalty card
    // waits for a customer.
    backend.on("GET", kApi + "TransactionsDays/BeneficiaryUsersAccountList")
        .reply(200, rec::dumpUtf8(Json::array({{{"beneficiaryUserAccountId", "USER-1"}, {"firstName", "Ama"},
                                                {"lastName", "Démo"}, {"login", kLogin}, {"phone", "+22890000001"},
                                                {"email", "demo@merchant-backend.test"}}})));
    backend.on("GET", kApi + "TpeAccountApi/GetAllTpe")
        .reply(200, rec::dumpUtf8(Json::array({{{"id", "T-1"}, {"firstName", "Ama"}, {"lastname", "Démo"},
                                                {"phone", "+22890000001"}, {"email", "demo@merchant-backend.test"},
                                                {"login", kLogin}, {"role", "Admin"}, {"isEmployee", false}, {"isActive", true}}})));
    backend.on("GET", kApi + "Cards/GetBenefCardNotAssign").reply(200, "[]");

    // The cash register: closed until the application opens it.
    backend.on("GET", kApi + "CashRegisterSession/GetCurrentSession").answerWith([state](const RecordedRequest&) {
        return state->openSession ? jsonReply(200, *state->openSession) : Route{}.reply(404, "{}");
    });
    backend.on("POST", kApi + "CashRegisterSession/OpenSession").answerWith([state](const RecordedRequest& request) {
        Json body = Json::object();
        try {
            body = request.json();
        } catch (const std::exception&) {
            return Route{}.reply(400, "not JSON", "text/plain");
        }
        state->openSession = Json{{"id", "SESSION-1"},
                                  {"beneficiaryId", kBeneficiaryId},
                                  {"deviceId", body.value("deviceId", Json(""))},
                                  {"openingAmount", body.value("openingAmount", Json(0))},
                                  {"openingDate", rec::toStd(now())},
                                  {"status", "Open"},
                                  {"isAutomatic", false}};
        return jsonReply(200, *state->openSession);
    });
    backend.on("POST", kApi + "CashRegisterSession/CloseSession").answerWith([state](const RecordedRequest& request) {
        if (!state->openSession)
            return Route{}.reply(400, R"({"message":"Aucune session ouverte"})");
        double cash = 0;
        for (const Json& sale : state->sales)
            cash += sale.value("totalAmount", 0.0);
        const double opening = state->openSession->value("openingAmount", 0.0);
        double counted = 0;
        try {
            counted = request.json().value("closingAmount", 0.0);
        } catch (const std::exception&) {
        }
        const Json summary{{"sessionId", "SESSION-1"},         {"openingDate", state->openSession->value("openingDate", "")},
                           {"closingDate", rec::toStd(now())}, {"status", "Closed"},
                           {"openingAmount", opening},          {"closingAmount", counted},
                           {"expectedAmount", opening + cash},  {"difference", counted - opening - cash},
                           {"totalSalesCash", cash},            {"totalSalesMobileMoney", 0},
                           {"totalSalesCard", 0},               {"totalSales", cash},
                           {"totalRefunds", 0},                 {"totalDeposits", 0},
                           {"totalWithdrawals", 0},             {"financeTransactions", Json::array()}};
        state->openSession.reset();
        return jsonReply(200, summary);
    });

    // Sales: every sale is recorded at once and fully paid; the report lists them, newest first.
    backend.on("POST", kApi + "BeneficiaireTransaction/CreateTransaction").answerWith([state](const RecordedRequest& request) {
        Json body;
        try {
            body = request.json();
        } catch (const std::exception&) {
            return Route{}.reply(400, "not JSON", "text/plain");
        }
        QString salesId = QString::fromStdString(body.value("SalesId", std::string()));
        if (salesId.isEmpty())
            salesId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString reference = QStringLiteral("DEMO-%1").arg(state->nextReference++, 5, 10, QLatin1Char('0'));
        state->sales.push_back(reportedSale(body, salesId, reference));
        return Route{}.reply(200, recordedSaleAnswer(salesId, reference));
    });
    const auto report = [state](const RecordedRequest&) {
        Json sales = Json::array();
        for (auto it = state->sales.rbegin(); it != state->sales.rend(); ++it)
            sales.push_back(*it);
        return jsonReply(200, Json{{"sales", sales}});
    };
    backend.on("POST", kApi + "TransactionsDays/GetSalesReport").answerWith(report);
    backend.on("POST", kApi + "TransactionsDays/GetSalesReportBySeller").answerWith(report);
    backend.onAnyBelow("GET", kApi + "TransactionsDays/GetSaleTransaction").answerWith([state](const RecordedRequest& request) {
        for (const Json& sale : state->sales)
            if (sale.value("saleId", "") == lastSegment(request))
                return jsonReply(200, sale);
        return Route{}.reply(404, "{}");
    });
    // The cash-ins are the payments of the sales (all of them made today).
    const auto cashIns = [state](const RecordedRequest&) {
        Json list = Json::array();
        for (auto it = state->sales.rbegin(); it != state->sales.rend(); ++it)
            list.push_back(cashIn(*it));
        return jsonReply(200, list);
    };
    backend.on("GET", kApi + "transactionsDays/GetAllEncaissementByDay").answerWith(cashIns);
    backend.on("GET", kApi + "TransactionsDays/GetAllEncaissement").answerWith(cashIns);

    serveOrders(backend, orderable);
    serveTicketing(backend);
    serveFinance(backend);
    serveOutsideServices(backend);
}

nlohmann::ordered_json applicationSettings()
{
    const AppSettings& settings = AppSettings::current();
    Json overrides = Json::object();
    for (auto it = settings.hostOverrides.constBegin(); it != settings.hostOverrides.constEnd(); ++it)
        overrides[rec::toStd(it.key())] = rec::toStd(it->address.toString() + QLatin1Char(':') + QString::number(it->port));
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
