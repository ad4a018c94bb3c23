// The handlers of the request state machine: each emits its kind's loading state, awaits one
// backend operation and emits the success or the error state. Handlers keep nothing between
// events and never store anything themselves: whatever is stored happens inside the operation.
#include "app/presentation/state/merchant_bloc.h"

#include "app/data/requests/api_requests.h"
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

// A handler whose backend operation this build does not have: the request fails at once.
template <typename Kind>
void operationMissing(const MerchantBloc::Emitter& emitter, const char* operation)
{
    emitter(loading<Kind>());
    developerLog(QStringLiteral("MerchantBloc: %1 is not available in this build").arg(QLatin1String(operation)));
    emitter(failure<Kind>());
}

} // namespace

// ---- sign-in, enrolment and account ----------------------------------------------------------

QCoro::Task<> MerchantBloc::createPhoneEvent(const AddPhoneEvent& event, Emitter emitter)
{
    emitter(loading<AddPhoneKind>());
    const ResultModel reply = co_await ApiRequests::addPhoneRequest(event.pointOfSale, event.serialNumber,
                                                                    event.deviceModelCode, event.email);
    emitter(enrolmentOutcome(reply));
}

QCoro::Task<> MerchantBloc::loginEvent(const LoginEvent& event, Emitter emitter)
{
    emitter(loading<LoginKind>());
    const ResultModel reply = co_await ApiRequests::loginRequest(event.login, event.password, event.serialNumber);
    if (reply.isSuccess)
        emitter(success<LoginKind>(reply));
    else
        emitter(failure<LoginKind>(std::optional<ResultModel>(reply)));
}

QCoro::Task<> MerchantBloc::accountBalanceEvent(const AccountBalanceEvent&, Emitter emitter)
{
    emitter(loading<AccountBalanceKind>());
    const std::optional<rec::Number> balance = co_await ApiRequests::accountBalanceRequest();
    emitter(whenPresent<AccountBalanceKind>(balance));
}

QCoro::Task<> MerchantBloc::changePwdEvent(const ChangePasswordEvent& event, Emitter emitter)
{
    emitter(loading<ChangePasswordKind>());
    const std::optional<ResultModel> reply = co_await ApiRequests::changePasswordRequest(event.accountId, event.password);
    if (reply)
        emitter(success<ChangePasswordKind>(reply->isSuccess));
    else
        emitter(failure<ChangePasswordKind>());
}

QCoro::Task<> MerchantBloc::posByEmailEvent(const PosByEmailEvent& event, Emitter emitter)
{
    emitter(loading<PosByEmailKind>());
    const StorageLocationModel reply = co_await ApiRequests::getPOSByEmailRequest(event.email);
    if (reply.isSuccess)
        emitter(success<PosByEmailKind>(reply));
    else
        emitter(failure<PosByEmailKind>(std::optional<QString>(reply.message)));
}

QCoro::Task<> MerchantBloc::getDomainEvent(const GetDomainEvent&, Emitter emitter)
{
    emitter(loading<GetDomainKind>());
    const std::optional<bool> verified = co_await ApiRequests::getDomainRequest();
    emitter(whenPresent<GetDomainKind>(verified));
}

QCoro::Task<> MerchantBloc::getDeployedCountriesEvent(const GetDeployedCountriesEvent&, Emitter emitter)
{
    emitter(loading<GetDomainKind>());
    const std::optional<rec::Json> deployed = co_await ApiRequests::getAllCountriesDeployedRequest();
    emitter(whenPresent<GetDeployedCountriesKind>(deployed));
}

// ---- orders ----------------------------------------------------------------------------------

