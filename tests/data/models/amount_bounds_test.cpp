// Every amount and quantity the application reads is held to one bound: a finite number below a
// thousand billion, and not below zero unless the record means a difference; an amount of money
// besides is 0 or one franc at least (a price of 1e-9 is no price). A record holding anything
// else cannot be read (and the list that holds it fails whole), never shown as 1e308, as -5 or
// as 0.
#include "app/data/models/auth/storage_location_model.h"
#include "app/data/models/pos/account_balance.h"
#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/reversal_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/subscription_models.h"
#include "app/data/models/pos/tax_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/models/ticketing/event_model.h"
#include "app/data/models/ticketing/scan_ticket_response_model.h"
#include "app/data/models/ticketing/statistics_event_model.h"
#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/data/models/ticketing/ticket_model.h"
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/data/models/ticketing/ticket_order_detail_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using rec::Json;

namespace {

const char* const kEvent = R"({"id": "E-1", "imagesUrls": [], "eventHour": "20:00"})";
const char* const kOrder = R"({"saleid": "S-1", "salesProducts": [{"supplements": []}]})";
const char* const kSaleAnswer = R"({"isSuccess": true, "transactionDate": "2024-03-01", "salesId": "S-1", "resteTransaction": 0})";
const char* const kCartLine = R"({"Productid": "P-1"})";

// What a value means: money (0 or one franc at least) or a quantity (any fraction: a weight, a
// rate, a line's share of a package's price).
enum class Measure { money, quantity };

// One amount of one reader: the record read (a JSON object, the amount at `path` in it) and
// whether the record means it as a difference, which may be below zero.
struct AmountField {
    const char* reader;
    const char* record;
    std::vector<std::string> path; // the keys from the record down to the amount
    std::function<void(const Json&)> read;
    bool signedAmount = false;
    Measure measure = Measure::money;
};

Json withValue(const AmountField& field, const Json& value)
{
    Json record = Json::parse(field.record);
    if (field.path.empty())
        return value;
    Json* at = &record;
    for (size_t i = 0; i + 1 < field.path.size(); ++i) {
        Json& next = (*at)[field.path[i]];
        at = next.is_array() ? &next[0] : &next;
    }
    (*at)[field.path.back()] = value;
    return record;
}

template <typename Record>
std::function<void(const Json&)> reader()
{
    return [](const Json& map) { (void)Record::fromMap(map); };
}

template <typename Record>
std::function<void(const Json&)> jsonReader()
{
    return [](const Json& map) { (void)Record::fromJson(map); };
}

} // namespace

