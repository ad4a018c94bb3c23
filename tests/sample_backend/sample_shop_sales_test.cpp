// The sample shop keeps a sale as the till sent it: a queued sale under the reference its receipt
// printed, found again by that number; and a sale paid in several parts takes each further
// payment until nothing is owed.
#include "app/data/requests/api_requests.h"
#include "app/data/writes/write_reply.h"

#include "support/backend_fixture.h"
#include "support/sample_shop.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// One product of the sample catalogue, as the till puts it on a sale.
SaleProduct line(double price, double quantity)
{
    SaleProduct product;
    product.productId = QStringLiteral("P-1");
    product.name = QStringLiteral("Riz parfumé 5 kg");
    product.quantity = rec::Number(quantity);
    // The price of one unit, not of the whole line: 500 with a quantity of 3 makes the 1500 that
    // the sales below owe.
    product.productAmount = price;
    return product;
}

class SampleShopSalesTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the next line dereferences `backend`; the shop's
        // answers are in place before signing in.
        BackendTest::SetUp();
        SampleShop::serve(*backend);
        signIn();
    }

    // A sale of 3 × 500 paying `amount` now.
    static CreateTransactionModel sale(double amount)
    {
        // `amount` is what is paid now, independent of the 1500 the products come to, so a smaller
        // value leaves a debt: 500 leaves 1000 owed.
        CreateTransactionModel request;
        request.transactionTypeCode = QStringLiteral("03");
        request.method = QStringLiteral("Cash");
        request.amount = amount;
        request.salesProducts = {line(500, 3)};
        return request;
    }
    static std::optional<SaleHistoryModel> sold(const QString& reference)
    {
        // Goes back through the search request instead of reading the shop's state, so the tests
        // see what a till would get. The result is empty both when no sale is found and when the
        // answer carries no sale detail.
        const std::optional<TransactionResponseModel> found = QCoro::waitFor(ApiRequests::searchSaleByReference(reference));
        return found ? found->saleHistoryDetail : std::nullopt;
    }
};

} // namespace

TEST_F(SampleShopSalesTest, AQueuedSaleKeepsTheReferenceItsReceiptPrinted)
{
    CreateTransactionModel queued = sale(1500);
    queued.reference = QStringLiteral("17714468");
    queued.referenceTicket = QStringLiteral("17714468");
    // The id is chosen on the till's side, before anything is sent; finding the same id on the
    // stored sale shows that the shop did not replace it with its own.
    queued.salesId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    queued.isOffline = true;
    const SentWrite sent = QCoro::waitFor(ApiRequests::sendSale(queued, DirectPaymentModel{}));
    ASSERT_EQ(sent.verdict, SentWrite::Verdict::done) << sent.reason.toStdString();

    const std::optional<SaleHistoryModel> found = sold(QStringLiteral("17714468"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->saleId, *queued.salesId);
    EXPECT_EQ(found->reference, QStringLiteral("17714468"));
    EXPECT_EQ(found->referenceTicket, QStringLiteral("17714468"));
}

TEST_F(SampleShopSalesTest, ASaleIsPaidInPartsUntilNothingIsOwed)
{
    const SentWrite first = QCoro::waitFor(ApiRequests::sendSale(sale(500), DirectPaymentModel{}));
    ASSERT_EQ(first.verdict, SentWrite::Verdict::done) << first.reason.toStdString();
    // A missing key gives an empty string, which the check on `saleId` below turns into a clear
    // failure before any further payment is sent.
    const QString saleId = QString::fromStdString(first.record.value("salesId", std::string()));
    const QString reference = QString::fromStdString(first.record.value("reference", std::string()));
    ASSERT_FALSE(saleId.isEmpty());
    EXPECT_EQ(first.record.value("message", std::string()), "Vente effectuee avec succes");

    struct Step {
        double paid;
        double owedAfter;
        bool fullyPaid;
    };
    // The first payment left 1500 - 500 = 1000. Paying 600 leaves 400, then paying 400 leaves 0
    // and turns the fully paid flag on. The steps build on each other, so their order matters.
    for (const Step& step : {Step{600, 400, false}, Step{400, 0, true}}) {
        // No products and no reference here: the sale's id alone ties the payment to the existing
        // sale.
        CreateTransactionModel further;
        further.transactionTypeCode = QStringLiteral("03");
        further.method = QStringLiteral("Cash");
        further.amount = step.paid;
        further.salesId = saleId;
        const SentWrite sent = QCoro::waitFor(ApiRequests::sendSale(further, DirectPaymentModel{}));
        ASSERT_EQ(sent.verdict, SentWrite::Verdict::done) << sent.reason.toStdString();
        const std::optional<SaleHistoryModel> found = sold(reference);
        ASSERT_TRUE(found);
        EXPECT_DOUBLE_EQ(found->remainingAmount.toDouble(), step.owedAfter) << step.paid;
        EXPECT_EQ(found->isFullyPaid, step.fullyPaid) << step.paid;
    }
    // Paid: a further payment has nothing left to pay and records nothing.
    CreateTransactionModel extra;
    extra.transactionTypeCode = QStringLiteral("03");
    extra.amount = 100;
    extra.salesId = saleId;
    EXPECT_EQ(QCoro::waitFor(ApiRequests::sendSale(extra, DirectPaymentModel{})).verdict, SentWrite::Verdict::refused);
    // The three kept are 500, 600 and 400; the refused 100 must not appear among them.
    EXPECT_EQ(sold(reference)->beneficiaryTransactions.size(), 3u);
}
