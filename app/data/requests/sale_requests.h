#pragma once

// Sales: their creation, cash-in, look-ups, cancellation, pending sales, change credit, the cashier
// desk and the taxes. One coroutine per endpoint; each returns its records, a flag, a number or a
// decoded map, or its failure value, and never throws to its caller. The request frame
// (request_frame.h) holds what they share: addresses, headers, 401 rules, logs.

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/tax_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace SaleRequests {

// A new sale (or a payment towards one) as the write pipeline sends it: done with the answer's
// map, refused with its message when the answer says it is not a success. Gives up after
// `saleReplyTimeLimit`, without withdrawing the request.
QCoro::Task<SentWrite> sendSale(CreateTransactionModel sale, DirectPaymentModel payment);
// A queued sale's upload as the write pipeline sends it: done with the answer of a 200 reply
// as a map, whatever its isSuccess (the uploader checks what it says); refused with the
// backend's words on a refusal status; notSent when nothing left; unknown otherwise.
QCoro::Task<SentWrite> sendQueuedSale(CreateTransactionModel sale, DirectPaymentModel payment);
// The cash-in of a recorded sale at the cashier desk as the write pipeline sends it (absent and
// empty arguments are not sent): done holds the whole answer (read with
// CashInSaleResult::fromResponse); an "isSuccess" false is a refusal with its message; a 200
// without a boolean "isSuccess" tells nothing. Gives up after `saleReplyTimeLimit`.
QCoro::Task<SentWrite> sendCashIn(QString saleId, std::optional<double> amount, std::optional<bool> isGift,
                                  std::optional<QString> loyaltyCardReference, std::optional<QString> method,
                                  std::optional<QString> paymentReference, std::optional<QString> transactionTypeCode);
QCoro::Task<std::optional<SaleHistoryModel>> getSaleById(QString saleId);
// Whether the backend holds the sale with this id, for a write whose reply was lost: found on
// 200 with the sale, absent on 404, unknown on anything else (no reply, another status, a
// reply that cannot be read).
QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpSaleById(QString saleId);
QCoro::Task<std::optional<TransactionResponseModel>> searchSaleByReference(QString reference);
// The same as a look-up: found with the answer read from a 200 reply (whatever its isSuccess),
// absent on 404, unknown on anything else (no reply, another status, a reply that cannot be read).
QCoro::Task<WriteLookUp<TransactionResponseModel>> lookUpSaleByReference(QString reference);
// The same for the merchant's search: the answer of a 200 reply (whatever its isSuccess); no
// reply when none came (a time-out, a closed connection, no connection) or the server answered
// an error (5xx); refused on any other answer.
QCoro::Task<ReadResult<TransactionResponseModel>> readSaleByReference(QString reference);
// The cancellation of a recorded sale as a write of the pipeline (write_reply.h): a 200 with an
// empty body or a true success flag is done; a false flag is refused with its message; a 200
// without a flag or whose body is not a JSON object tells nothing. Each send is also written
// to the cancellation file log (SaleCancellationLog). The sale is the one its reference leads
// to (SaleCancellationWrite::saleIdOf).
QCoro::Task<SentWrite> sendSaleCancellation(QString saleId, QString reference, QString reason);
// The cancellation of a pending sale as a write of the pipeline (its success flag).
QCoro::Task<SentWrite> sendPendingSaleCancellation(QString saleId);
// The edit of a pending sale's lines as a write of the pipeline (its success flag; the sale it
// carries, when it does, is the record).
QCoro::Task<SentWrite> sendPendingSaleEdit(QString saleId, std::vector<SaleProduct> products);
// Puts change on a loyalty card, as the write pipeline sends it: an "isSuccess" false is a
// refusal with its message; done holds the answer ("message").
QCoro::Task<SentWrite> sendChangeCredit(QString loyaltyCardReference, double amount);
// The sales waiting at the cashier desk; nothing when the backend did not answer readably
// (a failure is never an empty list: the desk keeps what it shows).
QCoro::Task<ReadResult<std::vector<CashierSaleItem>>> readSalesForCashier();
QCoro::Task<std::optional<std::vector<TaxModel>>> getTaxes();

} // namespace SaleRequests
