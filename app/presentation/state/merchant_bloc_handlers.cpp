// The handlers of the request state machine: each emits its kind's loading state, awaits one
// backend operation and emits the success or the error state. Handlers keep nothing between
// events and never store anything themselves: whatever is stored happens inside the operation.
#include "app/presentation/state/merchant_bloc.h"

#include "app/data/requests/account_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/requests/order_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/ticketing_requests.h"
#include "app/data/writes/cash_in_look_up.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_pipeline.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/data/writes/ticket_check_in_write.h"
#include "app/data/writes/payout_write.h"
#include "app/data/writes/sellable_switch_write.h"
#include "app/data/writes/ticket_sale_write.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/utils/globals.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/request_outcome.h"
#include "app/utils/log_channels.h"

using namespace RequestOutcome;

namespace {

// The enrolment counts as done when the backend says so, or when it refuses because this
// terminal exists already; the flag tells whether it existed.
MerchantStatePtr enrolmentOutcome(const ResultModel& reply)
{
    const bool exists = reply.message.contains(QLatin1String("exist"), Qt::CaseSensitive);
    if (reply.isSuccess || exists)
        return success<AddPhoneKind>(exists);
    return failure<AddPhoneKind>(std::optional<ResultModel>(reply));
}

// An action on an order goes through the write pipeline, on its order: none is sent while an
// action on that order is unknown, whichever screen asks (told as unconfirmed). An action whose
// answer was lost is looked up in the order lists: found moved, it was carried out; still where it
// was, it is "not yet" until the settle time has passed (the backend may still be working on it);
// unconfirmed until then, and followed in the background.
template <typename Kind>
QCoro::Task<MerchantStatePtr> recordedOrderAction(OrderAction action, QString orderId, WriteSender send)
{
    WriteOrder order = OrderActionWrite::order(action, orderId);
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    switch (result.outcome) {
    case WriteResult::Outcome::done:
        co_return success<Kind>();
    case WriteResult::Outcome::refused:
        co_return failure<Kind>(OrderActionFailure(OrderActionError::refused, result.reason));
    case WriteResult::Outcome::notSent:
    case WriteResult::Outcome::notRecorded:
        co_return failure<Kind>(OrderActionFailure(OrderActionError::notSent));
    case WriteResult::Outcome::notDone:
        co_return failure<Kind>(OrderActionFailure(
            OrderActionError::refused, settledWriteMessage(QString::fromLatin1(OrderActionWrite::kind), WriteOutcome::notDone)));
    case WriteResult::Outcome::unknown:
    case WriteResult::Outcome::held:
        break;
    }
    co_return failure<Kind>(OrderActionFailure(OrderActionError::unconfirmed));
}

// Reads a catalogue list again as long as a sale switch of its kind ended while it was read;
// stops early once a later list of the kind was asked for.
QCoro::Task<std::optional<std::vector<ProductModel>>> readCatalogue(
    QCoro::Task<std::optional<std::vector<ProductModel>>> (*read)(), std::shared_ptr<const quint64> switchesEnded,
    std::function<bool()> isLatest)
{
    for (;;) {
        const quint64 before = *switchesEnded;
        std::optional<std::vector<ProductModel>> list = co_await read();
        if (*switchesEnded == before || !isLatest())
            co_return list;
    }
}

} // namespace

// ---- sign-in, enrolment and account ----------------------------------------------------------

QCoro::Task<> MerchantBloc::createPhoneEvent(const AddPhoneEvent& event, Emitter emitter)
{
    emitter(loading<AddPhoneKind>());
    const ResultModel reply = co_await AccountRequests::addPhoneRequest(event.pointOfSale, event.serialNumber,
                                                                    event.deviceModelCode, event.email);
    emitter(enrolmentOutcome(reply));
}

