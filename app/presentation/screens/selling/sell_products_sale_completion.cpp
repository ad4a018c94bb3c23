// The last step of a sale on the selling screen: the active cart becomes one recorded sale
// (queued offline, or sent to the backend), then the screen starts the next sale while the
// receipt prints in the background.
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/navigation/navigator.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/presentation/screens/selling/cash_sale_queue.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/write_follow_ups.h"
#include "app/data/requests/sale_request_normalizers.h"
#include "app/data/today_sales_cache.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/platform_name.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QPushButton>
#include <QScopedValueRollback>

#include <cmath>
#include <map>

namespace {

constexpr const char* kDefaultCartId = "active_cart";

QString genericError()
{
    return Texts::somethingWentWrongPleaseTryAgain();
}

QString checkingSale()
{
    return Texts::noAnswerFromTheServerChecking3();
}

// Why a sale was not recorded on this computer: no room left on the disk; else on a till that is
// online, without speaking of a connection; else in the queue's own words.
QString notStoredText(bool diskFull, bool online)
{
    if (diskFull)
        return Texts::thisComputerSDiskIsFull3();
    if (online)
        return Texts::theSaleCouldNotBeSaved();
    return Texts::theOfflineSaleCouldNotBe();
}

QString paymentInitialized()
{
    return Texts::paymentInitialized();
}

} // namespace

// ---- parts ------------------------------------------------------------------------------------

namespace {

// The part set for the sale, else the application's owner the state was handed (none when not
// handed).
template <typename T>
T* partOr(T* given, const OwnerRef<T>& owner)
{
    return given ? given : owner.get();
}

} // namespace

PosOfflineCashSaleCubit* SellProductsScreenState::saleQueue() const
{
    return partOr(m_saleParts.queue, m_owners.offlineCashSales);
}

DoublePrintProvider* SellProductsScreenState::doublePrintHolder() const
{
    return partOr(m_saleParts.doublePrint, m_owners.doublePrint);
}

ReceiptPrintService& SellProductsScreenState::receiptService() const
{
    return m_saleParts.receipts ? *m_saleParts.receipts : ReceiptPrintService::instance();
}

ConnectivityCubit* SellProductsScreenState::saleConnectivity() const
{
    return partOr(m_saleParts.connectivity, m_owners.connectivity);
}

bool SellProductsScreenState::isOnline() const
{
    ConnectivityCubit* connectivity = saleConnectivity();
    return !connectivity || connectivity->state();
}

QString SellProductsScreenState::noPrinterText()
{
    return Texts::noPrinterIsSetUpSet3().arg(platformName());
}

void SellProductsScreenState::tell(const QString& text, MessageKind kind)
{
    if (!mounted())
        return;
    snackBar(m_owner, text, messageOptions(kind));
    emit messageShown(text, kind);
}

