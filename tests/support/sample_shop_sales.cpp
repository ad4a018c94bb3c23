// The sample shop's sales and its cash register: every sale is recorded at once with what was
// paid (the rest is owed and may be cashed in later), listed by the reports and found by id or
// by reference; a sale may be cancelled, a sale waiting at the cashier desk edited or dropped.
// The register is closed until the application opens it; deposits and withdrawals are entered
// in its session and among the finance operations, and its closing sums them up.
#include "support/sample_shop_routes.h"

#include <QDateTime>
#include <QUrl>
#include <QString>

#include <algorithm>

using rec::Json;

namespace SampleShop::detail {
namespace {

// The current moment as the shop writes its dates. Sales, payments and sessions must share this
// one text form, because periods and the closing summary compare dates as strings.
QString now()
{
    return QString::fromStdString(isoDaysFrom(0));
}

// The code "02" is what decides; the wording under "status" is for display, so a cancellation has
// to set both. A sale without a code counts as not cancelled.
bool isCancelled(const Json& sale)
{
    return sale.value("statusCode", "") == "02";
}

// The sold lines of a sale request's lines (SaleProduct), and their total.
Json soldLines(const Json& requestLines, double& total)
{
    // `total` is an output: it is reset here, so whatever the caller had in it is lost, and it is
    // complete once the function returns.
    Json lines = Json::array();
    total = 0;
    for (const Json& line : requestLines) {
        const double quantity = numberOf(line, "Quantity");
        // A promotional price is used whenever it is a number, even 0; null or an absent key falls
        // back to the normal price. Two units at 800 make 1600, and with a PromoPrice of 700 they
        // make 1400. In the request ProductAmount is the price of one unit, whereas the
        // `productAmount` stored below is the amount of the whole line.
        const double unit = line.contains("PromoPrice") && line["PromoPrice"].is_number() ? numberOf(line, "PromoPrice")
                                                                                           : numberOf(line, "ProductAmount");
        total += quantity * unit;
        lines.push_back(Json{{"quantity", line.value("Quantity", Json(1))},
                             {"sellingprice", unit},
                             {"productAmount", quantity * unit},
                             {"productId", line.value("Productid", Json(""))},
                             {"productName", line.value("Name", Json(""))}});
    }
    return lines;
}

// What is paid and owed once the payments are in: the sale's amounts and status.
void settleAmounts(Json& sale)
{
    // Works the amounts out afresh from the payments, so it must be called after any change to the
    // payments or to the total. Payments whose status is not "01" are left out. With a total of
    // 5000 and valid payments of 3000, 2000 is owed.
    const double total = numberOf(sale, "totalAmount");
    double paid = 0;
    for (const Json& line : sale["beneficiaryTransactions"])
        if (line.value("transactionstatus", "") == "01")
            paid += numberOf(line, "amount");
    const bool gift = sale.value("isGift", false);
    // A gift owes nothing whatever its total, so it counts as fully paid with no payment. The
    // floor at zero matters when an edit brings the total below what was paid: 3000 paid on a
    // total now 2500 owes 0, not -500.
    const double owed = gift ? 0 : std::max(0.0, total - paid);
    sale["totalPaid"] = paid;
    sale["remainingAmount"] = owed;
    sale["isFullyPaid"] = owed <= 0;
}

// Builds the record without attaching it: the caller appends it to the sale and then calls
// settleAmounts. The date is the moment of payment, not of the sale, and closingSummary relies on
// it to place the payment in a session.
Json payment(Shop& shop, double amount, const Json& method, const std::string& reference)
{
    return Json{{"beneficiaryTransactionId", shop.newId("BT-")},
                {"amount", amount},
                {"method", method},
                {"transactionstatus", "01"},
                {"transactiondate", rec::toStd(now())},
                {"reference", reference}};
}

// The backend's answer about a sale it holds (TransactionResponseModel), with the sale itself.
Json saleAnswer(const Json& sale, const std::string& message)
{
    // The answer carries its own copy of the sale, so it has to be built after the status and
    // amounts are settled. `resteTransaction` is what remains to be paid at that moment.
    return Json{{"message", message},
                {"status", sale.value("statusCode", "01")},
                {"isSuccess", true},
                {"transactionDate", sale.value("date", "")},
                {"reference", sale.value("reference", "")},
                {"resteTransaction", sale.value("remainingAmount", Json(0))},
                {"salesId", sale.value("saleId", "")},
                {"storageLocationId", kStoreId},
                {"taxes", Json::array()},
                {"saleHistoryDetail", sale}};
}

// A sale's payment as the cash-in lists give it.
Json cashIn(const Json& sale, const Json& paid)
{
    // Joins one payment with the ticket reference of its sale. The payment's own status picks the
    // wording, so a payment voided with its sale is listed as "Annulée" and does not vanish.
    return Json{{"beneficiaryTransactionId", paid.value("beneficiaryTransactionId", "")},
                {"beneficiaryId", kBeneficiaryId},
                {"beneficiaryName", "Boutique Démo"},
                {"storagelocationName", "Boutique Démo"},
                {"transactiondate", paid.value("transactiondate", "")},
                {"amount", paid.value("amount", Json(0))},
                {"transactiontypecode", "03"},
                {"transactionstatus", paid.value("transactionstatus", "01")},
                {"transactionstatusString", paid.value("transactionstatus", "01") == "01" ? "Validée" : "Annulée"},
                {"referenceTicket", sale.value("referenceTicket", "")},
                {"reference", paid.value("reference", "")},
                {"method", paid.value("method", Json("Cash"))}};
}

// The stock follows the sales: sold quantities leave it, a cancelled sale's come back.
void moveStock(Shop& shop, const Json& sale, double sign)
{
    // `sign` is -1 when goods leave and 1 when they return: a stock of 10 goes to 7 for a sale of
    // 3 and back to 10 when it is undone. Callers must pair the two moves, as nothing here
    // remembers what was already moved. A line whose product is not in the catalogue is passed
    // over, and the quantity has no lower limit.
    for (const Json& line : sale.value("salesProducts", Json::array()))
        if (Json* product = shop.find(shop.products, "productid", textOf(line, "productId")))
            (*product)["quantity"] = numberOf(*product, "quantity") + sign * numberOf(line, "quantity");
}

// The message of a sale or a payment recorded, as the till words its own.
constexpr const char* kSaleDone = "Vente effectuee avec succes";

Route furtherPayment(Shop& shop, Json& sale, const Json& body)
{
    if (isCancelled(sale))
        return jsonReply(400, Json{{"isSuccess", false}, {"message", "Cette vente est annulée"}, {"status", "02"}});
    // More than what is owed is cut down to it: 2500 offered on a sale owing 2000 records 2000.
    // The cut amount is zero when nothing is owed, so the check below refuses both a settled sale
    // and a request with no positive amount.
    const double amount = std::min(numberOf(body, "Amount"), numberOf(sale, "remainingAmount"));
    if (amount <= 0)
        return jsonReply(400, Json{{"isSuccess", false}, {"message", "Cette vente est déjà payée"}});
    // A payment without a reference of its own takes the sale's.
    const std::string reference = textOf(body, "PaymentReference").empty() ? textOf(sale, "reference") : textOf(body, "PaymentReference");
    sale["beneficiaryTransactions"].push_back(payment(shop, amount, body.value("Method", Json("Cash")), reference));
    settleAmounts(sale);
    return jsonReply(200, saleAnswer(sale, kSaleDone));
}

Route createSale(Shop& shop, const RecordedRequest& request)
{
    const std::optional<Json> body = jsonBody(request);
    if (!body || !body->is_object())
        return Route{}.reply(400, "not JSON", "text/plain");
    // The id may come from the caller, which is what lets a repeated request be recognised.
    // Without one, the shop gives an id further down and the request is treated as a new sale.
    const std::string salesId = textOf(*body, "SalesId");
    const bool withLines = !body->value("SalesProducts", Json::array()).empty();
    // The known sale is looked for before an empty list of lines is refused, because a further
    // payment comes without lines. With the id known, lines or no lines tell a repeated sale from
    // a payment; a repeat returns before stock or payments are touched, so nothing is counted
    // twice.
    if (!salesId.empty())
        if (Json* known = shop.find(shop.sales, "saleId", salesId)) {
            // A further payment towards a sale (a multi-payment's next part): recorded on it, at
            // most what it still owes.
            if (!withLines)
                return furtherPayment(shop, *known, *body);
            // A sale sent again (an offline sale whose first upload got no answer) is the one recorded.
            return jsonReply(200, saleAnswer(*known, "Vente déjà enregistrée"));
        }
    if (!withLines)
        return jsonReply(400, Json{{"isSuccess", false}, {"message", "La vente ne contient aucun produit"}});
    double total = 0;
    const Json lines = soldLines(body->value("SalesProducts", Json::array()), total);
    // The reference the till printed on its receipt is the sale's, unless another sale has it.
    std::string reference = textOf(*body, "Reference");
    // The sales counter moves on when a reference has to be made, not for each sale. It is padded
    // to five digits, so a counter at 7 gives DEMO-00007.
    if (reference.empty() || shop.find(shop.sales, "reference", reference))
        reference = QStringLiteral("DEMO-%1").arg(shop.nextSale++, 5, 10, QLatin1Char('0')).toStdString();
    // The ticket keeps the reference it was sent with, even when the sale itself was given another
    // one above; SearchSaleByReference looks at both.
    std::string ticketReference = textOf(*body, "Referenceticket");
    if (ticketReference.empty())
        ticketReference = reference;
    const bool gift = body->value("IsGift", false);
    // The sale starts with an empty list of payments, which settleAmounts, the cash-in lists and
    // the closing summary all read. The amounts paid and owed are not set here but by
    // settleAmounts below.
    Json sale{{"saleId", salesId.empty() ? shop.newId("SALE-") : salesId},
              {"reference", reference},
              {"referenceTicket", ticketReference},
              {"date", rec::toStd(now())},
              {"totalAmount", total},
              {"status", "Validée"},
              {"statusCode", "01"},
              {"isGift", gift},
              {"isCashedIn", true},
              {"sellerName", "Ama Démo"},
              {"salesProducts", lines},
              {"beneficiaryTransactions", Json::array()}};
    // The customer's record is copied into the sale as it is now; an unknown or absent customer
    // leaves the key out.
    if (const Json* customer = shop.find(shop.customers, "customerid", textOf(*body, "Customerid")))
        sale["customer"] = *customer;
    // What is recorded is at most the total: 5000 handed over for 4500 counts as 4500 paid. A
    // smaller amount leaves the rest owed, and a gift takes no payment at all.
    const double paid = gift ? 0 : std::min(numberOf(*body, "Amount"), total);
    if (paid > 0)
        sale["beneficiaryTransactions"].push_back(payment(shop, paid, body->value("Method", Json("Cash")), reference));
    // `sale` is still a local value here. It must be settled before it is added to the shop's
    // list, which keeps a copy that later changes to this variable would not reach.
    settleAmounts(sale);
    moveStock(shop, sale, -1);
    shop.sales.push_back(sale);
    return jsonReply(200, saleAnswer(sale, kSaleDone));
}

Route cancelSale(Shop& shop, const RecordedRequest& request)
{
    const std::optional<Json> body = jsonBody(request);
    if (!body)
        return Route{}.reply(400, "not JSON", "text/plain");
    // The id is tried first and the reference second, so either is enough to name the sale.
    Json* sale = shop.find(shop.sales, "saleId", textOf(*body, "SaleId"));
    if (!sale)
        sale = shop.find(shop.sales, "reference", textOf(*body, "SaleReference"));
    if (!sale)
        return jsonReply(404, Json{{"isSuccess", false}, {"message", "Vente introuvable"}});
    // This check also protects the stock: a second cancellation would otherwise bring the same
    // quantities back twice.
    if (isCancelled(*sale))
        return jsonReply(400, Json{{"isSuccess", false}, {"message", "Cette vente est déjà annulée"}, {"status", "02"}});
    (*sale)["statusCode"] = "02";
    (*sale)["status"] = "Annulée";
    // The payments are voided with the sale. settleAmounts and closingSummary count those at "01",
    // and the cash-in lists show the others as cancelled.
    for (Json& paid : (*sale)["beneficiaryTransactions"])
        paid["transactionstatus"] = "02";
    moveStock(shop, *sale, 1);
    Json answer = saleAnswer(*sale, "Vente annulée avec succès");
    // saleAnswer gives the date of the sale; here it is replaced by the moment of the
    // cancellation, in the answer alone and not in the stored sale.
    answer["transactionDate"] = rec::toStd(now());
    return jsonReply(200, answer);
}

// A payment towards a sale: at most what it still owes.
Route cashInSale(Shop& shop, const RecordedRequest& request)
{
    const std::optional<Json> body = jsonBody(request);
    if (!body)
        return Route{}.reply(400, "not JSON", "text/plain");
    Json* sale = shop.find(shop.sales, "saleId", textOf(*body, "SaleId"));
    // Apart from a body that is not JSON, refusals of this operation are answered with status 200
    // and `isSuccess` false, so the caller must read the body to know the outcome.
    if (!sale)
        return jsonReply(200, Json{{"isSuccess", false}, {"message", "Vente introuvable"}});
    if (isCancelled(*sale))
        return jsonReply(200, Json{{"isSuccess", false}, {"message", "Cette vente est annulée"}});
    const double amount = numberOf(*body, "Amount");
    const double owed = numberOf(*sale, "remainingAmount");
    // Half a hundredth of tolerance absorbs the rounding of floating-point sums: with 100 owed,
    // 100.004 is accepted and 100.01 refused. Here too large an amount is refused, whereas
    // furtherPayment cuts it down.
    if (amount > owed + 0.005)
        return jsonReply(200, Json{{"isSuccess", false}, {"message", "Le montant dépasse le reste à payer"}});
    // An amount of 0 records no payment but still marks the sale as cashed in below, which takes
    // it off the cashier desk's list.
    if (amount > 0) {
        const std::string reference = textOf(*body, "PaymentReference").empty() ? textOf(*sale, "reference") : textOf(*body, "PaymentReference");
        (*sale)["beneficiaryTransactions"].push_back(payment(shop, amount, body->value("Method", Json("Cash")), reference));
    }
    (*sale)["isCashedIn"] = true;
    (*sale)["cashedInDate"] = rec::toStd(now());
    // Must come before the answer, which reads the paid and remaining amounts back from the sale.
    settleAmounts(*sale);
    return jsonReply(200, Json{{"isSuccess", true},
                               {"message", "Encaissement effectué"},
                               {"data",
                                {{"saleId", (*sale)["saleId"]},
                                 {"saleReference", (*sale)["reference"]},
                                 {"cashedInDate", (*sale)["cashedInDate"]},
                                 {"sellerName", "Ama Démo"},
                                 {"cashierName", "Ama Démo"},
                                 {"totalAmount", (*sale)["totalAmount"]},
                                 {"paidAmount", (*sale)["totalPaid"]},
                                 {"remainingAmount", (*sale)["remainingAmount"]}}}});
}

// The first ten characters of an ISO date are its day, as in 2024-03-09, and in that form the
// order of the texts is the order of the days. Both ends are included whatever the hour, and an
// empty bound leaves that side open.
bool withinDays(const Json& sale, const Json& body, const char* startKey, const char* endKey)
{
    const std::string day = textOf(sale, "date").substr(0, 10);
    const std::string start = textOf(body, startKey).substr(0, 10);
    const std::string end = textOf(body, endKey).substr(0, 10);
    return (start.empty() || day >= start) && (end.empty() || day <= end);
}

void serveSaleRoutes(TestBackend& backend, const ShopPtr& shop)
{
    backend.on("POST", api() + "BeneficiaireTransaction/CreateTransaction").answerWith([shop](const RecordedRequest& request) {
        return createSale(*shop, request);
    });
    // The sales of the period asked, newest first.
    const auto report = [shop](const RecordedRequest& request) {
        // A missing or unreadable body becomes an empty object, which has neither bound, so all
        // the sales are listed.
        const Json body = jsonBody(request).value_or(Json::object());
        Json sales = Json::array();
        // Sales are appended as they are recorded, so walking the list backwards gives the newest
        // first without sorting.
        for (auto it = shop->sales.rbegin(); it != shop->sales.rend(); ++it)
            if (withinDays(*it, body, "datedebut", "dateFin"))
                sales.push_back(*it);
        return jsonReply(200, Json{{"sales", sales}});
    };
    // Both reports share one handler, which reads nothing but the period from the body.
    backend.on("POST", api() + "TransactionsDays/GetSalesReport").answerWith(report);
    backend.on("POST", api() + "TransactionsDays/GetSalesReportBySeller").answerWith(report);
    backend.onAnyBelow("GET", api() + "TransactionsDays/GetSaleTransaction").answerWith([shop](const RecordedRequest& request) {
        if (const Json* sale = shop->find(shop->sales, "saleId", lastSegment(request)))
            return jsonReply(200, *sale);
        return jsonReply(404, Json{{"message", "Vente introuvable"}});
    });
    backend.onAnyBelow("GET", api() + "BeneficiaireTransaction/SearchSaleByReference").answerWith([shop](const RecordedRequest& request) {
        // The reference arrives escaped in the address and is decoded before the comparison:
        // "A%20B" has to match "A B". The sale's own reference and its ticket's are both accepted,
        // and the oldest matching sale is the one returned.
        const std::string reference = QUrl::fromPercentEncoding(QByteArray::fromStdString(lastSegment(request))).toStdString();
        for (const Json& sale : shop->sales)
            if (textOf(sale, "reference") == reference || textOf(sale, "referenceTicket") == reference)
                return jsonReply(200, saleAnswer(sale, ""));
        return jsonReply(404, Json{{"isSuccess", false}, {"message", "Vente introuvable"}});
    });
    backend.on("POST", api() + "BeneficiaireTransaction/CancelTransaction").answerWith([shop](const RecordedRequest& request) {
        return cancelSale(*shop, request);
    });
    backend.on("POST", api() + "BeneficiaireTransaction/CashInSale").answerWith([shop](const RecordedRequest& request) {
        return cashInSale(*shop, request);
    });
    // The cash-ins are the payments of the sales.
    const auto cashIns = [shop](const RecordedRequest&) {
        // There is no separate list of cash-ins: it is built from the sales at each request, so a
        // new or voided payment shows at once. Sales come newest first, while the payments within
        // a sale stay in the order they were made.
        Json list = Json::array();
        for (auto it = shop->sales.rbegin(); it != shop->sales.rend(); ++it)
            for (const Json& paid : (*it)["beneficiaryTransactions"])
                list.push_back(cashIn(*it, paid));
        return jsonReply(200, list);
    };
    // The two addresses share one handler that ignores the request, so both list the payments of
    // all days.
    backend.on("GET", api() + "transactionsDays/GetAllEncaissementByDay").answerWith(cashIns);
    backend.on("GET", api() + "TransactionsDays/GetAllEncaissement").answerWith(cashIns);
    backend.on("GET", api() + "BeneficiarysTaxes/GetBeneficiarysTaxes").reply(200, "[]");
}

// The cashier desk: the sales a seller recorded that no cashier has cashed in yet.
void serveCashierRoutes(TestBackend& backend, const ShopPtr& shop)
{
    // A sale waits here while its `isCashedIn` is false and it is not cancelled; a sale without
    // that key is taken as cashed in. CashInSale, CancelPendingSale and CancelTransaction each
    // take a sale off this list by changing one of those two fields.
    backend.onAnyQuery("GET", api() + "BeneficiaireTransaction/GetSalesForCashier").answerWith([shop](const RecordedRequest&) {
        Json list = Json::array();
        for (auto it = shop->sales.rbegin(); it != shop->sales.rend(); ++it)
            if (!it->value("isCashedIn", true) && !isCancelled(*it))
                list.push_back(Json{{"saleId", (*it)["saleId"]},
                                    {"saleReference", (*it)["reference"]},
                                    {"date", (*it)["date"]},
                                    {"totalAmount", (*it)["totalAmount"]},
                                    {"sellerName", (*it)["sellerName"]},
                                    {"isCashedIn", false}});
        return jsonReply(200, list);
    });
    backend.on("POST", api() + "BeneficiaireTransaction/CancelPendingSale").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // Without a readable body there is no sale to look for, and the null pointer joins the
        // refusal below. That one message covers an unreadable body, an unknown id, a sale already
        // cashed in and a cancelled one.
        Json* sale = body ? shop->find(shop->sales, "saleId", textOf(*body, "SaleId")) : nullptr;
        if (!sale || sale->value("isCashedIn", true) || isCancelled(*sale))
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Aucune vente en attente de ce numéro"}});
        (*sale)["statusCode"] = "02";
        (*sale)["status"] = "Annulée";
        // The goods left the stock when the sale was recorded, before any cashier saw it, so
        // dropping it has to bring them back.
        moveStock(*shop, *sale, 1);
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Vente annulée"}});
    });
    backend.on("PUT", api() + "BeneficiaireTransaction/UpdatePendingSaleProducts").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        Json* sale = body ? shop->find(shop->sales, "saleId", textOf(*body, "SaleId")) : nullptr;
        if (!sale || sale->value("isCashedIn", true) || isCancelled(*sale))
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Aucune vente en attente de ce numéro"}});
        // The old lines go back to the stock before they are overwritten, since afterwards their
        // quantities are lost. With 10 left after a sale of 3, an edit to 5 gives 13 here and 8
        // after the second move.
        moveStock(*shop, *sale, 1);
        double total = 0;
        (*sale)["salesProducts"] = soldLines(body->value("Products", Json::array()), total);
        (*sale)["totalAmount"] = total;
        // The total has changed, so what is owed must be worked out again before the sale is sent
        // back. Payments already recorded are kept and count against the new total.
        settleAmounts(*sale);
        moveStock(*shop, *sale, -1);
        return jsonReply(200, Json{{"isSuccess", true}, {"saleHistoryDetail", *sale}});
    });
}

