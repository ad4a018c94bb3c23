// The further payments of a multi-payment sale: each pays part of the recorded sale, prints a
// partial receipt while something remains and asks for the next payment, and prints the final
// receipt once the sale is paid.
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sale_request_normalizers.h"
#include "app/presentation/screens/selling/today_sales_cache.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/time_limit.h"
#include "app/utils/typed_amount.h"

#include <QDebug>

#include <cmath>

namespace {

QString genericError()
{
    return AppLocalizations::of().isFrench() ? QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît.")
                                        : QStringLiteral("Something went wrong. Please try again.");
}

QString recordedWithoutAnswer()
{
    return AppLocalizations::of().isFrench()
               ? QStringLiteral("Le serveur n'a pas répondu, mais le paiement a bien été enregistré.")
               : QStringLiteral("The server did not answer, but the payment was recorded.");
}

QString checkingPayment()
{
    return AppLocalizations::of().isFrench() ? QStringLiteral("Pas de réponse du serveur : vérification du paiement…")
                                             : QStringLiteral("No answer from the server: checking the payment…");
}

QString paymentNotChecked()
{
    return AppLocalizations::of().isFrench()
               ? QStringLiteral("Le paiement n'a pas pu être vérifié : il a peut-être été enregistré. "
                                "Vérifiez les ventes du jour avant de payer à nouveau.")
               : QStringLiteral("The payment could not be checked: it may have been recorded. "
                                "Check today's sales before paying again.");
}

QString finalReceiptNotPrinted()
{
    return AppLocalizations::of().isFrench() ? QStringLiteral("Impression échouée. Vérifiez la configuration imprimante.")
                                             : QStringLiteral("Printing failed. Check the printer settings.");
}

// The amount-given field as a number; 0 when it does not read as one.
double typedAmount(const QString& text)
{
    return TypedAmount::value(text).value_or(0.0);
}

} // namespace