// ---- completing a sale ------------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::_makeSale(QString typeCode, QString method,
                                                 std::optional<DirectPaymentModel> payment, QString paymentRef)
{
    QPointer<SellProductsScreenState> self(this);
    // Only the mobile-money page hands a payment record; any other sale sends an empty one, never
    // the values an earlier customer's payment left behind.
    const DirectPaymentModel paymentRecord = payment.value_or(DirectPaymentModel{});
    // What the sale is made of, read once, now: while it is recorded the seller may pick the next
    // customer or press Sell again, and none of that may reach this sale's request or receipt.
    const PosSaleType saleType = m_saleInProgress.saleType();
    const std::optional<double> amountGiven = m_saleInProgress.amountGiven();
    const QString loyaltyCard = m_saleInProgress.loyaltyCardText();
    const std::optional<CustomerModel> customer = m_saleInProgress.customer();
    const QString customerNameTyped = m_saleInProgress.customerName();
    const QString receiptFooter = m_receiptFooter;
    const std::optional<PendingChangeCredit> changeCredit = m_saleInProgress.pendingChangeCredit();
    // A payment dialog left open while another screen closed the register records nothing.
    if (refusedForClosedRegister())
        co_return;
    setState([this] { m_paymentProgress.setSubmitting(true); });
    try {
        PosCartManager* manager = m_cartManager;
        if (!manager)
            throw std::runtime_error("no cart manager");
        // An earlier sale of this cart, or of another, may have been recorded without an answer.
        const bool mayStart = co_await _mayStartSale();
        if (!self || !mounted())
            co_return;
        if (!mayStart) {
            setState([this] { m_paymentProgress.setSubmitting(false); });
            co_return;
        }
        // A confirmation to sell over another cart's unknown sale holds for this cart alone.
        m_confirmedOverSales.clear();
        PosCartNotifier& cart = manager->activeCart();
        const QString cartId = cart.id();
        const QPointer<PosCartNotifier> soldCart(&cart);
        const std::vector<SaleProduct> cartLines = cart.products();
        std::vector<SaleProduct> requestLines = co_await _buildSalesProductsForApi(cartLines);
        if (!self || !mounted())
            co_return;
        if (refusedForClosedRegister())
            co_return;
        // The taxes of the moment: the total and the tax codes are the ones the seller was shown
        // and took, and still the shop's, or nothing goes.
        co_await _readTaxesOfTheMoment();
        if (!self || !mounted())
            co_return;
        const std::optional<ShownSale> shown = _takeSaleAsShown(cartLines);
        if (!shown) {
            setState([this] { m_paymentProgress.setSubmitting(false); });
            co_return;
        }
        const double cartTotal = shown->total;
        DoublePrintProvider* doublePrintSetting = doublePrintHolder();
        const bool doublePrint = doublePrintSetting && doublePrintSetting->doubleImpression();

        CreateTransactionModel request;
        if (signedInRecord()) {
            request.beneficiaryId = signedInRecord()->beneficiaryId.value_or(QString());
            request.storageLocationId = signedInRecord()->storageLocationId.value_or(QString());
        }
        request.transactionTypeCode = typeCode;
        request.amount = saleType == PosSaleType::gift ? 0.0 : SellSaleInProgress::carried(amountGiven, cartTotal);
        request.method = method;
        if (!paymentRef.isEmpty())
            request.paymentReference = paymentRef;
        if (!loyaltyCard.trimmed().isEmpty())
            request.loyaltyCardReference = loyaltyCard;
        if (customer)
            request.customerId = customer->customerid;
        request.salesProducts = cartLines;
        request.taxeCodes = TaxModel::codesOf(shown->taxes);
        request.isGift = saleType == PosSaleType::gift;
        setState([this, request] { m_lastSale.setPendingRequest(request); });

        CreateTransactionModel sent = _normalizeTransactionForApi(request.copyWith({.salesProducts = requestLines}));
        const DirectPaymentModel sentPayment = _normalizePaymentForApi(paymentRecord);

        std::optional<TransactionResponseModel> answer;
        bool queued = false;
        const bool cashierSeller = _isCashierModeSeller();
        if (typeCode == QLatin1String("03") && saleType != PosSaleType::multiPayment && !cashierSeller) {
            queued = true;
            PosOfflineCashSaleCubit* queue = saleQueue();
            if (!queue)
                throw std::runtime_error("no offline sale queue");
            CashSaleQueue cashQueue(*queue, m_clock);
            try {
                TransactionResponseModel local = co_await cashQueue.enqueueCashOffline(sent, sentPayment, cartTotal);
                answer = local;
            } catch (const OfflinePersistFailed& failure) {
                if (self)
                    tell(notStoredText(failure.diskFull, isOnline()), MessageKind::failure);
                throw;
            }
            if (!self)
                co_return;
        } else if (cashierSeller && !isOnline()) {
            tell(Texts::aConnectionIsRequiredInCashier(), MessageKind::failure);
            setState([this] { m_paymentProgress.setSubmitting(false); });
            co_return;
        } else {
            // Entered in the record before it leaves: while its outcome is unknown, this cart is
            // not sent again, by this screen or any other, nor after a restart.
            CartSaleSent sentSale;
            sentSale.typeCode = typeCode;
            sentSale.method = method;
            sentSale.paymentReference = paymentRef;
            sentSale.saleType = saleType;
            sentSale.amount = request.amount;
            sentSale.total = cartTotal;
            sentSale.cartLines = cartLines;
            sentSale.lines = requestLines;
            sentSale.sellerNames = signedInSellerNames();
            sentSale.cartId = cartId;
            if (customer)
                sentSale.customerId = customer->customerid;
            sentSale.customerName = _buildCustomerDisplayName(customer).value_or(customerNameTyped.trimmed());
            sentSale.amountGiven = amountGiven;
            if (changeCredit)
                sentSale.changeCredit = CartSaleSent::ChangeCredit{changeCredit->cardReference, changeCredit->amount};
            unsettledRecord(); // followed from now on, for a sale settled later
            WriteOrder order = CartSaleWrite::order(sentSale, cartLines, sent, sentPayment);
            // The merchant chose, for this cart, to serve a customer while an earlier sale of the
            // same products is being checked.
            order.alongside = m_sellAlongsideUnsettled;
            m_sellAlongsideUnsettled = false;
            const WriteResult result = co_await sendOwnWrite(std::move(order));
            if (!self)
                co_return;
            if (!result.isDone()) {
                // A sale being checked keeps its change to credit in the record: credited once it
                // is found. One known not recorded leaves it with the seller.
                if (!result.nothingMoved())
                    m_saleInProgress.setPendingChangeCredit(std::nullopt);
                const WriteResultMessage message =
                    writeResultMessage(result, QString::fromLatin1(CartSaleWrite::kind), QString());
                // A sale the device could not keep is told in the words of a sale not kept.
                tell(result.outcome == WriteResult::Outcome::notRecorded ? notStoredText(result.diskFull, isOnline())
                                                                          : message.text,
                     MessageKind::failure);
                setState([this] { m_paymentProgress.setSubmitting(false); });
                co_return;
            }
            answer = answerOfWrite(result.record);
            if (!answer) {
                // Recorded, but its answer does not read: the history shows it.
                tell(settledWriteMessage(QString::fromLatin1(CartSaleWrite::kind), WriteOutcome::done),
                     MessageKind::success);
                setState([this] { m_paymentProgress.setSubmitting(false); });
                co_return;
            }
        }
        setState([this, answer] {
            m_lastSale.recorded(answer);
        });

        if (!answer || !answer->isSuccess) {
            const QString message = answer && !answer->message.isEmpty() ? answer->message : genericError();
            tell(message, MessageKind::failure);
            setState([this] { m_paymentProgress.setSubmitting(false); });
            co_return;
        }
        if (!mounted())
            co_return;
        SoldSale sold;
        sold.answer = *answer;
        sold.typeCode = typeCode;
        sold.saleType = saleType;
        sold.request = request;
        sold.cartLines = cartLines;
        sold.cartId = cartId;
        sold.cart = soldCart;
        sold.cartTotal = cartTotal;
        sold.amountGiven = amountGiven;
        sold.customer = customer;
        sold.customerName = customerNameTyped.trimmed();
        sold.queued = queued;
        sold.doublePrint = doublePrint;
        sold.receiptFooter = receiptFooter;
        co_await finishRecordedSale(std::move(sold));
    } catch (const OfflinePersistFailed&) {
        // The seller has been told that the sale was not kept; nothing to add over it.
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Sale error: %1\n").arg(QString::fromUtf8(error.what()));
        // The record of unsettled writes found no room for the sale: it was not sent.
        if (self)
            tell(isDiskFull(error) ? notStoredText(true, isOnline()) : genericError(), MessageKind::failure);
    }
    if (self)
        setState([this] { m_paymentProgress.setSubmitting(false); });
}

