// The sample shop's money beyond its sales: the finance operations (two recorded, those the
// merchant adds and the register's deposits and withdrawals), the wallet balance and its payouts
// (one paid out, those asked for pending), and the subscriptions sold (none in this shop).
#include "support/sample_shop_routes.h"

#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

using rec::Json;

namespace SampleShop::detail {
namespace {

// Kept apart from Shop, as only the routes of serveFinance use it. They share one instance through
// a shared_ptr, which keeps it alive after serveFinance returns.
struct WalletState {
    std::vector<Json> pendingPayouts;
    // Lowered as soon as a payout is asked for, not when it is paid: asking for 25000 leaves
    // 100000.
    double balance = 125000;
};

Json payout(const std::string& id, double amount, const std::string& status, const std::string& date)
{
    return Json{{"beneficiaryReversalId", id},   {"beneficiaryId", kBeneficiaryId},
                {"beneficiaryNumber", "22890000001"}, {"beneficiaryName", "Boutique Démo"},
                {"reversalAmount", amount},      {"reversalstatus", status},
                {"date", date},                  {"dateRevesal", date}};
}

// The case does not matter. Whatever is not "Recette", a missing type included, is counted as an
// expense by GetSummary.
bool isIncome(const Json& operation)
{
    return QString::fromStdString(operation.value("type", "")).compare(QStringLiteral("Recette"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Stores the operation in the shop and returns a copy of it, so changing the result does not
// change what is stored.
Json financeOperation(Shop& shop, const std::string& date, double amount, const std::string& type, const std::string& category,
                      const std::string& description, const std::string& sessionId)
{
    Json operation{{"beneficiaryFinanceId", shop.newId("F-")},
                   {"date", date},
                   {"amount", amount},
                   {"type", type},
                   {"category", category},
                   {"description", description},
                   {"reference", ""},
                   {"storagelocationid", kStoreId},
                   {"storageLocationName", "Boutique Démo"}};
    // The key is present only for an operation that belongs to a register session; the others go
    // without it rather than with an empty text.
    if (!sessionId.empty())
        operation["sessionId"] = sessionId;
    shop.finances.push_back(operation);
    return operation;
}

void serveFinance(TestBackend& backend, const ShopPtr& shop)
{
    auto wallet = std::make_shared<WalletState>();

    backend.on("GET", api() + "BeneficiaryFinance/GetFinances").answerWith([shop](const RecordedRequest&) {
        Json list = Json::array();
        // Operations are appended as they happen, so reading from the end gives the latest first.
        for (auto it = shop->finances.rbegin(); it != shop->finances.rend(); ++it)
            list.push_back(*it);
        return jsonReply(200, list);
    });
    backend.onAnyQuery("GET", api() + "BeneficiaryFinance/GetSummary").answerWith([shop](const RecordedRequest& request) {
        const QUrlQuery query(QUrl(request.address).query());
        const QString start = query.queryItemValue(QStringLiteral("startDate"));
        const QString end = query.queryItemValue(QStringLiteral("endDate"));
        double income = 0;
        double expenses = 0;
        for (const Json& each : shop->finances) {
            // The first ten characters of an ISO date are year, month and day with leading zeros,
            // so comparing them as text follows the calendar: 09 comes before 10. Both bounds are
            // included in the period, and an empty one leaves that side open.
            const QString day = QString::fromStdString(each.value("date", "")).left(10);
            if ((!start.isEmpty() && day < start) || (!end.isEmpty() && day > end))
                continue;
            (isIncome(each) ? income : expenses) += each.value("amount", 0.0);
        }
        return jsonReply(200, Json{{"totalRecettes", income}, {"totalDepenses", expenses}, {"balance", income - expenses}});
    });
    backend.on("POST", api() + "BeneficiaryFinance/AddFinance").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // The amount has to be a JSON number: the text "500" is refused. The operation is dated by
        // the backend, so a date in the body is not used.
        if (!body || !body->contains("amount") || !(*body)["amount"].is_number())
            return jsonReply(400, Json{{"isSuccess", false}, {"message", "Montant manquant"}});
        financeOperation(*shop, isoDaysFrom(0), body->value("amount", 0.0), body->value("type", ""), body->value("category", ""),
                         body->value("description", ""), textOf(*body, "sessionId"));
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Opération enregistrée"}});
    });

    backend.on("GET", api() + "transactionsDays/GetAllSubscriptionsByDay").reply(200, "[]");
    backend.on("GET", api() + "TransactionsDays/GetAllSubscriptions").reply(200, "[]");

    backend.on("GET", api() + "BeneficiarySales/BeneficiaryBalances").answerWith([wallet](const RecordedRequest&) {
        return jsonReply(200, Json(wallet->balance));
    });
    backend.on("GET", api() + "BeneficiarySales/GetBeneficiaryReversalePedding").answerWith([wallet](const RecordedRequest&) {
        return jsonReply(200, Json(wallet->pendingPayouts));
    });
    // Built once, when the routes are added, so this list stays the same whatever payouts are
    // asked for.
    backend.on("GET", api() + "BeneficiarySales/GetBeneficiaryReversaleFinishing")
        .reply(200, rec::dumpUtf8(Json::array({payout("R-1", 40000, "Effectué", isoDaysFrom(-3))})));
    backend.on("POST", api() + "BeneficiarySales/BeneficiaryRequestsReversale").answerWith([wallet](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        const double amount = body ? body->value("ReversalAmount", 0.0) : 0.0;
        // The whole balance may be asked for, which leaves 0. A missing body or amount counts as 0
        // and is refused here.
        if (amount <= 0 || amount > wallet->balance)
            return jsonReply(400, Json{{"success", false}, {"message", "Solde insuffisant"}});
        wallet->balance -= amount;
        // Numbering starts at 2 because R-1 is the payout already made: with none pending the id
        // is R-2, then R-3. Ids do not repeat, since nothing is taken out of the pending list.
        wallet->pendingPayouts.push_back(
            payout("R-" + std::to_string(wallet->pendingPayouts.size() + 2), amount, "En attente", isoDaysFrom(0)));
        return jsonReply(200, Json{{"success", true}, {"message", "Demande de retrait envoyée"}});
    });
}

} // namespace SampleShop::detail
