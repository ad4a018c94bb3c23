// Every amount and quantity the application reads is held to one bound: a finite number below a
// thousand billion, and not below zero unless the record means a difference. A record holding
// anything else cannot be read (and the list that holds it fails whole), never shown as 1e308,
// as -5 or as 0.
#include "app/data/models/pos/account_balance.h"
#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/reversal_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/subscription_models.h"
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

// One amount of one reader: the record read (a JSON object, the amount at `path` in it) and
// whether the record means it as a difference, which may be below zero.
struct AmountField {
    const char* reader;
    const char* record;
    std::vector<std::string> path; // the keys from the record down to the amount
    std::function<void(const Json&)> read;
    bool signedAmount = false;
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
        {"ticket type", "{}", {"remainingQuantity"}, reader<TicketModel>()},
        {"event", kEvent, {"tessalyCommissionValue"}, reader<EventModel>()},
        {"event statistics", kEvent, {"totalSellAmount"}, reader<StatisticsEventModel>()},
        {"ticket statistics", "{}", {"ticketAmount"}, reader<StatisticsTicketModel>()},
        {"ticket statistics", "{}", {"totalQuantity"}, reader<StatisticsTicketModel>()},
        {"ticket", "{}", {"ticketAmount"}, reader<TicketOrderDetailItemModel>()},
        {"ticket", "{}", {"quantity"}, reader<TicketOrderDetailItemModel>()},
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
        {"catalogue product", "{}", {"quantity"}, reader<ProductModel>(), true},
    };
    const char* const hostile[] = {"1e308", "-1e308", "1000000000000", "9223372036854775807", "-9223372036854775808",
                                   "18446744073709551615", R"("NaN")", R"("text")", "true", "[5]"};
    for (const AmountField& field : fields) {
        const std::string where = std::string(field.reader) + " " + (field.path.empty() ? std::string() : field.path.back());
        for (const char* value : hostile)
            EXPECT_THROW(field.read(withValue(field, Json::parse(value))), rec::TypeError) << where << " = " << value;
        EXPECT_NO_THROW(field.read(withValue(field, Json(1500)))) << where;
        EXPECT_NO_THROW(field.read(withValue(field, Json(0)))) << where;
        if (field.signedAmount)
            EXPECT_NO_THROW(field.read(withValue(field, Json(-5)))) << where << " is a difference";
        else
            EXPECT_THROW(field.read(withValue(field, Json(-5))), rec::TypeError) << where << " = -5";
    }
}