QCoro::Task<> SellProductsScreenState::finishRecordedSale(SoldSale sale)
{
    QPointer<SellProductsScreenState> self(this);
    const TransactionResponseModel& answer = sale.answer;
    const bool push = sale.typeCode == QLatin1String("01");
    const bool multiPayment = sale.saleType == PosSaleType::multiPayment;
    // A total the backend recorded other than the one shown is no success to announce; a push
    // waits for its payment, a gift pays nothing. Its remainder is offered here, unless the
    // multi-payment sale goes on for it anyway or the cashier collects it.
    const bool toldRecorded = !push && sale.saleType != PosSaleType::gift && answer.saleHistoryDetail
                              && _tellRecordedTotal(sale.cartTotal, sale.request.amount, *answer.saleHistoryDetail,
                                                    answer.salesId, !multiPayment && !_isCashierModeSeller());
    if (!toldRecorded)
        tell(push ? paymentInitialized() : answer.message, MessageKind::success);
    // A queued sale's record is told by its upload's answer.
    if (sale.queued)
        followUploads();
    if (push) {
        const QString pendingId = answer.salesId;
        setState([this, pendingId] {
            m_lastSale.setPendingSaleId(pendingId);
            m_paymentProgress.setAwaitingPayment(true);
        });
    }
    const double remaining = answer.saleHistoryDetail ? answer.saleHistoryDetail->remainingAmount.toDouble() : 0.0;
    // A multi-payment sale goes on as the sale that was sent, whatever the screen shows meanwhile.
    if (multiPayment && remaining > 0)
        continueMultiPayment(remaining, answer.salesId);

    if (!sale.late) {
        co_await _creditPendingChange();
        if (!self)
            co_return;
    }

    // This sale's receipt, from what the sale was made of.
    std::optional<QString> customerName = _buildCustomerDisplayName(sale.customer);
    if (!customerName && !sale.customerName.isEmpty())
        customerName = sale.customerName;
    ReceiptSaleValues saleValues;
    saleValues.pendingSaleRequest = sale.request;
    saleValues.amountGiven = sale.amountGiven;
    saleValues.isGiftSale = sale.saleType == PosSaleType::gift;
    saleValues.saleTotal = sale.cartTotal;
    saleValues.saleTotalRounded = std::round(sale.cartTotal);
    saleValues.loyaltyPointsEarned = sale.late ? 0 : m_saleInProgress.loyaltyPointsAdded();
    saleValues.loyaltyPointsCredited = !sale.late && m_saleInProgress.changeCreditedToCard();
    saleValues.selectedCustomer = sale.customer;
    for (const SaleProduct& line : sale.cartLines) {
        if (const PackageDetails* package = m_saleInProgress.packageDetails(line.productId))
            saleValues.cartPackageDetails.insert(line.productId, *package);
        if (const ServicePackageDetails* service = m_saleInProgress.servicePackageDetails(line.productId))
            saleValues.cartServicePackageDetails.insert(line.productId, *service);
    }
    saleValues.receiptFooter = sale.receiptFooter;
    ReceiptPrintArgs printArgs;
    printArgs.answer = answer;
    printArgs.amountDue = remaining;
    printArgs.receiptCustomerName = _resolveReceiptCustomerName(sale.customer, answer, customerName);
    ReceiptTicketData receipt = buildReceiptTicketData(saleValues, printArgs, sale.receiptFooter);

    PosCartManager* manager = m_cartManager;
    QPointer<PosCartNotifier> soldCart = sale.cart;
    // Found late, the sale leaves the cart only while the active cart still holds exactly its
    // lines: another cart, or one changed since, is the next customer's.
    if (!soldCart && manager && manager->activeCart().id() == sale.cartId
        && sameSoldLines(manager->activeCart().products(), sale.cartLines))
        soldCart = &manager->activeCart();
    if (manager && soldCart) {
        // Only what this sale recorded leaves the cart: lines scanned or added while it was
        // being recorded belong to the next customer and stay.
        const QScopedValueRollback quietDisplay = m_customerDisplay.quietWhileSaleEmptiesCart();
        soldCart->removeSoldLines(sale.cartLines);
        std::vector<SaleProduct> addedMeanwhile = soldCart->products();
        // A saved cart sold (or saved aside with this sale's lines) leaves the saved carts.
        const QString soldCartId = soldCart->id();
        if (soldCartId != QLatin1String(kDefaultCartId)) {
            const bool wasActive = soldCart == &manager->activeCart();
            manager->deleteCart(soldCartId);
            if (wasActive) {
                manager->setDefaultAsActive();
                manager->activeCart().setProducts(std::move(addedMeanwhile));
            }
        }
    }

    if (!sale.late) {
        const std::optional<CustomerModel> customer = sale.customer;
        setState([this, customer] {
            // The customer sold to leaves, with their loyalty card and points; a customer picked
            // while the sale was recorded stays for the next sale, with their card.
            m_saleInProgress.resetAfterSale(customer);
            m_catalogueView.resetAfterSale();
        });

        m_customerDisplay.thankCustomer();
    }

    if (sale.queued && isOnline())
        unawaited(uploadQueuedSales());
    if (!push && !sale.queued) {
        const std::optional<SaleHistoryModel> detail = answer.saleHistoryDetail;
        const QString salesId = answer.salesId;
        unawaited([](std::optional<SaleHistoryModel> recorded, QString id) -> QCoro::Task<> {
            TodaySalesCache cache;
            co_await cache._cacheSyncedSaleForToday(std::move(recorded), std::move(id));
        }(detail, salesId));
    }
    if (!push)
        unawaited(printSaleReceipt(std::move(receipt), sale.doublePrint));
}