QCoro::Task<> MerchantBloc::loginEvent(const LoginEvent& event, Emitter emitter)
{
    emitter(loading<LoginKind>());
    const ResultModel reply = co_await AccountRequests::loginRequest(event.login, event.password, event.serialNumber);
    if (reply.token) {
        // A record with a token is the signed-in session: a new scope (replies to requests of the
        // previous session are dropped from now on), its colour, and its stored copy.
        SignedInSession::instance().replace(reply);
        appColorCubit().applyBrandingColor(reply.beneficiaryBrandingColor);
        const QVariant stored = reply.toJson();
        co_await LocalStorage(StorageKeys::authData).setData(stored);
    }
    if (reply.isSuccess)
        emitter(success<LoginKind>(reply));
    else
        emitter(failure<LoginKind>(std::optional<ResultModel>(reply)));
}

QCoro::Task<> MerchantBloc::accountBalanceEvent(const AccountBalanceEvent&, Emitter emitter)
{
    emitter(loading<AccountBalanceKind>());
    // Through the balance's one owner, which the screens showing it follow.
    const std::optional<rec::Number> balance = co_await AccountBalanceHolder::instance().refresh();
    emitter(whenPresent<AccountBalanceKind>(balance));
}

QCoro::Task<> MerchantBloc::changePwdEvent(const ChangePasswordEvent& event, Emitter emitter)
{
    emitter(loading<ChangePasswordKind>());
    const std::optional<ResultModel> reply = co_await AccountRequests::changePasswordRequest(event.accountId, event.password);
    if (reply)
        emitter(success<ChangePasswordKind>(reply->isSuccess));
    else
        emitter(failure<ChangePasswordKind>());
}

QCoro::Task<> MerchantBloc::posByEmailEvent(const PosByEmailEvent& event, Emitter emitter)
{
    emitter(loading<PosByEmailKind>());
    const StorageLocationModel reply = co_await AccountRequests::getPOSByEmailRequest(event.email);
    if (reply.isSuccess)
        emitter(success<PosByEmailKind>(reply));
    else
        emitter(failure<PosByEmailKind>(std::optional<QString>(reply.message)));
}

QCoro::Task<> MerchantBloc::getDeployedCountriesEvent(const GetDeployedCountriesEvent&, Emitter emitter)
{
    emitter(loading<GetDomainKind>());
    const std::optional<rec::Json> deployed = co_await AccountRequests::getAllCountriesDeployedRequest();
    emitter(whenPresent<GetDeployedCountriesKind>(deployed));
}

// ---- orders ----------------------------------------------------------------------------------

QCoro::Task<> MerchantBloc::acceptOrderEvent(const AcceptOrderEvent& event, Emitter emitter)
{
    emitter(loading<AcceptOrderKind>());
    emitter(co_await recordedOrderAction<AcceptOrderKind>(OrderAction::accept, event.orderId, event.send));
}

QCoro::Task<> MerchantBloc::rejectOrderEvent(const RejectOrderEvent& event, Emitter emitter)
{
    emitter(loading<RejectOrderKind>());
    emitter(co_await recordedOrderAction<RejectOrderKind>(OrderAction::reject, event.orderId, event.send));
}

QCoro::Task<> MerchantBloc::readyOrderEvent(const SetReadyOrderEvent& event, Emitter emitter)
{
    emitter(loading<SetReadyOrderKind>());
    emitter(co_await recordedOrderAction<SetReadyOrderKind>(OrderAction::ready, event.orderId, event.send));
}

QCoro::Task<> MerchantBloc::deliveredOrderEvent(const SetDeliveredOrderEvent& event, Emitter emitter)
{
    emitter(loading<SetDeliveredOrderKind>());
    emitter(co_await recordedOrderAction<SetDeliveredOrderKind>(OrderAction::delivered, event.orderId, event.send));
}

