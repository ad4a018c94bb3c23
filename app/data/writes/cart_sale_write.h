#pragma once

// A new cart's sale sent to the backend at once (a mobile-money push, a loyalty-card payment, the
// first payment of a multi-payment sale, a cashier-mode seller's sale) moves money and goods: it is
// entered in the record of unsettled writes (kind "sale") before it leaves, and while its outcome
// is unknown the same cart is not sent again.
//
// Its target is the cart's lines (product ids and quantities, see cartSaleTarget): a second sale
// of the same lines is what it contradicts. Its identity holds everything its look-up and the
// late finishing of the sale need after a restart: what was sent (type, method, payment reference,
// sale type, amount, the request lines, the cart's lines and total), when it left, the seller's
// names, the receipt's customer and the change to credit to a loyalty card once it is recorded.
//
// The look-up (lookUpCartSale): a mobile-money push by its payment reference; any other sale as the
// one sale of the reports from its day on with exactly its lines and total, sold by this seller
// (see salesMatchingAttempt), never by a total alone. More than one such sale cannot tell; one
// such sale is a look-alike: nothing the backend records of a sale (no till, no register session)
// tells it from another till's sale of the same cart under the same seller, so the merchant is
// asked at once rather than told it was recorded.
//
// (Defined in cart_sale_write.cpp.)

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/unanswered_sale_match.h"
#include "app/utils/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

struct CartSaleSent {
    // Change the payment dialog chose to credit to the customer's loyalty card once the sale is
    // recorded.
    struct ChangeCredit {
        QString cardReference;
        double amount = 0;
    };

    QString typeCode; // "01", "03" or "04"
    QString method;
    QString paymentReference; // empty: none
    PosSaleType saleType = PosSaleType::normal;
    double amount = 0; // what the request carried
    double total = 0;  // the cart's total with its taxes
    std::vector<SaleProduct> cartLines; // as in the cart (a package is one line)
    std::vector<SaleProduct> lines;     // the request lines sent
    QDateTime since;                    // the backend's clock just before it left; invalid: unknown
    QStringList sellerNames;            // the names a report may give the seller
    QString cartId;
    std::optional<QString> customerId;
    QString customerName; // for the receipt; empty: none
    std::optional<double> amountGiven; // the amount handed over; none: nothing typed
    std::optional<ChangeCredit> changeCredit;

    rec::Json toIdentity() const;
    // Throws when the identity does not hold a sale of a cart.
    static CartSaleSent fromIdentity(const rec::Json& identity);
    UnansweredSaleAttempt attempt() const;
};

// The record's target of a sale of these cart lines: the same products in the same quantities,
// whatever their order, price or lines, give the same target.
QString cartSaleTarget(const std::vector<SaleProduct>& cartLines);

// Whether the backend holds the sale: found with its answer (the search's, or one made from the
// report's sale), absent when the backend answered that it does not, unknown without an answer
// that tells.
QCoro::Task<WriteLookUp<TransactionResponseModel>> lookUpCartSale(CartSaleSent sent);
// The same for the record of unsettled writes: found with the answer as a map (answerOfWrite).
QCoro::Task<WriteLookUp<rec::Json>> lookUpCartSaleWrite(rec::Json identity);
struct WriteKind;
struct WriteOrder;
namespace CartSaleWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "sale";
// The sale of the cart (`sent` what tells it) as the pipeline sends it, on its cart lines.
WriteOrder order(const CartSaleSent& sent, const std::vector<SaleProduct>& cartLines, const CreateTransactionModel& sale,
                 const DirectPaymentModel& payment);
WriteKind writeKind();
} // namespace CartSaleWrite

// The answer a found sale's write was settled with; none when it does not read.
std::optional<TransactionResponseModel> answerOfWrite(const rec::Json& record);
