/*
 * Checks which status the display gives a sale, and separately whether the sale counts as
 * cancelled. Table rows go through SaleHistoryModel::fromMap first, so missing amounts are
 * completed before the status is chosen; the second test sets fields directly and bypasses that
 * completion. The rows combine conflicting signals to fix which rule takes precedence.
 */
#include "app/data/models/pos/sale_display_status.h"

#include "app/data/models/pos/sale_history_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(SaleDisplayStatus, FirstRuleThatAppliesWins)
{
    struct Case {
        const char* sale; // read as the backend would send it
        SaleDisplayStatus status;
        bool cancelled;
    };
    // Only an explicit false for isCashedIn turns code 03 into pendingCashIn; absent or true gives
    // paymentPending. For credit, 1000 less 500 leaves 500 to pay, unless isGift or isFullyPaid is
    // set.
    const Case cases[] = {
        {R"({"statusCode": "OFFLINE", "status": "Annulée"})", SaleDisplayStatus::notSynced, true},
        {R"({"statusCode": "02", "isCashedIn": false})", SaleDisplayStatus::canceled, true},
        {R"({"status": "Vente ANNULÉE"})", SaleDisplayStatus::canceled, true},
        {R"({"status": "Supprimée par le gérant"})", SaleDisplayStatus::canceled, true},
        {R"({"statusCode": "01", "transactions": [{"transactionstatus": "01"}, {"transactionStatus": "02"}]})",
         SaleDisplayStatus::canceled, true},
        {R"({"statusCode": "03", "isCashedIn": false})", SaleDisplayStatus::pendingCashIn, false},
        {R"({"statusCode": "03"})", SaleDisplayStatus::paymentPending, false},
        {R"({"statusCode": "03", "isCashedIn": true})", SaleDisplayStatus::paymentPending, false},
        {R"({"statusCode": "04"})", SaleDisplayStatus::failed, false},
        {R"({"statusCode": "01", "totalAmount": 1000, "totalPaid": 500})", SaleDisplayStatus::credit, false},
        {R"({"statusCode": "01", "totalAmount": 1000, "totalPaid": 500, "isGift": true})",
         SaleDisplayStatus::validated, false},
        {R"({"statusCode": "01", "totalAmount": 1000, "totalPaid": 500, "isFullyPaid": true})",
         SaleDisplayStatus::validated, false},
        {R"({"statusCode": "01", "totalAmount": 1000, "totalPaid": 1000})", SaleDisplayStatus::validated, false},
        {R"({"status": "Validée", "statusCode": "01"})", SaleDisplayStatus::validated, false},
    };
    for (const Case& c : cases) {
        const SaleHistoryModel sale = SaleHistoryModel::fromMap(Json::parse(c.sale));
        EXPECT_EQ(enumText(resolveSaleDisplayStatus(sale)), enumText(c.status)) << c.sale;
        // Asked apart from the status because the two can differ: the OFFLINE row shows notSynced
        // and still counts as cancelled.
        EXPECT_EQ(saleIsCancelled(sale), c.cancelled) << c.sale;
    }
}

TEST(SaleDisplayStatus, NotFullyPaidWithNothingLeftIsValidated)
{
    SaleHistoryModel sale;
    sale.isFullyPaid = false;
    // The rest decides, not the flag: isFullyPaid stays false throughout, yet 0 gives validated
    // and 500 gives credit.
    sale.remainingAmount = 0;
    EXPECT_EQ(resolveSaleDisplayStatus(sale), SaleDisplayStatus::validated);
    sale.remainingAmount = 500;
    EXPECT_EQ(resolveSaleDisplayStatus(sale), SaleDisplayStatus::credit);
    sale.isGift = true;
    EXPECT_EQ(resolveSaleDisplayStatus(sale), SaleDisplayStatus::validated);
}