// Cash sales and movements of the open session, for its closing summary.
Json closingSummary(const Shop& shop, double counted)
{
    // A session must be open, as the optional is read without a check; CloseSession makes sure of
    // it. The shop is const here, so reading a sale's payments cannot create a missing key: each
    // sale must already carry its `beneficiaryTransactions`.
    const Json& session = *shop.openSession;
    const std::string since = textOf(session, "openingDate");
    double cash = 0;
    double mobile = 0;
    double other = 0;
    for (const Json& sale : shop.sales) {
        if (isCancelled(sale))
            continue;
        for (const Json& paid : sale["beneficiaryTransactions"]) {
            // The date of the payment decides, not that of the sale: a sale from before the
            // opening that is paid during the session counts for the part paid since. Dates are
            // compared as ISO text, and a payment made at the very moment of the opening is
            // included.
            if (textOf(paid, "transactiondate") < since || paid.value("transactionstatus", "") != "01")
                continue;
            // The method picks the sum to add to. "cash" in any letter case goes to cash, a name
            // containing "mobile", such as "Mobile Money", goes to mobile, and whatever is left
            // goes to `other`, which the summary reports as card sales.
            const QString method = QString::fromStdString(textOf(paid, "method"));
            (method.compare(QStringLiteral("Cash"), Qt::CaseInsensitive) == 0          ? cash
             : method.contains(QStringLiteral("Mobile"), Qt::CaseInsensitive) ? mobile
                                                                               : other) += numberOf(paid, "amount");
        }
    }
    double deposits = 0;
    double withdrawals = 0;
    // "Recette" and its opposite are the types AddTransaction stores for deposits and withdrawals;
    // anything other than "Recette" is summed as a withdrawal.
    for (const Json& movement : shop.sessionMovements)
        (textOf(movement, "type") == "Recette" ? deposits : withdrawals) += numberOf(movement, "amount");
    const double opening = numberOf(session, "openingAmount");
    // Mobile and other payments are left out because they put no money in the drawer. Opening with
    // 10000, then 4500 in cash sales, 2000 deposited and 1500 withdrawn, gives 15000 expected;
    // 14800 counted makes a difference of -200. A negative difference means money is missing.
    const double expected = opening + cash + deposits - withdrawals;
    return Json{{"sessionId", session.value("id", "")},  {"deviceId", session.value("deviceId", "")},
                {"cashierName", "Ama Démo"},             {"openingDate", since},
                {"closingDate", rec::toStd(now())},       {"status", "Closed"},
                {"openingAmount", opening},               {"closingAmount", counted},
                {"expectedAmount", expected},             {"difference", counted - expected},
                {"totalSalesCash", cash},                 {"totalSalesMobileMoney", mobile},
                {"totalSalesCard", other},                {"totalSales", cash + mobile + other},
                {"totalRefunds", 0},                      {"totalDeposits", deposits},
                {"totalWithdrawals", withdrawals},        {"financeTransactions", shop.sessionMovements}};
}

