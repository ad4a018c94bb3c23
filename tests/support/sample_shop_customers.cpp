// The sample shop's customers (created, edited, found by phone number or loyalty card), its
// loyalty cards (those no customer holds yet, handed to a customer; the change put on a card)
// and the users of its terminals (listed, switched on and off).
#include "support/sample_shop_routes.h"

#include <QString>
#include <QUrl>

using rec::Json;

namespace SampleShop::detail {
namespace {

// The customer record the lists give, from the body of a creation or an edit (CreateCustomerModel).
void applyCustomerForm(Json& customer, const Json& form)
{
    // A field that is missing or null in the form leaves the record as it is, so an edit may send
    // only what changes.
    const auto put = [&](const char* to, const char* from) {
        if (form.contains(from) && !form[from].is_null())
            customer[to] = form[from];
    };
    put("firstname", "Firstname");
    put("name", "Name");
    put("tel1", "Tel1");
    // The second phone number has another name on each side: the form sends it as "Mob1" and the
    // lists give it as "tel2".
    put("tel2", "Mob1");
    put("email1", "Email1");
    put("address", "Address");
    put("dateofbirth", "Dateofbirth");
    put("gendercode", "Gendercode");
    put("nationality", "Nationality");
}

// The phone number as typed or sent, without blanks, for comparing.
QString phoneKey(const std::string& phone)
{
    // Makes "90 00 00 01" and "90000001" equal. Only spaces are removed: a country prefix stays,
    // so a number with it and one without it are different as a whole, though a search by part
    // still finds the longer one.
    return QString::fromStdString(phone).remove(QLatin1Char(' '));
}

// A customer may hold several cards, and one match is enough. The whole reference must match, but
// not its case: "card-a1" finds "CARD-A1".
bool holdsCard(const Json& customer, const QString& reference)
{
    for (const Json& assignment : customer.value("loyaltyCardAssignment", Json::array())) {
        const Json card = assignment.value("loyaltycard", Json::object());
        if (QString::fromStdString(textOf(card, "reference")).compare(reference, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void serveCustomerRoutes(TestBackend& backend, const ShopPtr& shop)
{
    backend.on("GET", api() + "BeneficiaryCustomers/GetAllCustomerBeneficiary").answerWith([shop](const RecordedRequest&) {
        return jsonReply(200, shop->customers);
    });
    backend.on("POST", api() + "BeneficiaryCustomers/CreateBeneficiaryCustomer").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> form = jsonBody(request);
        if (!form || !form->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        // The blanks are dropped only for the tests; the number is stored as the form sent it. A
        // number made only of spaces counts as missing.
        const QString phone = phoneKey(textOf(*form, "Tel1"));
        if (phone.isEmpty() || textOf(*form, "Name").empty())
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Le nom et le téléphone sont obligatoires"}});
        // Both sides go through phoneKey, so a number already known is refused even when it is
        // spaced differently.
        for (const Json& customer : shop->customers)
            if (phoneKey(textOf(customer, "tel1")) == phone)
                return jsonReply(200, Json{{"isSuccess", false}, {"message", "Un client a déjà ce numéro de téléphone"}});
        // The card list starts empty and is not among the form's fields: a customer gets a card
        // only through AffiliationCard.
        Json customer{{"customerid", shop->newId("C-")}, {"beneficiaryId", kBeneficiaryId}, {"gendercode", ""},
                      {"nationality", ""}, {"loyaltyCardAssignment", Json::array()}};
        applyCustomerForm(customer, *form);
        shop->customers.push_back(std::move(customer));
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Client créé avec succès"}});
    });
    backend.onAnyBelow("PUT", api() + "BeneficiaryCustomers/UpdateBeneficiaryCustomer").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> form = jsonBody(request);
        if (!form || !form->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        // The customer is found by the id in the address, which the form cannot change, so an edit
        // may replace the phone number and the name.
        Json* customer = shop->find(shop->customers, "customerid", lastSegment(request));
        if (!customer)
            return jsonReply(404, Json{{"isSuccess", false}, {"message", "Client introuvable"}});
        applyCustomerForm(*customer, *form);
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Client modifié avec succès"}});
    });
    // By a part of the phone number, or by the whole reference of a card the customer holds.
    backend.onAnyBelow("GET", api() + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard").answerWith([shop](const RecordedRequest& request) {
        const QString term = QUrl::fromPercentEncoding(QByteArray::fromStdString(lastSegment(request))).trimmed();
        Json found = Json::array();
        // The test for an empty key is needed because every text contains the empty one: without
        // it a blank search would list all the customers. With it, "0001" finds the customer whose
        // number is "90 00 00 01".
        for (const Json& customer : shop->customers)
            if ((!phoneKey(term.toStdString()).isEmpty() && phoneKey(textOf(customer, "tel1")).contains(phoneKey(term.toStdString())))
                || holdsCard(customer, term))
                found.push_back(customer);
        return jsonReply(200, found);
    });
}

void serveCardRoutes(TestBackend& backend, const ShopPtr& shop)
{
    backend.on("GET", api() + "Cards/GetBenefCardNotAssign").answerWith([shop](const RecordedRequest&) {
        return jsonReply(200, shop->freeCards);
    });
    backend.on("POST", api() + "Cards/AffiliationCard").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body)
            return Route{}.reply(400, "not JSON", "text/plain");
        Json* customer = shop->find(shop->customers, "customerid", textOf(*body, "CustomerId"));
        if (!customer)
            return jsonReply(200, Json{{"isSuccess", false}, {"errorMessage", "Client introuvable"}, {"message", "Client introuvable"}});
        // One pass splits the free cards into the one asked for and the others. The shop's list is
        // not touched yet, so a refusal below leaves it whole.
        Json kept = Json::array();
        std::optional<Json> card;
        for (const Json& free : shop->freeCards) {
            if (textOf(free, "loyaltycardid") == textOf(*body, "Loyaltycardid"))
                card = free;
            else
                kept.push_back(free);
        }
        if (!card)
            return jsonReply(200, Json{{"isSuccess", false}, {"errorMessage", "Cette carte n'est plus libre"},
                                       {"message", "Cette carte n'est plus libre"}});
        // Done only once both the customer and the card are known. The card leaves the free list
        // as it joins the customer, so a second request for it is told that it is no longer free.
        // The new assignment starts with no balance and no points.
        shop->freeCards = std::move(kept);
        (*customer)["loyaltyCardAssignment"].push_back(
            Json{{"balance", 0}, {"points", 0},
                 {"loyaltycard", {{"loyaltycardid", (*card)["loyaltycardid"]}, {"reference", (*card)["reference"]}, {"points", 0}, {"balance", 0}}}});
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Carte attribuée avec succès"}});
    });
    // Change put on a customer's card.
    backend.on("POST", api() + "BeneficiaireTransaction/RenduMonnaie").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // Without a readable body the amount is 0, so the request is refused below before the
        // empty reference is compared with any card.
        const QString reference = body ? QString::fromStdString(textOf(*body, "customerCardReference")) : QString();
        const double amount = body ? numberOf(*body, "Amount") : 0;
        if (amount <= 0)
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Montant invalide"}});
        // Customers, assignments and cards are taken by reference because the balance is written
        // into the stored records; copies would lose it at the end of the request.
        for (Json& customer : shop->customers) {
            for (Json& assignment : customer["loyaltyCardAssignment"]) {
                Json& card = assignment["loyaltycard"];
                if (QString::fromStdString(textOf(card, "reference")).compare(reference, Qt::CaseInsensitive) != 0)
                    continue;
                // The balance is held twice, on the card and on its assignment, and both must be
                // written to stay equal. The card's own is the one added to: 200 and a change of
                // 50 give 250 in both places.
                const double balance = numberOf(card, "balance") + amount;
                card["balance"] = balance;
                assignment["balance"] = balance;
                return jsonReply(200, Json{{"isSuccess", true}, {"message", "Monnaie créditée sur la carte"}});
            }
        }
        // Reached when no customer holds the card. The free cards are not searched, so change can
        // be put only on a card already handed to someone.
        return jsonReply(200, Json{{"isSuccess", false}, {"message", "Carte inconnue"}});
    });
}