TEST(AmountBounds, EveryAmountReaderRefusesWhatCannotBeAnAmount)
{
    const AmountField fields[] = {
        {"account balance", "{}", {}, [](const Json& reply) { (void)accountBalanceOf(reply); }},
        {"payout", "{}", {"reversalAmount"}, reader<ReversalModel>()},
        {"finance operation", "{}", {"amount"}, reader<BeneficiaryFinanceModel>()},
        {"finance summary", "{}", {"totalRecettes"}, reader<BeneficiaryFinanceSummary>()},
        {"finance summary", "{}", {"totalDepenses"}, reader<BeneficiaryFinanceSummary>()},
        {"finance summary", "{}", {"balance"}, reader<BeneficiaryFinanceSummary>(), true},
        {"register session", "{}", {"openingAmount"}, reader<CashRegisterSessionModel>()},
        {"register summary", "{}", {"closingAmount"}, reader<CashRegisterSessionSummaryModel>()},
        {"register summary", "{}", {"totalSales"}, reader<CashRegisterSessionSummaryModel>()},
        {"register summary", "{}", {"totalWithdrawals"}, reader<CashRegisterSessionSummaryModel>()},
        {"register summary", "{}", {"expectedAmount"}, reader<CashRegisterSessionSummaryModel>(), true},
        {"register summary", "{}", {"difference"}, reader<CashRegisterSessionSummaryModel>(), true},
        {"subscription", "{}", {"amount"}, reader<SubscriptionModel>()},
        {"subscription payment", R"({"beneficiarySubscriptionMds": [{}]})", {"beneficiarySubscriptionMds", "amount"},
         reader<SubscriptionHistoryModel>()},
        {"ticket type", "{}", {"sellingprice"}, reader<TicketModel>()},
        {"ticket type", "{}", {"promoprice"}, reader<TicketModel>()},
        {"ticket type", "{}", {"preventprice"}, reader<TicketModel>()},
        {"ticket type", "{}", {"remainingQuantity"}, reader<TicketModel>(), false, Measure::quantity},
        {"event", kEvent, {"tessalyCommissionValue"}, reader<EventModel>()},
        {"event statistics", kEvent, {"totalSellAmount"}, reader<StatisticsEventModel>()},
        {"ticket statistics", "{}", {"ticketAmount"}, reader<StatisticsTicketModel>()},
        {"ticket statistics", "{}", {"totalQuantity"}, reader<StatisticsTicketModel>(), false, Measure::quantity},
        {"ticket", "{}", {"ticketAmount"}, reader<TicketOrderDetailItemModel>()},
        {"ticket", "{}", {"quantity"}, reader<TicketOrderDetailItemModel>(), false, Measure::quantity},
        {"ticket sale", R"({"salesEventTickets": [], "eventTicketSalestatusHistories": []})", {"totalAmount"},
         reader<TicketOrderDetailModel>()},
        {"ticket check-in", "{}", {"sellingPrice"}, reader<ScanTicketResponseModel>()},
        {"order", kOrder, {"totalAmount"}, reader<OrderModel>()},
        {"order line", kOrder, {"salesProducts", "productAmount"}, reader<OrderModel>()},
        {"sale", "{}", {"totalAmount"}, reader<SaleHistoryModel>()},
        {"sale", "{}", {"totalPaid"}, reader<SaleHistoryModel>()},
        {"sale", "{}", {"remainingAmount"}, reader<SaleHistoryModel>()},
        {"sale line", R"({"salesProducts": [{}]})", {"salesProducts", "productAmount"}, reader<SaleHistoryModel>()},
        {"sale payment", R"({"beneficiaryTransactions": [{}]})", {"beneficiaryTransactions", "amount"}, reader<SaleHistoryModel>()},
        {"sale to cash in", "{}", {"totalAmount"}, reader<CashierSaleItem>()},
        // The catalogue's list leaves a product priced below zero out (hostile_replies_test); the
        // record reads it, so that a copy kept before is still read.
        {"catalogue product", "{}", {"sellingprice"}, reader<ProductModel>(), true},
        {"catalogue product", "{}", {"coastPrice"}, reader<ProductModel>(), true},
        {"catalogue product", "{}", {"quantity"}, reader<ProductModel>(), true, Measure::quantity},
        {"catalogue product", "{}", {"containerConsigneAmount"}, reader<ProductModel>()},
        {"catalogue product", "{}", {"ConsigneAmount"}, reader<ProductModel>()},
        {"container", "{}", {"consigneAmount"}, reader<ConsigneContainer>()},
        {"fixed tax", R"({"isFixAmount": true})", {"taxeValue"}, reader<TaxModel>()},
        {"tax rate", R"({"isFixAmount": false})", {"taxeValue"}, reader<TaxModel>(), false, Measure::quantity},
        {"package line", "{}", {"sellingPrice"}, jsonReader<PackageProductView>()},
        {"package line", "{}", {"quantity"}, jsonReader<PackageProductView>(), false, Measure::quantity},
        {"cash-in reply", R"({"isSuccess": true, "data": {}})", {"data", "totalAmount"},
         [](const Json& reply) { (void)CashInSaleResult::fromResponse(rec::dump(reply)); }},
        {"cash-in reply", R"({"isSuccess": true, "data": {}})", {"data", "paidAmount"},
         [](const Json& reply) { (void)CashInSaleResult::fromResponse(rec::dump(reply)); }},
        {"cash-in reply", R"({"isSuccess": true, "data": {}})", {"data", "remainingAmount"},
         [](const Json& reply) { (void)CashInSaleResult::fromResponse(rec::dump(reply)); }},
        {"sale answer", kSaleAnswer, {"resteTransaction"}, reader<TransactionResponseModel>()},
        {"sale answer", kSaleAnswer, {"amountCard"}, reader<TransactionResponseModel>()},
        {"sale answer", kSaleAnswer, {"balanceAmountCard"}, reader<TransactionResponseModel>()},
        {"sale answer", kSaleAnswer, {"cardSold"}, reader<TransactionResponseModel>()},
        {"card", "{}", {"balanceAmountCard"}, reader<StorageLocationModel>()},
        {"card", "{}", {"cardSold"}, reader<StorageLocationModel>()},
        // A line as this till keeps it (a cart, a queued sale): a request line of a package holds
        // its share of the package's price, which may be a fraction of a franc.
        {"cart line", kCartLine, {"ProductAmount"}, reader<SaleProduct>(), false, Measure::quantity},
        {"cart line", kCartLine, {"PromoPrice"}, reader<SaleProduct>(), false, Measure::quantity},
        {"cart line", kCartLine, {"UnitDeposit"}, reader<SaleProduct>(), false, Measure::quantity},
        {"cart line", kCartLine, {"Quantity"}, reader<SaleProduct>(), false, Measure::quantity},
    };
    const char* const hostile[] = {"1e308", "-1e308", "1000000000000", "9223372036854775807", "-9223372036854775808",
                                   "18446744073709551615", R"("NaN")", R"("text")", "true", "[5]"};
    // Below the franc: no amount of money, a quantity (0.25 kg, a rate of 0.5 %) all the same.
    const char* const belowTheFranc[] = {"1e-9", "0.5", "-1e-9"};
    for (const AmountField& field : fields) {
        const std::string where = std::string(field.reader) + " " + (field.path.empty() ? std::string() : field.path.back());
        for (const char* value : hostile)
            EXPECT_THROW(field.read(withValue(field, Json::parse(value))), rec::TypeError) << where << " = " << value;
        for (const char* value : belowTheFranc) {
            const Json tiny = Json::parse(value);
            if (field.measure == Measure::money) {
                EXPECT_THROW(field.read(withValue(field, tiny)), rec::TypeError) << where << " = " << value;
            } else if (tiny.get<double>() > 0 || field.signedAmount) {
                EXPECT_NO_THROW(field.read(withValue(field, tiny))) << where << " = " << value;
            }
        }
        EXPECT_NO_THROW(field.read(withValue(field, Json(1500)))) << where;
        EXPECT_NO_THROW(field.read(withValue(field, Json(0)))) << where;
        if (field.signedAmount)
            EXPECT_NO_THROW(field.read(withValue(field, Json(-5)))) << where << " is a difference";
        else
            EXPECT_THROW(field.read(withValue(field, Json(-5))), rec::TypeError) << where << " = -5";
    }
}