void serveRegisterRoutes(TestBackend& backend, const ShopPtr& shop)
{
    // No open session is answered with 404 and an empty object, which is the normal state until
    // OpenSession is called and again after CloseSession.
    backend.on("GET", api() + "CashRegisterSession/GetCurrentSession").answerWith([shop](const RecordedRequest&) {
        return shop->openSession ? jsonReply(200, *shop->openSession) : Route{}.reply(404, "{}");
    });
    backend.on("POST", api() + "CashRegisterSession/OpenSession").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body)
            return Route{}.reply(400, "not JSON", "text/plain");
        // One session at a time: opening another would replace the current one and clear its
        // movements before they were summed up.
        if (shop->openSession)
            return refusal("Une session de caisse est déjà ouverte");
        shop->openSession = Json{{"id", shop->newId("SESSION-")},
                                 {"beneficiaryId", kBeneficiaryId},
                                 {"deviceId", body->value("deviceId", Json(""))},
                                 {"storageLocationId", kStoreId},
                                 {"openingAmount", body->value("openingAmount", Json(0))},
                                 {"openingDate", rec::toStd(now())},
                                 {"status", "Open"},
                                 {"notes", body->value("notes", Json(nullptr))},
                                 {"isAutomatic", false}};
        // The movements belong to a single session, so the new one starts with none and its
        // summary cannot take in earlier amounts.
        shop->sessionMovements = Json::array();
        return jsonReply(200, *shop->openSession);
    });
    backend.on("POST", api() + "CashRegisterSession/CloseSession").answerWith([shop](const RecordedRequest& request) {
        if (!shop->openSession)
            return refusal("Aucune session de caisse ouverte");
        // A body that is missing or has no closing amount counts as 0 in the drawer, and the
        // session is closed all the same.
        const double counted = jsonBody(request).value_or(Json::object()).value("closingAmount", 0.0);
        // The summary reads the session and its movements, so it has to be complete before both
        // are cleared on the next lines.
        const Json summary = closingSummary(*shop, counted);
        shop->openSession.reset();
        shop->sessionMovements = Json::array();
        return jsonReply(200, summary);
    });
    // A deposit or a withdrawal: a finance operation of the open session.
    backend.on("POST", api() + "CashRegisterSession/AddTransaction").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body)
            return Route{}.reply(400, "not JSON", "text/plain");
        if (!shop->openSession)
            return refusal("Aucune session ouverte pour cette opération");
        // The request says "Deposit" or "Withdrawal", and these become "Recette" or "Depense" in
        // the stored operation. Any other word is refused here, as the choice below would take it
        // for a withdrawal.
        const std::string type = textOf(*body, "type");
        const double amount = numberOf(*body, "amount");
        if (type != "Deposit" && type != "Withdrawal")
            return refusal("Type d'opération inconnu");
        // The amount must be positive because the type carries the direction: a withdrawal of 500
        // is sent as 500, and closingSummary subtracts it.
        if (amount <= 0)
            return refusal("Le montant doit être supérieur à zéro");
        const std::string description = textOf(*body, "description");
        // An empty description is replaced by a wording that fits the type. The id of the open
        // session ties the operation to it.
        const Json operation = financeOperation(*shop, rec::toStd(now()), amount, type == "Deposit" ? "Recette" : "Depense", "Caisse",
                                                description.empty() ? (type == "Deposit" ? "Dépôt en caisse" : "Retrait de caisse") : description,
                                                textOf(*shop->openSession, "id"));
        // Kept with the session as well, since this list is what the closing summary adds up and
        // returns as its finance transactions.
        shop->sessionMovements.push_back(operation);
        return jsonReply(200, operation);
    });
    // The register's options: automatic sessions and double printing (both off until switched).
    backend.onAnyBelow("GET", api() + "Beneficiarys/GetIsAutomaticCashRegister").answerWith([shop](const RecordedRequest&) {
        return jsonReply(200, Json{{"isAutomaticCashRegister", shop->automaticCashRegister}});
    });
    backend.on("PUT", api() + "Beneficiarys/UpdateIsAutomaticCashRegister").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // The key and its kind are checked before the value is read, so text such as "true" or a
        // number is refused and the option keeps its former value.
        if (!body || !body->contains("isAutomaticCashRegister") || !(*body)["isAutomaticCashRegister"].is_boolean())
            return refusal("Valeur attendue : vrai ou faux");
        shop->automaticCashRegister = (*body)["isAutomaticCashRegister"].get<bool>();
        return jsonReply(200, Json{{"isSuccess", true}});
    });
    backend.on("GET", api() + "Beneficiarys/GetAllowedDoublePrintValue").answerWith([shop](const RecordedRequest&) {
        // The reply is a bare true or false and not an object, the same form the update below
        // expects as its body.
        return jsonReply(200, Json(shop->doublePrint));
    });
    backend.on("POST", api() + "Beneficiarys/UpdatedAllowedDoublePrint").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body || !body->is_boolean())
            return refusal("Valeur attendue : vrai ou faux");
        shop->doublePrint = body->get<bool>();
        return jsonReply(200, Json{{"isSuccess", true}});
    });
}

} // namespace

void serveSales(TestBackend& backend, const ShopPtr& shop)
{
    // The three groups work on the same shop: a payment recorded by the sale routes is summed by
    // the register's closing, and a sale cancelled through one group is seen as cancelled by the
    // others.
    serveSaleRoutes(backend, shop);
    serveCashierRoutes(backend, shop);
    serveRegisterRoutes(backend, shop);
}

} // namespace SampleShop::detail