// An order list asked for before another of its kind and answered after it (a poll overtaken by
// the reload after an accepted order) is dropped: it would bring back orders that have moved on.
QCoro::Task<> MerchantBloc::newOrdersEvent(const NewOrdersEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<NewOrdersKind>();
    emitter(loading<NewOrdersKind>());
    auto result = co_await OrderRequests::readNewOrders();
    if (isLatest())
        emitter(fromRead<NewOrdersKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::getReservedOrdersEvent(const ReservedOrdersEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<ReservedOrdersKind>();
    emitter(loading<ReservedOrdersKind>());
    auto result = co_await OrderRequests::readReservedOrders();
    if (isLatest())
        emitter(fromRead<ReservedOrdersKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::inProgressOrdersEvent(const InProgressOrdersEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<InProgressOrdersKind>();
    emitter(loading<InProgressOrdersKind>());
    auto result = co_await OrderRequests::readInProgressOrders();
    if (isLatest())
        emitter(fromRead<InProgressOrdersKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::readyOrdersEvent(const ReadyOrdersEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<ReadyOrdersKind>();
    emitter(loading<ReadyOrdersKind>());
    auto result = co_await OrderRequests::readReadyOrders();
    if (isLatest())
        emitter(fromRead<ReadyOrdersKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::treatedOrdersEvent(const TreatedOrdersEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<TreatedOrdersKind>();
    emitter(loading<TreatedOrdersKind>());
    auto result = co_await OrderRequests::readTreatedOrders();
    if (isLatest())
        emitter(fromRead<TreatedOrdersKind>(std::move(result)));
}

// A catalogue list likewise, and a list read while a sale switch of its kind ended is read again:
// the backend may have answered it before it switched, and it would undo the switch on screen.
QCoro::Task<> MerchantBloc::allProductsEvent(const AllProductsEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<AllProductsKind>();
    const std::shared_ptr<const quint64> switchesEnded = m_endsOfKind.counter<OnOffProductKind>();
    emitter(loading<AllProductsKind>());
    const auto result = co_await readCatalogue(&OrderRequests::allProductsRequest, switchesEnded, isLatest);
    if (isLatest())
        emitter(whenPresent<AllProductsKind>(result));
}

QCoro::Task<> MerchantBloc::allSupplementEvent(const AllSupplementEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<AllSupplementsKind>();
    const std::shared_ptr<const quint64> switchesEnded = m_endsOfKind.counter<OnOffSupplementKind>();
    emitter(loading<AllSupplementsKind>());
    const auto result = co_await readCatalogue(&OrderRequests::allSupplementRequest, switchesEnded, isLatest);
    if (isLatest())
        emitter(whenPresent<AllSupplementsKind>(result));
}

// ---- payouts ---------------------------------------------------------------------------------

// A payout goes through the write pipeline: none is sent while one is unknown. Done, the success
// holds the backend's message (the record's settle event tells what a look-up found); otherwise
// the failure says what the merchant reads, and whether it may have been filed (unanswered).
QCoro::Task<> MerchantBloc::requestsReversalEvent(const RequestReversalEvent& event, Emitter emitter)
{
    emitter(loading<RequestReversalKind>());
    const QString kind = QString::fromLatin1(PayoutWrite::kind);
    PayoutAttempt attempt;
    attempt.amount = event.amount;
    attempt.number = event.number;
    WriteOrder order = PayoutWrite::order(attempt);
    WriteSender send = event.send; // named: no temporary inside a co_await expression (g++ 12)
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    if (result.isDone()) {
        const rec::Json& held = result.record;
        emitter(success<RequestReversalKind>(held.is_object() ? QString::fromStdString(held.value("message", std::string())) : QString()));
        co_return;
    }
    ApiResponse reply;
    reply.message = writeResultText(result, kind, QString());
    reply.unanswered = result.outcome == WriteResult::Outcome::unknown;
    developerLog(QStringLiteral("Request Reversal Error: ") + reply.message);
    emitter(failure<RequestReversalKind>(reply));
}

QCoro::Task<> MerchantBloc::pendingReversalsEvent(const PendingReversalEvent&, Emitter emitter)
{
    emitter(loading<PendingReversalsKind>());
    auto result = co_await OrderRequests::readPendingReversals();
    emitter(fromRead<PendingReversalsKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::finishedReversalsEvent(const FinishedReversalsEvent&, Emitter emitter)
{
    emitter(loading<FinishedReversalsKind>());
    auto result = co_await OrderRequests::readFinishedReversals();
    emitter(fromRead<FinishedReversalsKind>(std::move(result)));
}

// ---- online point of sale and its switches ---------------------------------------------------

QCoro::Task<> MerchantBloc::getActivePOSEvent(const IsActivePosEvent&, Emitter emitter)
{
    emitter(loading<IsActivePosKind>());
    const auto result = co_await OrderRequests::getActivePOSRequest();
    emitter(whenPresent<IsActivePosKind>(result));
}

// A sale switch goes through the write pipeline, on its item: none is sent for the item while a
// switch of it is unknown (a second toggle would undo the first). Each end is counted, before its
// state: a list of its kind read meanwhile is read again. The error state says what the merchant
// reads (refused, with the backend's words, nothing sent, being checked, or held).
namespace {

QCoro::Task<WriteResult> sendSaleSwitch(SellableSwitchWrite::Item item, QString productId, WriteSender send)
{
    WriteOrder order = SellableSwitchWrite::order(item, productId);
    co_return co_await WritePipeline::sendThrough(std::move(send), std::move(order));
}

} // namespace

QCoro::Task<> MerchantBloc::setOnOffProductEvent(const OnOffProductEvent& event, Emitter emitter)
{
    const std::shared_ptr<quint64> ended = m_endsOfKind.counter<OnOffProductKind>();
    emitter(loading<OnOffProductKind>());
    const WriteResult result = co_await sendSaleSwitch(SellableSwitchWrite::Item::product, event.productId, event.send);
    ++*ended;
    // The point of sale's catalogue follows the switch, answered or not.
    PosCatalogue::instance().saleSwitchEnded(event.productId, result.isDone());
    if (result.isDone()) {
        emitter(success<OnOffProductKind>());
        co_return;
    }
    emitter(failure<OnOffProductKind>(writeResultText(result, SellableSwitchWrite::kindName(SellableSwitchWrite::Item::product), QString())));
}

QCoro::Task<> MerchantBloc::setOnOffSupplementEvent(const OnOffSupplementEvent& event, Emitter emitter)
{
    const std::shared_ptr<quint64> ended = m_endsOfKind.counter<OnOffSupplementKind>();
    emitter(loading<OnOffSupplementKind>());
    const WriteResult result = co_await sendSaleSwitch(SellableSwitchWrite::Item::supplement, event.productId, event.send);
    ++*ended;
    if (result.isDone()) {
        emitter(success<OnOffSupplementKind>());
        co_return;
    }
    emitter(failure<OnOffSupplementKind>(writeResultText(result, SellableSwitchWrite::kindName(SellableSwitchWrite::Item::supplement), QString())));
}

// ---- ticketing -------------------------------------------------------------------------------

// A ticket's check-in goes through the write pipeline, on its ticket: none is sent for a ticket
// while a check-in of it is unknown, so the holder is never counted in twice. The error state says
// what the merchant reads (its record's message) and whether anything may be sent again
// (notDone: refused, with the backend's words, or nothing sent) or not (unknown: being checked).
QCoro::Task<> MerchantBloc::verifyEventTicketEvent(const VerifyTicketEvent& event, Emitter emitter)
{
    emitter(loading<VerifyTicketKind>());
    const VerifyEventTicketModel ticket = event.ticket;
    const QString kind = QString::fromLatin1(TicketCheckInWrite::kind);
    WriteOrder order = TicketCheckInWrite::order(ticket);
    WriteSender send = event.send; // named: no temporary inside a co_await expression (g++ 12)
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    if (result.isDone() && !result.foundByLookUp) {
        try {
            emitter(success<VerifyTicketKind>(ScanTicketResponseModel::fromMap(result.record)));
            co_return;
        } catch (const std::exception&) {
            // Read once already by the pipeline: told below as checked in.
        }
    }
    ScanTicketResponseModel told;
    told.success = result.isDone();
    told.message = writeResultText(result, kind, settledWriteMessage(kind, WriteOutcome::done));
    if (result.isDone()) {
        emitter(success<VerifyTicketKind>(told));
        co_return;
    }
    const WriteOutcome outcome = result.nothingMoved() ? WriteOutcome::notDone : WriteOutcome::unknown;
    emitter(failure<VerifyTicketKind>(WriteLookUp<ScanTicketResponseModel>{outcome, told}));
}

// A ticket sale goes through the write pipeline, on its event: none is sent for the event while a
// sale of it is unknown. The error state says what the seller reads (its record's message) and
// whether anything moved: notDone (refused, with the backend's words, or nothing sent), unknown
// (being checked, or held by an earlier sale), or done (found, but more than one recorded sale may
// be it: the seller checks the history).
QCoro::Task<> MerchantBloc::sellTicketEvent(const SellTicketEvent& event, Emitter emitter)
{
    emitter(loading<SellTicketKind>());
    const QString kind = QString::fromLatin1(TicketSaleWrite::kind);
    WriteOrder order = TicketSaleWrite::order(event.attempt, event.order, event.totalAmount, event.payment);
    WriteSender send = event.send; // named: no temporary inside a co_await expression (g++ 12)
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    const QString doneText = settledWriteMessage(kind, WriteOutcome::done);
    if (result.isDone() && !result.foundByLookUp) {
        try {
            emitter(success<SellTicketKind>(SellResponseModel::fromMap(result.record)));
            co_return;
        } catch (const std::exception&) {
            // Read once already by the pipeline.
        }
    }
    if (result.isDone()) {
        if (const std::optional<SellResponseModel> found = TicketSaleWrite::answerOfFound(result.record)) {
            emitter(success<SellTicketKind>(*found));
            co_return;
        }
    }
    SellResponseModel told;
    told.message = result.isDone() ? TicketSaleWrite::ambiguousMessage() : writeResultText(result, kind, doneText);
    const WriteOutcome outcome = result.isDone()         ? WriteOutcome::done
                               : result.nothingMoved()   ? WriteOutcome::notDone
                                                         : WriteOutcome::unknown;
    emitter(failure<SellTicketKind>(WriteLookUp<SellResponseModel>{outcome, told}));
}

QCoro::Task<> MerchantBloc::getEventsEvent(const GetEventsEvent&, Emitter emitter)
{
    emitter(loading<GetEventsKind>());
    auto result = co_await TicketingRequests::readEvents();
    emitter(fromRead<GetEventsKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::getEventsTicketsEvent(const GetEventTicketsEvent& event, Emitter emitter)
{
    // The ticket panel shows the event last opened: the types of one opened before are dropped.
    const std::function<bool()> isLatest = m_latestOfKind.take<GetEventTicketsKind>();
    emitter(loading<GetEventTicketsKind>());
    const auto tickets = co_await TicketingRequests::getEventTickets(event.eventId);
    if (isLatest())
        emitter(whenPresent<GetEventTicketsKind>(tickets));
}

// A ticket list asked for before another of its kind and answered after it is dropped: it would
// show a stale list, or an error over the newer one.
QCoro::Task<> MerchantBloc::getTicketSalesEvent(const GetTicketsSalesEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<GetTicketsSalesKind>();
    emitter(loading<GetTicketsSalesKind>());
    auto result = co_await TicketingRequests::readTicketSales();
    if (isLatest())
        emitter(fromRead<GetTicketsSalesKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::getTicketSalesDetailsEvent(const GetTicketsSaleDetailsEvent& event, Emitter emitter)
{
    // The details screen shows the sale last opened: the tickets of one opened before are dropped.
    const std::function<bool()> isLatest = m_latestOfKind.take<GetTicketsSaleDetailsKind>();
    emitter(loading<GetTicketsSaleDetailsKind>());
    const auto details = co_await TicketingRequests::getTicketSaleDetails(event.saleId);
    if (isLatest())
        emitter(whenPresent<GetTicketsSaleDetailsKind>(details));
}

QCoro::Task<> MerchantBloc::getScannedTicketsEvent(const GetScannedTicketsEvent&, Emitter emitter)
{
    const std::function<bool()> isLatest = m_latestOfKind.take<GetScannedTicketsKind>();
    emitter(loading<GetScannedTicketsKind>());
    auto result = co_await TicketingRequests::readScannedTickets();
    if (isLatest())
        emitter(fromRead<GetScannedTicketsKind>(std::move(result)));
}

QCoro::Task<> MerchantBloc::getStatisticsTicketsByEventEvent(const GetStatisticsTicketsByEventEvent& event, Emitter emitter)
{
    // The states do not say which event they are about, and the one details screen shows the
    // latest event asked for: the slower reply about an event asked for before is dropped.
    const std::function<bool()> isLatest = m_latestOfKind.take<GetStatisticsTicketsByEventKind>();
    emitter(loading<GetStatisticsTicketsByEventKind>());
    const auto statistics = co_await TicketingRequests::getStatisticsTicketsByEvent(event.eventId);
    if (isLatest())
        emitter(whenPresent<GetStatisticsTicketsByEventKind>(statistics));
}

// ---- catalogue and customers -----------------------------------------------------------------

QCoro::Task<> MerchantBloc::getCustomersEvent(const GetCustomersEvent&, Emitter emitter)
{
    emitter(loading<GetCustomersKind>());
    auto result = co_await CustomerRequests::readCustomers();
    emitter(fromRead<GetCustomersKind>(std::move(result)));
}

// ---- cashier desk ----------------------------------------------------------------------------

// The desk's list is always the pending sales, 100 at most: the request carries that query itself.
QCoro::Task<> MerchantBloc::getSalesForCashierEvent(const GetSalesForCashierEvent&, Emitter emitter)
{
    emitter(loading<GetSalesForCashierKind>());
    try {
        auto result = co_await SaleRequests::readSalesForCashier();
        emitter(fromRead<GetSalesForCashierKind>(std::move(result)));
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("getSalesForCashierEvent error: ") + QString::fromUtf8(error.what()));
        emitter(failure<GetSalesForCashierKind>(ReadFailure::refused));
    }
}

// The cash-in goes through the record of unsettled writes (target "sale:<id>", shared by every
// payment towards the sale): entered before it is sent, settled by its answer, left unknown when
// no answer tells. The error state carries the backend's message for a refusal, the record's notice
// when an earlier payment towards the sale is still being checked, and nothing when no answer came
// (the record then still holds the cash-in, unknown) or when the backend refused without a message.
QCoro::Task<> MerchantBloc::cashInSaleEvent(const CashInSaleEvent& event, Emitter emitter)
{
    emitter(loading<CashInSaleKind>());
    // The cash-in goes through the write pipeline, on its sale: none is sent while another payment
    // towards it is unknown. Done (by its answer, or found by a look-up) is a success as after an
    // answer; otherwise the failure holds what the cashier reads (refused: the backend's words).
    const QString kind = QString::fromLatin1(CashInWrite::kind);
    CashInWrite::Payment payment;
    payment.amount = event.amount;
    payment.method = event.method;
    payment.transactionTypeCode = event.transactionTypeCode;
    payment.paymentReference = event.paymentReference;
    payment.isGift = event.isGift;
    payment.loyaltyCardReference = event.loyaltyCardReference;
    WriteOrder order = CashInWrite::order(event.saleId, payment, event.saleBefore);
    WriteSender send = event.send; // named: no temporary inside a co_await expression (g++ 12)
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    if (result.isDone()) {
        emitter(success<CashInSaleKind>(CashInWrite::resultOf(event.saleId, result.record, result.foundByLookUp)));
        co_return;
    }
    emitter(failure<CashInSaleKind>(std::optional<QString>(writeResultText(result, kind, QString()))));
}
