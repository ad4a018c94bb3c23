// The sample shop's money beyond its sales: the finance operations (two recorded, and those the
// merchant adds), the wallet balance and its payouts (one paid out, those asked for pending),
// and the subscriptions sold (none in this shop).
#include "support/sample_shop_routes.h"

#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

using rec::Json;

namespace SampleShop::detail {
namespace {

struct FinanceState {
    std::vector<Json> operations; // oldest first
    std::vector<Json> pendingPayouts;
    double balance = 125000;
};

Json operation(int number, const std::string& date, double amount, const std::string& type, const std::string& category,
               const std::string& description)
{
    return Json{{"beneficiaryFinanceId", "F-" + std::to_string(number)},
                {"date", date},
                {"amount", amount},
                {"type", type},
                {"category", category},
                {"description", description},
                {"reference", ""},
                {"storagelocationid", "STORE-1"},
                {"storageLocationName", "Boutique Démo"}};
}

Json payout(const std::string& id, double amount, const std::string& status, const std::string& date)
{
    return Json{{"beneficiaryReversalId", id},   {"beneficiaryId", kBeneficiaryId},
                {"beneficiaryNumber", "22890000001"}, {"beneficiaryName", "Boutique Démo"},
                {"reversalAmount", amount},      {"reversalstatus", status},
                {"date", date},                  {"dateRevesal", date}};
}

bool isIncome(const Json& operation)
{
    return QString::fromStdString(operation.value("type", "")).compare(QStringLiteral("Recette"), Qt::CaseInsensitive) == 0;
}

} // namespace

void serveFinance(TestBackend& backend)
{
    auto state = std::make_shared<FinanceState>();
    state->operations = {operation(1, isoDaysFrom(-2), 50000, "Recette", "Apport", "Fonds de départ"),
                         operation(2, isoDaysFrom(-1), 8000, "Depense", "Transport", "Livraison du stock")};

    backend.on("GET", api() + "BeneficiaryFinance/GetFinances").answerWith([state](const RecordedRequest&) {
        Json list = Json::array();
        for (auto it = state->operations.rbegin(); it != state->operations.rend(); ++it)
            list.push_back(*it);
        return jsonReply(200, list);
    });
    backend.onAnyQuery("GET", api() + "BeneficiaryFinance/GetSummary").answerWith([state](const RecordedRequest& request) {
        const QUrlQuery query(QUrl(request.address).query());
        const QString start = query.queryItemValue(QStringLiteral("startDate"));
        const QString end = query.queryItemValue(QStringLiteral("endDate"));
        double income = 0;
        double expenses = 0;
        for (const Json& each : state->operations) {
            const QString day = QString::fromStdString(each.value("date", "")).left(10);
            if ((!start.isEmpty() && day < start) || (!end.isEmpty() && day > end))
                continue;
            (isIncome(each) ? income : expenses) += each.value("amount", 0.0);
        }
        return jsonReply(200, Json{{"totalRecettes", income}, {"totalDepenses", expenses}, {"balance", income - expenses}});
    });
    backend.on("POST", api() + "BeneficiaryFinance/AddFinance").answerWith([state](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body || !body->contains("amount") || !(*body)["amount"].is_number())
            return jsonReply(400, Json{{"isSuccess", false}, {"message", "Montant manquant"}});
        state->operations.push_back(operation(int(state->operations.size()) + 1, isoDaysFrom(0), body->value("amount", 0.0),
                                              body->value("type", ""), body->value("category", ""),
                                              body->value("description", "")));
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Opération enregistrée"}});
    });

    backend.on("GET", api() + "transactionsDays/GetAllSubscriptionsByDay").reply(200, "[]");
    backend.on("GET", api() + "TransactionsDays/GetAllSubscriptions").reply(200, "[]");

    backend.on("GET", api() + "BeneficiarySales/BeneficiaryBalances").answerWith([state](const RecordedRequest&) {
        return jsonReply(200, Json(state->balance));
    });
    backend.on("GET", api() + "BeneficiarySales/GetBeneficiaryReversalePedding").answerWith([state](const RecordedRequest&) {
        return jsonReply(200, Json(state->pendingPayouts));
    });
    backend.on("GET", api() + "BeneficiarySales/GetBeneficiaryReversaleFinishing")
        .reply(200, rec::dumpUtf8(Json::array({payout("R-1", 40000, "Effectué", isoDaysFrom(-3))})));
    backend.on("POST", api() + "BeneficiarySales/BeneficiaryRequestsReversale").answerWith([state](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        const double amount = body ? body->value("ReversalAmount", 0.0) : 0.0;
        if (amount <= 0 || amount > state->balance)
            return jsonReply(400, Json{{"success", false}, {"message", "Solde insuffisant"}});
        state->balance -= amount;
        state->pendingPayouts.push_back(
            payout("R-" + std::to_string(state->pendingPayouts.size() + 2), amount, "En attente", isoDaysFrom(0)));
        return jsonReply(200, Json{{"success", true}, {"message", "Demande de retrait envoyée"}});
    });
}

} // namespace SampleShop::detail