// ---- earlier sales whose outcome is unknown ---------------------------------------------------

UnsettledWrites& SellProductsScreenState::unsettledRecord()
{
    UnsettledWrites& record = m_saleParts.record ? *m_saleParts.record : UnsettledWrites::instance();
    if (!m_followsRecord) {
        m_followsRecord = true;
        // Every write of the record: the Sell button and the saved carts say what is being
        // checked; what the screen's own writes became is told by the screen itself.
        m_saleWrite = new WriteAction(m_owner, WriteAction::AfterDone::keepForm, &salePipeline(), this);
        m_saleWrite->followTargets([](const QString&) { return true; });
        m_saleWrite->tellResults(false);
        m_saleWrite->setTell([](const QString&, MessageKind) {});
        connect(m_saleWrite, &WriteAction::changed, this, [this] { setState(); });
        connect(m_saleWrite, &WriteAction::settled, this, &SellProductsScreenState::onSaleSettled);
        m_followUps = new WriteFollowUps(
            record,
            {{QString::fromLatin1(CartSaleWrite::kind), [this](const UnsettledWrites::FollowUp& followUp) { showFoundSale(followUp); }},
             {QString::fromLatin1(SalePaymentWrite::kind),
              [this](const UnsettledWrites::FollowUp& followUp) { showFoundPayment(followUp); }}},
            this);
    }
    return record;
}

