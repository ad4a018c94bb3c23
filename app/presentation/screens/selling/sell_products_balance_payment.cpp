// The further payments of a multi-payment sale: each pays part of the recorded sale, prints a
// partial receipt while something remains and asks for the next payment, and prints the final
// receipt once the sale is paid.
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/data/requests/sale_request_normalizers.h"
#include "app/data/today_sales_cache.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <QDebug>

#include <cmath>

namespace {

// Told when an exception ends _makePayment; refusals by the backend come with their own words
// instead.
QString genericError()
{
    return Texts::somethingWentWrongPleaseTryAgain();
}

// Told only for the last receipt of a sale. A partial receipt that fails is just logged, because
// the next payment follows at once.
QString finalReceiptNotPrinted()
{
    return Texts::printingFailedCheckThePrinterSettings();
}

} // namespace

// Caps the amount at what is owed, describes the payment so that it can be recognised later, sends
// it through sendOwnWrite, then leaves receipts and the next payment to followPayment. An exit
// taken once the submitting flag is raised must lower it again, or the guard below refuses the
// next payment.
QCoro::Task<> SellProductsScreenState::_makePayment(QString salesId, QString typeCode, QString method,
                                                    std::optional<DirectPaymentModel> payment, QString paymentRef,
                                                    std::optional<double> remaining)
{
    // No co_await stands between this test and the setState that raises the flag, so a second call
    // cannot start in between.
    if (m_paymentProgress.paymentSubmitting())
        co_return; // one payment request at a time
    // The state may be destroyed while a co_await is suspended, so this pointer is tested after
    // each one before a member is touched.
    QPointer<SellProductsScreenState> self(this);
    // What the sale still owed before this payment, as far as the screen knows.
    std::optional<double> owed;
    // A zero or negative figure counts as unknown, not as a sale with nothing left to pay.
    if (remaining && *remaining > 0)
        owed = *remaining;
    // The pending sale counts when its id matches or is empty, and the lower figure wins: with
    // 5000 passed in and 3000 left on the pending sale, owed becomes 3000.
    const std::optional<SaleHistoryModel>& pending = m_lastSale.pendingSale();
    if (pending && (pending->saleId.isEmpty() || pending->saleId == salesId) && pending->remainingAmount.toDouble() > 0)
        owed = std::min(owed.value_or(pending->remainingAmount.toDouble()), pending->remainingAmount.toDouble());

    CreateTransactionModel request;
    request.transactionTypeCode = typeCode;
    const std::optional<double> amountGiven = m_saleInProgress.amountGiven();
    // Only what is owed is sent, not the cash handed over: 10000 given for 7500 owed sends 7500.
    // With owed unknown the whole amount given goes, and with no amount entered, 0. The uncapped
    // amountGiven is kept apart for the receipt.
    request.amount = owed ? std::min(amountGiven.value_or(0.0), *owed) : amountGiven.value_or(0.0);
    request.method = method;
    if (!paymentRef.isEmpty())
        request.paymentReference = paymentRef;
    if (!m_saleInProgress.loyaltyCardText().trimmed().isEmpty())
        request.loyaltyCardReference = m_saleInProgress.loyaltyCardText();
    request.salesId = salesId;
    // A method without a payment record still sends one, empty before it is normalised.
    const DirectPaymentModel sentPayment = _normalizePaymentForApi(payment.value_or(DirectPaymentModel{}));
    // What tells this payment among the sale's payments should its reply be lost (the pipeline
    // also reads the sale just before the send): the sale's lines as the screen last read them.
    SalePaymentSent sent;
    sent.saleId = salesId;
    sent.amount = request.amount;
    sent.mobileMoneyPush = typeCode == QLatin1String("01");
    // The reference passed in wins; a blank one gives way to the payment record's own, or to an
    // empty string.
    sent.reference = !paymentRef.trimmed().isEmpty() ? paymentRef
                                                     : (payment ? payment->reference.value_or(QString()) : QString());
    // Kept with the write because this coroutine may be gone when the outcome is known:
    // onSaleSettled then offers this amount again, and showFoundPayment hands it to followPayment.
    sent.owedBefore = owed;
    // Without this mark, showFoundPayment and onSaleSettled leave the payment alone, as they do
    // for one sent from the sale's page.
    sent.followUp = true;
    sent.typeCode = typeCode;
    sent.method = method;
    // The lines must belong to this very sale, so an empty id is not accepted here, unlike for the
    // amount owed above. The pending sale comes first, then the last answer's detail; with
    // neither, linesBefore keeps its default.
    const std::optional<TransactionResponseModel>& last = m_lastSale.transaction();
    if (pending && pending->saleId == salesId)
        sent.linesBefore = SalePaymentSent::linesOf(*pending);
    else if (last && last->saleHistoryDetail && last->saleHistoryDetail->saleId == salesId)
        sent.linesBefore = SalePaymentSent::linesOf(*last->saleHistoryDetail);

    setState([this, request] {
        m_lastSale.setPendingRequest(request);
        m_paymentProgress.setPaymentSubmitting(true);
        m_saleInProgress.setSaleType(PosSaleType::multiPayment);
    });
    try {
        // One payment towards the sale at a time while one is unsettled, whatever screen sent it.
        WriteOrder order = SalePaymentWrite::order(sent, request, sentPayment);
        const WriteResult result = co_await sendOwnWrite(std::move(order));
        if (!self)
            co_return;
        if (!result.isDone()) {
            // Refused (the backend's words), nothing sent, or still being checked: the payment is
            // offered again once it is known not recorded, here (the rest of the sale stays payable
            // from this screen), or when the write being checked settles so (onSaleSettled).
            const WriteResultMessage message = writeResultMessage(result, QString::fromLatin1(SalePaymentWrite::kind), QString());
            tell(message.text, MessageKind::failure);
            // Lowered before the rest is offered, so that a payment started from that offer passes
            // the guard at the top.
            setState([this] { m_paymentProgress.setPaymentSubmitting(false); });
            // A payment still being checked may turn out recorded, and offering the same amount
            // now could have it paid twice.
            if (result.nothingMoved())
                offerRestOfSale(salesId, owed);
            co_return;
        }
        // A look-up brings back the sale itself rather than a reply to the payment, so it has to
        // be wrapped as an answer; a direct reply is read as it is.
        std::optional<TransactionResponseModel> answer =
            result.foundByLookUp ? foundPaymentAnswer(salesId, result.record) : answerOfWrite(result.record);
        if (answer && result.foundByLookUp) {
            answer->message = paymentRecordedWithoutAnswer(std::nullopt);
            // The sale as read by the look-up, with all its payment lines.
            setState([this, sale = answer->saleHistoryDetail] { m_lastSale.setPendingSale(sale); });
        }
        if (!answer) {
            // Recorded, but what the backend answered does not read: the sale's page shows it.
            tell(settledWriteMessage(QString::fromLatin1(SalePaymentWrite::kind), WriteOutcome::done), MessageKind::success);
            setState([this] { m_paymentProgress.setPaymentSubmitting(false); });
            co_return;
        }
        // The submitting flag stays raised until this returns, printing included.
        co_await followPayment(std::move(*answer), request, owed, amountGiven);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Payment error: %1\n").arg(QString::fromUtf8(error.what()));
        if (self)
            tell(genericError(), MessageKind::failure);
    }
    if (self)
        setState([this] { m_paymentProgress.setPaymentSubmitting(false); });
}