void serveTerminalRoutes(TestBackend& backend, const ShopPtr& shop)
{
    backend.on("GET", api() + "TpeAccountApi/GetAllTpe").answerWith([shop](const RecordedRequest&) {
        return jsonReply(200, shop->terminals);
    });
    backend.onAnyBelow("POST", api() + "TpeAccountApi/ToggleStatus").answerWith([shop](const RecordedRequest& request) {
        // The switch is turned from its stored value; a terminal without one counts as active, so
        // its first call switches it off. The reply carries the new state, so the caller need not
        // list the terminals again.
        Json* terminal = shop->find(shop->terminals, "id", lastSegment(request));
        if (!terminal)
            return jsonReply(404, Json{{"message", "Terminal introuvable"}});
        (*terminal)["isActive"] = !terminal->value("isActive", true);
        return jsonReply(200, Json{{"isSuccess", true}, {"isActive", (*terminal)["isActive"]}});
    });
    // The shop's one user, who sells and manages.
    backend.on("GET", api() + "TransactionsDays/BeneficiaryUsersAccountList")
        .reply(200, rec::dumpUtf8(Json::array({{{"beneficiaryUserAccountId", "USER-1"}, {"firstName", "Ama"},
                                                {"lastName", "Démo"}, {"login", "demo"}, {"phone", "+22890000001"},
                                                {"email", "demo@merchant-backend.test"}}})));
}

} // namespace

// The first two groups share the customers: a card handed over by a card route is found at once by
// the customer search.
void serveCustomers(TestBackend& backend, const ShopPtr& shop)
{
    serveCustomerRoutes(backend, shop);
    serveCardRoutes(backend, shop);
    serveTerminalRoutes(backend, shop);
}

} // namespace SampleShop::detail