WriteFollowUps& SellProductsScreenState::saleFollowUps()
{
    unsettledRecord();
    return *m_followUps;
}

WriteAction& SellProductsScreenState::saleWrite()
{
    unsettledRecord();
    return *m_saleWrite;
}

void SellProductsScreenState::markSavedCartOfUnsettledSale(const QString& savedCartId)
{
    PosCartNotifier* saved = m_cartManager ? m_cartManager->savedCart(savedCartId) : nullptr;
    if (!saved || saved->products().empty())
        return;
    try {
        const std::optional<UnsettledWrite> sale = unsettledRecord().on(cartSaleTarget(saved->products()));
        if (sale && sale->kind == QLatin1String(CartSaleWrite::kind))
            m_cartManager->markUnsettledSale(savedCartId, sale->id);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The record of unsettled writes cannot be read: %1").arg(QString::fromUtf8(error.what()));
    }
}

UnsettledWriteChecker& SellProductsScreenState::unsettledChecker() const
{
    return m_saleParts.checker ? *m_saleParts.checker : UnsettledWriteChecker::instance();
}

WritePipeline& SellProductsScreenState::salePipeline()
{
    if (!m_saleParts.record && !m_saleParts.checker)
        return WritePipeline::instance();
    if (!m_ownPipeline)
        m_ownPipeline = std::make_unique<WritePipeline>(unsettledRecord(), unsettledChecker(), m_clock);
    return *m_ownPipeline;
}

QCoro::Task<WriteResult> SellProductsScreenState::sendOwnWrite(WriteOrder order)
{
    QPointer<SellProductsScreenState> self(this);
    // While it is on its way, what the checker finds waits; found by its own look-ups, the write
    // is followed up by its sender, not a second time.
    const WriteFollowUps::Hold hold(saleFollowUps());
    WriteResult result = co_await saleWrite().send(std::move(order));
    if (self && result.foundByLookUp && result.write)
        saleFollowUps().taken(result.write->id);
    co_return result;
}

bool SellProductsScreenState::registerClosedForSale() const
{
    const CashRegisterSessionProvider* session = m_owner ? m_owners.cashRegisterSession.ifMade() : nullptr;
    if (!session)
        return false;
    const AutomaticCashRegisterProvider* automaticRegister = m_owners.automaticCashRegister.get();
    const bool automatic = automaticRegister && automaticRegister->isAutomaticCashRegister();
    return !automatic && !session->hasOpenSession();
}

bool SellProductsScreenState::refusedForClosedRegister()
{
    if (!registerClosedForSale())
        return false;
    tell(Texts::theRegisterWasClosedTheSale(),
         MessageKind::failure);
    setState([this] { m_paymentProgress.setSubmitting(false); });
    return true;
}