// Wraps a sale read by a look-up in the shape of a payment answer, so that followPayment handles
// both alike. Gives nothing when the record is not an object or does not parse: _makePayment then
// only announces the payment as recorded, and showFoundPayment stops.
std::optional<TransactionResponseModel> SellProductsScreenState::foundPaymentAnswer(const QString& salesId, const rec::Json& sale)
{
    if (!sale.is_object())
        return std::nullopt;
    TransactionResponseModel answer;
    try {
        answer.saleHistoryDetail = SaleHistoryModel::fromMap(sale);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("A payment found recorded holds a sale that does not read: %1")
                                    .arg(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    answer.isSuccess = true;
    answer.salesId = salesId;
    answer.resteTransaction = answer.saleHistoryDetail->remainingAmount;
    answer.message = settledWriteMessage(QString::fromLatin1(SalePaymentWrite::kind), WriteOutcome::done);
    return answer;
}

// Asks again for the rest after a payment known not to be recorded. That payment's amount is
// therefore not deducted: 5000 owed and a refused 2000 still leave 5000 to offer.
void SellProductsScreenState::offerRestOfSale(const QString& salesId, std::optional<double> owed)
{
    if (!mounted() || salesId.isEmpty())
        return;
    // What the screen knows is left: the sale as last read, else what was owed before the payment.
    const std::optional<SaleHistoryModel>& pending = m_lastSale.pendingSale();
    // The pending sale's positive remainder replaces the figure passed in, whichever is lower;
    // _makePayment takes the lower of the two instead.
    std::optional<double> left = owed;
    if (pending && (pending->saleId.isEmpty() || pending->saleId == salesId) && pending->remainingAmount.toDouble() > 0)
        left = pending->remainingAmount.toDouble();
    // Written as a negated comparison, this also turns away a NaN, which a test for zero or less
    // would let through.
    if (!left || !(*left > 0))
        return;
    setState([this, salesId] {
        m_lastSale.setPendingSaleId(salesId);
        m_saleInProgress.setSaleType(PosSaleType::multiPayment);
    });
    continueMultiPayment(*left, salesId);
}

// Finishes a further payment whose outcome was found after its sender had stopped waiting. The
// request is rebuilt from the identity kept with the write, since the coroutine that held the
// original has ended.
void SellProductsScreenState::showFoundPayment(const UnsettledWrites::FollowUp& followUp)
{
    if (!mounted())
        return;
    const SalePaymentSent sent = SalePaymentSent::fromIdentity(followUp.identity);
    if (!sent.followUp)
        return; // a payment from the sale's page has nothing to follow here
    std::optional<TransactionResponseModel> answer = foundPaymentAnswer(sent.saleId, followUp.record);
    if (!answer)
        return;
    CreateTransactionModel request;
    // With no type code kept, the push mark decides: 01 for a mobile-money push, 03 otherwise.
    request.transactionTypeCode = sent.typeCode.isEmpty() ? (sent.mobileMoneyPush ? QStringLiteral("01") : QStringLiteral("03"))
                                                          : sent.typeCode;
    request.amount = sent.amount;
    request.method = sent.method;
    if (!sent.reference.isEmpty())
        request.paymentReference = sent.reference;
    request.salesId = sent.saleId;
    // The sale is copied into the closure here, before the answer is moved away on the next line.
    setState([this, sale = answer->saleHistoryDetail] { m_lastSale.setPendingSale(sale); });
    // The cash handed over is not passed on, so the receipt has only the recorded amount to go by.
    unawaited(followPayment(std::move(*answer), std::move(request), sent.owedBefore, std::nullopt));
}

// Common end of a payment, whether answered directly or found later. It records the answer, works
// out what is left, then takes one of three ways: wait for a push, print a partial receipt and ask
// for the next payment, or print the final receipt and close the sale. Parameters are taken by
// value because they must outlive the caller's variables across suspensions.
QCoro::Task<> SellProductsScreenState::followPayment(TransactionResponseModel answer, CreateTransactionModel request,
                                                     std::optional<double> owed, std::optional<double> amountGiven)
{
    QPointer<SellProductsScreenState> self(this);
    const QString salesId = request.salesId.value_or(answer.salesId);
    const QString typeCode = request.transactionTypeCode;
    // Holds the guarded pointer, so it does nothing once the screen is gone. finishSale below
    // captures the bare this and may only be called after self has been tested.
    auto tellRecorded = [self](const QString& text) {
        if (self)
            self->tell(text, MessageKind::success);
    };
    // The sale is paid: back to a normal sale with no pending one.
    auto finishSale = [this] {
        setState([this] {
            m_paymentProgress.setAwaitingPayment(false);
            m_saleInProgress.setSaleType(PosSaleType::normal);
            m_lastSale.setPendingSaleId(std::nullopt);
            m_saleInProgress.setLoyaltyCardText(QString());
        });
    };
    setState([this, answer] {
        m_lastSale.recorded(answer);
    });
    tell(answer.message, MessageKind::success);
    std::optional<SaleHistoryModel> detail = answer.saleHistoryDetail;
    if (!detail) {
        std::optional<SaleHistoryModel> reloaded = co_await SaleRequests::getSaleById(salesId);
        if (!self)
            co_return;
        detail = reloaded;
        setState([this, reloaded] { m_lastSale.setPendingSale(reloaded); });
    }
    // The backend's remainder is preferred. Without a readable sale it is estimated: 5000 owed
    // less 2000 paid leaves 3000, and a payment above the debt gives 0 rather than a negative
    // amount.
    double left = 0;
    if (detail)
        left = detail->remainingAmount.toDouble();
    else if (owed)
        left = std::max(0.0, *owed - request.amount);
    const QString pendingId = answer.salesId.isEmpty() ? salesId : answer.salesId;
    setState([this, pendingId] { m_lastSale.setPendingSaleId(pendingId); });

    if (left > 0) {
        // A push prints nothing and asks for no further payment here, as its money has not arrived
        // yet; the sale is only read again to refresh the pending one.
        if (typeCode == QLatin1String("01")) {
            // The push stays pending until the backend reports it paid.
            setState([this] { m_paymentProgress.setAwaitingPayment(true); });
            std::optional<SaleHistoryModel> reloaded = co_await SaleRequests::getSaleById(salesId);
            if (!self)
                co_return;
            if (reloaded)
                setState([this, reloaded] { m_lastSale.setPendingSale(reloaded); });
        } else {
            // For a cashier-mode seller the receipt is withheld, but the next payment is still
            // asked for.
            if (!_blockPrintForCashierModeSeller(tellRecorded, Texts::saleRecorded()))
                co_await printBalanceReceipt(answer, request, left, false, salesId, amountGiven);
            if (!self)
                co_return;
            continueMultiPayment(left, salesId);
        }
    } else if (_blockPrintForCashierModeSeller(tellRecorded, Texts::saleRecorded())) {
        finishSale();
    } else {
        // Lowered before the print, which can last up to its time limit, so the screen does not go
        // on waiting for a payment already made.
        setState([this] { m_paymentProgress.setAwaitingPayment(false); });
        co_await printBalanceReceipt(answer, request, left, true, salesId, amountGiven);
        if (!self)
            co_return;
        finishSale();
    }
}

// Prints one receipt for one payment. What it needs from the screen is read into locals before the
// first co_await; afterwards members are reached only behind a test of self, so a print under way
// does not depend on the screen staying open.
QCoro::Task<> SellProductsScreenState::printBalanceReceipt(TransactionResponseModel answer, CreateTransactionModel request,
                                                           double remaining, bool final, QString salesId, std::optional<double> amountGiven)
{
    QPointer<SellProductsScreenState> self(this);
    ReceiptPrintService& service = receiptService();
    ReceiptSaleValues sale;
    sale.pendingSaleRequest = request;
    sale.amountGiven = amountGiven;
    if (answer.saleHistoryDetail) {
        sale.saleTotal = answer.saleHistoryDetail->totalAmount.toDouble();
        sale.saleTotalRounded = std::round(sale.saleTotal);
    }
    sale.selectedCustomer = m_saleInProgress.customer();
    sale.receiptFooter = m_receiptFooter;
    ReceiptPrintArgs args;
    args.answer = answer;
    // The due figure is what is left after this payment, and the paid one is the capped amount:
    // 10000 given for 7500 owed shows 7500 paid.
    args.amountDue = remaining;
    args.paid = request.amount;
    args.showRemainingLine = true;
    args.receiptCustomerName = _resolveReceiptCustomerName(m_saleInProgress.customer(), answer);
    const ReceiptTicketData receipt = buildReceiptTicketData(sale, args, m_receiptFooter);
    const QPointer<QWidget> context = m_owner;
    Clock& clock = m_clock;
    // Only the final receipt can have a copy; a missing settings holder means a single print.
    const bool doublePrint = final && doublePrintHolder() && doublePrintHolder()->doubleImpression();

    if (!final) {
        try {
            const bool builtIn = co_await service.canUseBuiltInPrinter();
            // An empty optional means that the time limit ran out. It is turned into an exception
            // so that a slow print and a failed one end in the same handler.
            std::optional<bool> printed;
            if (builtIn)
                printed = co_await withTimeLimit(service.printLandiVector(context, receipt), ReceiptPrintService::kPrintLimit, clock);
            else
                printed = co_await withTimeLimit(service.printOnWindows(context, receipt), ReceiptPrintService::kPrintLimit, clock);
            if (!printed)
                throw ReceiptPrintTimeout("the partial receipt took too long");
        } catch (const std::exception& error) {
            qWarning().noquote() << Texts::printingThePartPaymentFailed().arg(QString::fromUtf8(error.what()));
        }
        // A partial receipt ends here even when it failed, so followPayment goes on to the next
        // payment; the sale is not yet written to today's cache.
        co_return;
    }
    // The payment is recorded whatever becomes of its receipt: a print that fails or takes too long
    // is told as such, and the sale is still finished.
    const bool builtIn = co_await service.canUseBuiltInPrinter();
    try {
        if (builtIn) {
            std::optional<bool> printed =
                co_await withTimeLimit(service.printLandiVector(context, receipt), ReceiptPrintService::kPrintLimit, clock);
            if (!printed)
                throw ReceiptPrintTimeout("the receipt took too long");
            // The copy follows a pause and needs its own ticket data, because the copy mark is
            // read when the data is built.
            if (doublePrint) {
                co_await clock.sleep(ReceiptPrintService::kBuiltInCopyPause);
                args.isCopy = true;
                const ReceiptTicketData copy = buildReceiptTicketData(sale, args, sale.receiptFooter);
                printed = co_await withTimeLimit(service.printLandiVector(context, copy), ReceiptPrintService::kPrintLimit, clock);
                if (!printed)
                    throw ReceiptPrintTimeout("the copy took too long");
            }
        } else {
            const std::optional<bool> printed =
                co_await withTimeLimit(service.printOnWindows(context, receipt), ReceiptPrintService::kPrintLimit, clock);
            if (!printed)
                throw ReceiptPrintTimeout("the receipt took too long");
        }
    } catch (const std::exception& error) {
        // Caught here so that followPayment still reaches finishSale: a receipt that fails must
        // not leave a paid sale open.
        qWarning().noquote() << QStringLiteral("Final receipt print failed: %1").arg(QString::fromUtf8(error.what()));
        if (self)
            tell(finalReceiptNotPrinted(), MessageKind::failure);
    }
    if (builtIn)
        co_return;
    // Reached after a failed print too, as the exception stopped above. The answer may carry no
    // sale detail, so the id goes along with it.
    TodaySalesCache cache;
    co_await cache._cacheSyncedSaleForToday(answer.saleHistoryDetail, salesId);
}