QCoro::Task<> MerchantBloc::acceptOrderEvent(const AcceptOrderEvent&, Emitter emitter)
{
    operationMissing<AcceptOrderKind>(emitter, "acceptOrderRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::rejectOrderEvent(const RejectOrderEvent&, Emitter emitter)
{
    operationMissing<RejectOrderKind>(emitter, "rejectOrderRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::readyOrderEvent(const SetReadyOrderEvent&, Emitter emitter)
{
    operationMissing<SetReadyOrderKind>(emitter, "readyOrderRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::deliveredOrderEvent(const SetDeliveredOrderEvent&, Emitter emitter)
{
    operationMissing<SetDeliveredOrderKind>(emitter, "deliveredOrderRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::newOrdersEvent(const NewOrdersEvent&, Emitter emitter)
{
    operationMissing<NewOrdersKind>(emitter, "newOrdersRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::getReservedOrdersEvent(const ReservedOrdersEvent&, Emitter emitter)
{
    operationMissing<ReservedOrdersKind>(emitter, "getReservedOrders");
    co_return;
}

QCoro::Task<> MerchantBloc::inProgessOrdersEvent(const InProgressOrdersEvent&, Emitter emitter)
{
    operationMissing<InProgressOrdersKind>(emitter, "inProgessOrdersRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::readyOrdersEvent(const ReadyOrdersEvent&, Emitter emitter)
{
    operationMissing<ReadyOrdersKind>(emitter, "readyOrdersRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::treatedOrdersEvent(const TreatedOrdersEvent&, Emitter emitter)
{
    operationMissing<TreatedOrdersKind>(emitter, "treatedOrdersRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::allProductsEvent(const AllProductsEvent&, Emitter emitter)
{
    operationMissing<AllProductsKind>(emitter, "allProductsRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::allSupplementEvent(const AllSupplementEvent&, Emitter emitter)
{
    operationMissing<AllSupplementsKind>(emitter, "allSupplementRequest");
    co_return;
}

// ---- payouts ---------------------------------------------------------------------------------

QCoro::Task<> MerchantBloc::requestsReversalEvent(const RequestReversalEvent&, Emitter emitter)
{
    emitter(loading<RequestReversalKind>());
    developerLog(QStringLiteral("MerchantBloc: requestsReversalRequest is not available in this build"));
    emitter(failure<RequestReversalKind>(QString()));
    co_return;
}

QCoro::Task<> MerchantBloc::pendingReversalsEvent(const PendingReversalEvent&, Emitter emitter)
{
    operationMissing<PendingReversalsKind>(emitter, "pendingReversalsRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::finishedReversalsEvent(const FinishedReversalsEvent&, Emitter emitter)
{
    operationMissing<FinishedReversalsKind>(emitter, "finishedReversalsRequest");
    co_return;
}

// ---- online point of sale and its switches ---------------------------------------------------

QCoro::Task<> MerchantBloc::getActivePOSEvent(const IsActivePosEvent&, Emitter emitter)
{
    operationMissing<IsActivePosKind>(emitter, "getActivePOSRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::setOnOffPOSEvent(const OnOffPosEvent&, Emitter emitter)
{
    operationMissing<OnOffPosKind>(emitter, "setOnOffPOSRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::setOnOffProductEvent(const OnOffProductEvent&, Emitter emitter)
{
    operationMissing<OnOffProductKind>(emitter, "setOnOffProductRequest");
    co_return;
}

QCoro::Task<> MerchantBloc::setOnOffSupplementEvent(const OnOffSupplementEvent&, Emitter emitter)
{
    operationMissing<OnOffSupplementKind>(emitter, "setOnOffSupplementRequest");
    co_return;
}

// ---- ticketing -------------------------------------------------------------------------------

QCoro::Task<> MerchantBloc::verifyEventTicketEvent(const VerifyTicketEvent&, Emitter emitter)
{
    operationMissing<VerifyTicketKind>(emitter, "verifyTicket");
    co_return;
}

QCoro::Task<> MerchantBloc::sellTicketEvent(const SellTicketEvent&, Emitter emitter)
{
    operationMissing<SellTicketKind>(emitter, "sellTicket");
    co_return;
}

QCoro::Task<> MerchantBloc::getEventsEvent(const GetEventsEvent&, Emitter emitter)
{
    operationMissing<GetEventsKind>(emitter, "getEvents");
    co_return;
}

QCoro::Task<> MerchantBloc::getEventsTicketsEvent(const GetEventTicketsEvent&, Emitter emitter)
{
    operationMissing<GetEventTicketsKind>(emitter, "getEventTickets");
    co_return;
}

QCoro::Task<> MerchantBloc::getTicketSalesEvent(const GetTicketsSalesEvent&, Emitter emitter)
{
    operationMissing<GetTicketsSalesKind>(emitter, "getTicketSales");
    co_return;
}

QCoro::Task<> MerchantBloc::getTicketSalesDetailsEvent(const GetTicketsSaleDetailsEvent&, Emitter emitter)
{
    operationMissing<GetTicketsSaleDetailsKind>(emitter, "getTicketSaleDetails");
    co_return;
}

QCoro::Task<> MerchantBloc::getScannedTicketsEvent(const GetScannedTicketsEvent&, Emitter emitter)
{
    operationMissing<GetScannedTicketsKind>(emitter, "getScannedTickets");
    co_return;
}

QCoro::Task<> MerchantBloc::getStatisticsEventsEvent(const GetStatisticsEventsEvent&, Emitter emitter)
{
    operationMissing<GetStatisticsEventsKind>(emitter, "getStatisticsEvents");
    co_return;
}

QCoro::Task<> MerchantBloc::getStatisticsTicketsByEventEvent(const GetStatisticsTicketsByEventEvent&, Emitter emitter)
{
    operationMissing<GetStatisticsTicketsByEventKind>(emitter, "getStatisticsTicketsByEvent");
    co_return;
}

// ---- catalogue and customers -----------------------------------------------------------------

QCoro::Task<> MerchantBloc::getCustomersEvent(const GetCustomersEvent&, Emitter emitter)
{
    operationMissing<GetCustomersKind>(emitter, "getCustomers");
    co_return;
}

QCoro::Task<> MerchantBloc::updateCustomerEvent(const UpdateCustomerEvent&, Emitter emitter)
{
    operationMissing<UpdateCustomerKind>(emitter, "updateBeneficiaryCustomer");
    co_return;
}

QCoro::Task<> MerchantBloc::updateProductEvent(const UpdateProductEvent&, Emitter emitter)
{
    operationMissing<UpdateProductKind>(emitter, "updateProduct");
    co_return;
}

QCoro::Task<> MerchantBloc::updateCategoryEvent(const UpdateCategoryEvent&, Emitter emitter)
{
    operationMissing<UpdateCategoryKind>(emitter, "updateCategory");
    co_return;
}

// ---- cashier desk ----------------------------------------------------------------------------

QCoro::Task<> MerchantBloc::getSalesForCashierEvent(const GetSalesForCashierEvent&, Emitter emitter)
{
    operationMissing<GetSalesForCashierKind>(emitter, "getSalesForCashier");
    co_return;
}

QCoro::Task<> MerchantBloc::cashInSaleEvent(const CashInSaleEvent&, Emitter emitter)
{
    operationMissing<CashInSaleKind>(emitter, "cashInSale");
    co_return;
}