std::optional<UnsettledWrite> SellProductsScreenState::_unsettledSaleOfActiveCart()
{
    if (!m_cartManager || m_cartManager->activeCart().products().empty())
        return std::nullopt;
    try {
        return unsettledRecord().on(cartSaleTarget(m_cartManager->activeCart().products()));
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The record of unsettled writes cannot be read: %1").arg(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QCoro::Task<bool> SellProductsScreenState::_mayStartSale()
{
    QPointer<SellProductsScreenState> self(this);
    if (!m_cartManager)
        co_return true;
    UnsettledWrites& record = unsettledRecord();
    const QString target = cartSaleTarget(m_cartManager->activeCart().products());
    if (const std::optional<UnsettledWrite> same = record.on(target)) {
        // This cart's sale may have been recorded: looked up now, never sent again while unknown.
        WriteOutcome outcome = WriteOutcome::unknown;
        if (!same->inFlight) {
            tell(checkingSale(), MessageKind::standard);
            outcome = (co_await unsettledChecker().checkNow(same->id)).outcome;
            if (!self)
                co_return false;
        }
        if (outcome == WriteOutcome::done)
            co_return false; // found: shown as done (onSaleSettled), nothing to send
        if (outcome == WriteOutcome::unknown) {
            // The same products may be the next customer's: the merchant may serve them, knowingly;
            // "Non" is the default.
            const std::optional<UnsettledWrite> still = record.find(same->id);
            if (!still || still->inFlight) {
                tell(unsettledWriteNotice(still.value_or(*same), record), MessageKind::failure);
                co_return false;
            }
            const bool serve = co_await confirmSellingAgain(*still);
            if (!self)
                co_return false;
            if (!serve) {
                tell(unsettledWriteNotice(record.find(still->id).value_or(*still), record), MessageKind::failure);
                co_return false;
            }
            m_sellAlongsideUnsettled = true;
            m_confirmedOverSales.insert(still->id);
        }
        // Not recorded, and the settle time has passed: the cart may be sold.
    }
    std::vector<UnsettledWrite> others;
    for (const UnsettledWrite& write : record.all()) {
        if (write.kind == QLatin1String(CartSaleWrite::kind) && write.target != target && !m_confirmedOverSales.count(write.id))
            others.push_back(write);
    }
    if (others.empty())
        co_return true;
    const bool sellAnyway = co_await confirmSellingAgain(others.front());
    if (!self)
        co_return false;
    if (sellAnyway) {
        for (const UnsettledWrite& write : others)
            m_confirmedOverSales.insert(write.id);
    }
    co_return sellAnyway;
}

void SellProductsScreenState::onSaleSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&)
{
    if (write.kind == QLatin1String(SalePaymentWrite::kind) && outcome == WriteOutcome::notDone) {
        // A further payment of this screen's multi-payment sale not recorded after all: the rest
        // of the sale is payable from here again.
        const SalePaymentSent sent = SalePaymentSent::fromIdentity(write.identity);
        if (sent.followUp)
            offerRestOfSale(sent.saleId, sent.owedBefore);
        return;
    }
    if (write.kind != QLatin1String(CartSaleWrite::kind))
        return;
    m_confirmedOverSales.erase(write.id);
    if (outcome == WriteOutcome::done || !m_cartManager)
        return; // found: its follow-up finishes it (showFoundSale)
    // Not recorded: a cart saved with its lines is an ordinary saved cart again.
    for (const PosCartNotifier* saved : std::vector<PosCartNotifier*>(m_cartManager->savedCarts())) {
        if (saved->unsettledSale() == write.id)
            m_cartManager->markUnsettledSale(saved->id(), std::nullopt);
    }
}

void SellProductsScreenState::showFoundSale(const UnsettledWrites::FollowUp& followUp)
{
    if (!mounted())
        return;
    std::optional<CartSaleSent> sent;
    try {
        sent = CartSaleSent::fromIdentity(followUp.identity);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("A recorded sale cannot be shown: %1").arg(QString::fromUtf8(error.what()));
        return;
    }
    const std::optional<TransactionResponseModel> answer = answerOfWrite(followUp.record);
    if (!answer)
        return;
    SoldSale sold;
    sold.answer = *answer;
    sold.typeCode = sent->typeCode;
    sold.saleType = sent->saleType;
    sold.request.transactionTypeCode = sent->typeCode;
    sold.request.amount = sent->amount;
    sold.request.method = sent->method;
    if (!sent->paymentReference.isEmpty())
        sold.request.paymentReference = sent->paymentReference;
    sold.request.customerId = sent->customerId;
    sold.request.salesProducts = sent->cartLines;
    sold.request.isGift = sent->saleType == PosSaleType::gift;
    sold.cartLines = sent->cartLines;
    sold.cartId = sent->cartId;
    sold.cartTotal = sent->total;
    sold.amountGiven = sent->amountGiven;
    sold.customerName = sent->customerName;
    sold.doublePrint = doublePrintOn();
    sold.receiptFooter = m_receiptFooter;
    sold.late = true;
    if (PosCartManager* manager = m_cartManager) {
        // The saved carts that hold this sale (saved aside while it was checked, or the saved cart
        // it was sold from) leave the saved carts: loaded, they would sell it again. Loaded as the
        // active cart, the sale's lines leave it as they leave a cart sold.
        const auto holdsThisSale = [&](const PosCartNotifier& cart) {
            return cart.unsettledSale() == followUp.id || (cart.id() == sent->cartId && sameSoldLines(cart.products(), sent->cartLines));
        };
        if (manager->activeCartIsSaved() && holdsThisSale(manager->activeCart()))
            sold.cart = &manager->activeCart();
        for (const PosCartNotifier* saved : std::vector<PosCartNotifier*>(manager->savedCarts())) {
            if (saved != &manager->activeCart() && holdsThisSale(*saved))
                manager->deleteCart(saved->id());
        }
    }
    setState([this, answer] {
        m_lastSale.recorded(answer);
    });
    unawaited(finishRecordedSale(std::move(sold)));
}

QCoro::Task<bool> SellProductsScreenState::confirmSellingAgain(UnsettledWrite earlier)
{
    Navigator* navigator = m_owner ? Navigator::of(m_owner) : nullptr;
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(Texts::sellAgain(),
                                   unsettledWriteNotice(earlier, unsettledRecord()) + QStringLiteral("\n")
                                       + Texts::ifThisIsTheSameCustomer());
    box->setObjectName(QStringLiteral("sellAgainDialog"));
    QPushButton* no = box->addAction(Texts::no(), QStringLiteral("sellAgainNo"));
    QPushButton* yes = box->addAction(Texts::sellAgain2(),
                                      QStringLiteral("sellAgainYes"));
    // Enter and the focus keep the safe choice: selling again is chosen knowingly.
    box->setDefaultAction(no);
    co_return co_await askYesOrNo(navigator, box, no, yes);
}

// ---- background receipt -----------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::printSaleReceipt(ReceiptTicketData data, bool doublePrint)
{
    QPointer<SellProductsScreenState> self(this);
    bool printed = false;
    try {
        auto tellRecorded = [self](const QString& text) {
            if (self)
                self->tell(text, MessageKind::success);
        };
        if (_blockPrintForCashierModeSeller(tellRecorded, Texts::saleRecorded())) {
            emit saleReceiptFinished(false);
            co_return;
        }
        if (m_offerPrinterSetupIfNeeded) {
            co_await m_offerPrinterSetupIfNeeded();
            if (!self)
                co_return;
        }
        ReceiptPrintService& service = receiptService();
        auto onNotConfigured = [self, sheetReceipt = data] {
            if (!self)
                return;
            // The sheet says that no printer is set up (noPrinterText): no message after the sale.
            self->setState([s = self.data(), &sheetReceipt] {
                s->m_lastSale.setReceipt(sheetReceipt);
                s->printerSheet().show();
            });
        };
        printed = co_await service.printReceipt(m_owner, std::move(data), doublePrint, onNotConfigured);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Print error (background): " << error.what();
    }
    if (self)
        emit saleReceiptFinished(printed);
}

// ---- customer display and status --------------------------------------------------------------

std::optional<QString> SellProductsScreenState::_buildCustomerDisplayName(const std::optional<CustomerModel>& customer)
{
    if (!customer)
        return std::nullopt;
    const QString name = (customer->firstname.trimmed() + QLatin1Char(' ') + customer->name.trimmed()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString SellProductsScreenState::_saleStatusSignature(const std::optional<SaleHistoryModel>& sale)
{
    if (!sale)
        return QStringLiteral("null");
    const QString status = sale->beneficiaryTransactions.empty() ? QString()
                                                                 : sale->beneficiaryTransactions.back().transactionstatus;
    return status + QLatin1Char('|') + (sale->isFullyPaid ? QStringLiteral("true") : QStringLiteral("false"))
        + QLatin1Char('|') + sale->remainingAmount.toString();
}