QCoro::Task<> SellProductsScreenState::_makePayment(QString salesId, QString typeCode, QString method,
                                                    std::optional<DirectPaymentModel> payment, QString paymentRef,
                                                    std::optional<double> remaining)
{
    if (_paymentSubmitting)
        co_return; // one payment request at a time
    QPointer<SellProductsScreenState> self(this);
    // What the sale still owed before this payment, as far as the screen knows.
    std::optional<double> owed;
    if (remaining && *remaining > 0)
        owed = *remaining;
    if (_pendingSale && (_pendingSale->saleId.isEmpty() || _pendingSale->saleId == salesId)
        && _pendingSale->remainingAmount.toDouble() > 0)
        owed = std::min(owed.value_or(_pendingSale->remainingAmount.toDouble()), _pendingSale->remainingAmount.toDouble());

    CreateTransactionModel request;
    request.transactionTypeCode = typeCode;
    request.amount = owed ? std::min(typedAmount(_amountGivenController), *owed) : typedAmount(_amountGivenController);
    request.method = method;
    if (!paymentRef.isEmpty())
        request.paymentReference = paymentRef;
    if (!_loyaltyCardController.trimmed().isEmpty())
        request.loyaltyCardReference = _loyaltyCardController;
    request.salesId = salesId;
    const DirectPaymentModel sentPayment = _normalizePaymentForApi(payment.value_or(DirectPaymentModel{}));
    // What tells this payment among the sale's payments should its reply be lost: the sale's lines
    // as the screen last read them (its own record of the sale, else the last answer's).
    SalePaymentSent sent;
    sent.saleId = salesId;
    sent.amount = request.amount;
    sent.mobileMoneyPush = typeCode == QLatin1String("01");
    sent.reference = !paymentRef.trimmed().isEmpty() ? paymentRef
                                                     : (payment ? payment->reference.value_or(QString()) : QString());
    sent.owedBefore = owed;
    if (_pendingSale && _pendingSale->saleId == salesId)
        sent.linesBefore = SalePaymentSent::linesOf(*_pendingSale);
    else if (_lastTransaction && _lastTransaction->saleHistoryDetail && _lastTransaction->saleHistoryDetail->saleId == salesId)
        sent.linesBefore = SalePaymentSent::linesOf(*_lastTransaction->saleHistoryDetail);
    // One payment towards the sale at a time while one is unsettled, whatever screen sent it.
    UnsettledWrites* record = nullptr;
    std::optional<qint64> entry;
    try {
        record = &unsettledRecord();
        entry = record->enter(UnsettledKind::salePayment, salePaymentTarget(salesId), sent.toIdentity());
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The payment is not entered in the record of unsettled writes: %1")
                                    .arg(QString::fromUtf8(error.what()));
        tell(genericError(), MessageKind::failure);
        co_return;
    }
    if (!entry) {
        if (const std::optional<UnsettledWrite> earlier = record->on(salePaymentTarget(salesId)))
            tell(unsettledWriteNotice(*earlier), MessageKind::failure);
        co_return;
    }
    setState([this, request] {
        _pendingTransaction = request;
        _paymentSubmitting = true;
        _saleType = PosSaleType::multiPayment;
    });

    auto tellRecorded = [self](const QString& text) {
        if (self)
            self->tell(text, MessageKind::success);
    };
    // The sale is paid: back to a normal sale with no pending one.
    auto finishSale = [this] {
        setState([this] {
            _awaitingPayment = false;
            _saleType = PosSaleType::normal;
            _pendingSaleId.reset();
            _loyaltyCardController.clear();
        });
    };
    try {
        // The guard around the request ends as its own time limit does: unknown.
        std::optional<WriteLookUp<TransactionResponseModel>> reply =
            co_await withTimeLimit(ApiRequests::sendTransaction(request, sentPayment), saleGuardLimit, m_clock);
        const WriteLookUp<TransactionResponseModel> sentWrite = reply.value_or(WriteLookUp<TransactionResponseModel>::noAnswer());
        if (sentWrite.outcome == WriteOutcome::unknown)
            record->markUnknown(*entry);
        else
            record->settle(*entry, sentWrite.record && sentWrite.record->isSuccess ? WriteOutcome::done : WriteOutcome::notDone);
        if (!self)
            co_return;
        std::optional<TransactionResponseModel> answer = sentWrite.record;
        if (sentWrite.outcome == WriteOutcome::notDone) {
            tell(genericError(), MessageKind::failure);
            setState([this] { _paymentSubmitting = false; });
            co_return;
        }
        if (!answer) {
            // No answer is not a refusal: the backend may have taken the payment, or take it
            // later. The sale's payment lines tell; until this payment is found there or settled
            // as not recorded, the payment is not asked for again (the pending sale is read again
            // by the poll).
            tell(checkingPayment(), MessageKind::standard);
            const WriteLookUp<SaleHistoryModel> held = co_await lookUpSalePayment(sent);
            const WriteOutcome outcome = record->judge(*entry, held.outcome, held.record ? held.record->toMap() : rec::Json());
            if (!self)
                co_return;
            if (outcome == WriteOutcome::notDone) {
                tell(genericError(), MessageKind::failure);
            } else if (outcome != WriteOutcome::done || !held.record) {
                const std::optional<UnsettledWrite> write = record->find(*entry);
                tell(write ? unsettledWriteNotice(*write) : paymentNotChecked(), MessageKind::failure);
            } else {
                const SaleHistoryModel sale = *held.record;
                setState([this, sale, salesId] {
                    _pendingSale = sale;
                    _pendingSaleId = salesId;
                });
                tell(recordedWithoutAnswer(), MessageKind::success);
                const double left = sale.remainingAmount.toDouble();
                if (left > 0 && typeCode == QLatin1String("01")) {
                    // The push stays pending until the backend reports it paid: the sale-status
                    // overlay and the poll take over, as after an answer.
                    setState([this] { _awaitingPayment = true; });
                } else if (left > 0) {
                    if (_multiPaymentMethod)
                        _multiPaymentMethod(left, salesId);
                } else {
                    finishSale();
                }
            }
            setState([this] { _paymentSubmitting = false; });
            co_return;
        }
        setState([this, answer] {
                _lastTransaction = answer;
                _lastReceipt.reset();
            });
        if (!answer->isSuccess) {
            tell(answer->message.isEmpty() ? genericError() : answer->message, MessageKind::failure);
            setState([this] { _paymentSubmitting = false; });
            co_return;
        }
        tell(answer->message, MessageKind::success);
        std::optional<SaleHistoryModel> detail = answer->saleHistoryDetail;
        if (!detail) {
            std::optional<SaleHistoryModel> reloaded = co_await ApiRequests::getSaleById(salesId);
            if (!self)
                co_return;
            detail = reloaded;
            setState([this, reloaded] { _pendingSale = reloaded; });
        }
        double left = 0;
        if (detail)
            left = detail->remainingAmount.toDouble();
        else if (owed)
            left = std::max(0.0, *owed - request.amount);
        const QString pendingId = answer->salesId.isEmpty() ? salesId : answer->salesId;
        setState([this, pendingId] { _pendingSaleId = pendingId; });

        if (left > 0) {
            if (typeCode == QLatin1String("01")) {
                // The push stays pending until the backend reports it paid.
                setState([this] { _awaitingPayment = true; });
                std::optional<SaleHistoryModel> reloaded = co_await ApiRequests::getSaleById(salesId);
                if (!self)
                    co_return;
                setState([this, reloaded] { _pendingSale = reloaded; });
            } else {
                if (!_blockPrintForCashierModeSeller(tellRecorded, QStringLiteral("Vente enregistrée.")))
                    co_await printBalanceReceipt(*answer, request, left, false, salesId);
                if (!self)
                    co_return;
                if (_multiPaymentMethod)
                    _multiPaymentMethod(left, salesId);
            }
        } else if (_blockPrintForCashierModeSeller(tellRecorded, QStringLiteral("Vente enregistrée."))) {
            finishSale();
        } else {
            setState([this] { _awaitingPayment = false; });
            co_await printBalanceReceipt(*answer, request, left, true, salesId);
            if (!self)
                co_return;
            finishSale();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Payment error: %1\n").arg(QString::fromUtf8(error.what()));
        if (self)
            tell(genericError(), MessageKind::failure);
    }
    if (self)
        setState([this] { _paymentSubmitting = false; });
}

QCoro::Task<> SellProductsScreenState::printBalanceReceipt(TransactionResponseModel answer, CreateTransactionModel request,
                                                           double remaining, bool final, QString salesId)
{
    QPointer<SellProductsScreenState> self(this);
    ReceiptPrintService& service = receiptService();
    ReceiptSaleValues sale;
    sale.pendingSaleRequest = request;
    sale.amountText = _amountGivenController;
    if (answer.saleHistoryDetail) {
        sale.saleTotal = answer.saleHistoryDetail->totalAmount.toDouble();
        sale.saleTotalRounded = std::round(sale.saleTotal);
    }
    sale.selectedCustomer = _selectedCustomer;
    sale.receiptFooter = _receiptFooter;
    ReceiptPrintArgs args;
    args.answer = answer;
    args.amountDue = remaining;
    args.paid = request.amount;
    args.showRemainingLine = true;
    args.receiptCustomerName = _resolveReceiptCustomerName(_selectedCustomer, answer);
    const ReceiptTicketData receipt = buildReceiptTicketData(sale, args, _receiptFooter);
    const QPointer<QWidget> context = m_owner;
    Clock& clock = m_clock;
    const bool doublePrint = final && doublePrintHolder() && doublePrintHolder()->doubleImpression();

    if (!final) {
        try {
            const bool builtIn = co_await service.canUseBuiltInPrinter();
            std::optional<bool> printed;
            if (builtIn)
                printed = co_await withTimeLimit(service.printLandiVector(context, receipt), ReceiptPrintService::kPrintLimit, clock);
            else
                printed = co_await withTimeLimit(service.printOnWindows(context, receipt), ReceiptPrintService::kPrintLimit, clock);
            if (!printed)
                throw ReceiptPrintTimeout("the partial receipt took too long");
        } catch (const std::exception& error) {
            qWarning().noquote() << AppLocalizations::of().choose(QStringLiteral("Impression paiement partiel échouée: %1"), QStringLiteral("Printing the part payment failed: %1")).arg(QString::fromUtf8(error.what()));
        }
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
        qWarning().noquote() << QStringLiteral("Final receipt print failed: %1").arg(QString::fromUtf8(error.what()));
        if (self)
            tell(finalReceiptNotPrinted(), MessageKind::failure);
    }
    if (builtIn)
        co_return;
    TodaySalesCache cache;
    co_await cache._cacheSyncedSaleForToday(answer.saleHistoryDetail, salesId);
}
