#pragma once

// The states of the request state machine (MerchantBloc).
//
// Every request kind has a loading, a success and an error state. They are not written out one
// by one: a kind is a small descriptor (what its success and error states carry, and which base
// each state derives from), RequestState<Kind, Phase> makes the class of each phase, and
// MERCHANT_REQUEST_KIND gives the kind and its three classes their names:
//
//   MERCHANT_REQUEST_KIND(Login, ResultModel, std::optional<ResultModel>)
//   // LoginKind; LoginLoadingState; LoginSuccessState and LoginErrorState, whose `data` holds
//   // the success and the error payload
//
// States are immutable, shared (MerchantStatePtr) and never compared by value: two states are
// the same only when they are the same object, so every emitted state counts as new. A screen
// tells states apart by their exact class:
//
//   if (const auto* success = stateAs<LoginSuccessState>(state)) use(success->data);

#include "app/data/models/auth/result_model.h"
#include "app/data/models/auth/storage_location_model.h"
#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/api_response.h"
#include "app/data/models/pos/reversal_model.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/models/ticketing/event_model.h"
#include "app/data/models/ticketing/scan_ticket_response_model.h"
#include "app/data/models/ticketing/sell_response_model.h"
#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/data/models/ticketing/ticket_model.h"
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/data/models/ticketing/ticket_order_detail_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MerchantState {
public:
    virtual ~MerchantState() = default;
    MerchantState(const MerchantState&) = delete;
    MerchantState& operator=(const MerchantState&) = delete;

    // The class name ("LoginSuccessState"), for log lines and test reports.
    virtual QString name() const = 0;

protected:
    MerchantState() = default;
};

// Base of most success and error states.
class MerchantRequestState : public MerchantState {};

// The state the machine starts in.
class UserInitialState final : public MerchantState {
public:
    QString name() const override { return QStringLiteral("UserInitialState"); }
};

using MerchantStatePtr = std::shared_ptr<const MerchantState>;

// The state as the exact class T, or nullptr when it is another class.
template <typename T>
const T* stateAs(const MerchantStatePtr& state)
{
    return dynamic_cast<const T*>(state.get());
}

enum class RequestPhase { loading, success, error };

// The bases of a kind's states.
struct RequestBases { // the usual ones
    using Loading = MerchantState;
    using Result = MerchantRequestState;
};
struct PlainBases { // success and error directly on MerchantState
    using Loading = MerchantState;
    using Result = MerchantState;
};
struct RequestLoadingBases { // the loading state too on MerchantRequestState
    using Loading = MerchantRequestState;
    using Result = MerchantRequestState;
};

// A kind: what its success and error states carry (void: nothing) and their bases.
template <typename Success = void, typename Error = void, typename Bases = RequestBases>
struct RequestKind {
    using LoadingBase = typename Bases::Loading;
    using SuccessBase = typename Bases::Result;
    using ErrorBase = typename Bases::Result;
    using SuccessData = Success;
    using ErrorData = Error;
};

namespace merchant_state_detail {

template <typename Base, typename Data>
class Carrying : public Base {
public:
    explicit Carrying(Data value) : data(std::move(value)) {}
    const Data data;
};

template <typename Base>
class Carrying<Base, void> : public Base {};

template <typename Kind, RequestPhase Phase>
struct Shape;

template <typename Kind>
struct Shape<Kind, RequestPhase::loading> {
    using Base = typename Kind::LoadingBase;
    using Data = void;
    static constexpr const char* suffix = "LoadingState";
};

template <typename Kind>
struct Shape<Kind, RequestPhase::success> {
    using Base = typename Kind::SuccessBase;
    using Data = typename Kind::SuccessData;
    static constexpr const char* suffix = "SuccessState";
};

template <typename Kind>
struct Shape<Kind, RequestPhase::error> {
    using Base = typename Kind::ErrorBase;
    using Data = typename Kind::ErrorData;
    static constexpr const char* suffix = "ErrorState";
};

} // namespace merchant_state_detail

// The state of one phase of one request kind; `data` holds the payload when the phase has one.
template <typename Kind, RequestPhase Phase>
class RequestState final
    : public merchant_state_detail::Carrying<typename merchant_state_detail::Shape<Kind, Phase>::Base,
                                             typename merchant_state_detail::Shape<Kind, Phase>::Data> {
    using Shape = merchant_state_detail::Shape<Kind, Phase>;

public:
    using KindType = Kind;
    using Data = typename Shape::Data;
    static constexpr RequestPhase phase = Phase;

    using merchant_state_detail::Carrying<typename Shape::Base, Data>::Carrying;

    QString name() const override { return QLatin1String(Kind::stem) + QLatin1String(Shape::suffix); }
};

#define MERCHANT_REQUEST_RESULT_STATES(Stem)                                       \
    using Stem##SuccessState = RequestState<Stem##Kind, RequestPhase::success>;    \
    using Stem##ErrorState = RequestState<Stem##Kind, RequestPhase::error>;

// The kind Stem##Kind (its arguments are those of RequestKind) and its three states.
#define MERCHANT_REQUEST_KIND(Stem, ...)                                           \
    struct Stem##Kind : RequestKind<__VA_ARGS__> {                                 \
        static constexpr const char* stem = #Stem;                                 \
    };                                                                             \
    using Stem##LoadingState = RequestState<Stem##Kind, RequestPhase::loading>;    \
    MERCHANT_REQUEST_RESULT_STATES(Stem)

// ---- sign-in, enrolment and account ----------------------------------------------------------

// Success: whether this terminal was already enrolled.
MERCHANT_REQUEST_KIND(AddPhone, bool, std::optional<ResultModel>)
MERCHANT_REQUEST_KIND(Login, ResultModel, std::optional<ResultModel>)
MERCHANT_REQUEST_KIND(AccountBalance)
// Success: whether the backend accepted the change.
MERCHANT_REQUEST_KIND(ChangePassword, bool, void, RequestLoadingBases)
// Error: the backend's message.
MERCHANT_REQUEST_KIND(PosByEmail, StorageLocationModel, std::optional<QString>)
MERCHANT_REQUEST_KIND(GetDomain)

// Has no loading state of its own: its handler emits GetDomainLoadingState.
struct GetDeployedCountriesKind : RequestKind<> {
    static constexpr const char* stem = "GetDeployedCountries";
};
MERCHANT_REQUEST_RESULT_STATES(GetDeployedCountries)

// ---- orders and the online catalogue ---------------------------------------------------------

// Why an action on an order failed: the backend refused it (with its words, when it gave some),
// nothing reached it, or no answer came and the order lists could not tell whether it was
// carried out.
enum class OrderActionError { refused, unconfirmed, notSent };
struct OrderActionFailure {
    OrderActionFailure(OrderActionError error = OrderActionError::refused, QString reason = {})
        : error(error), reason(std::move(reason))
    {
    }
    OrderActionError error;
    QString reason;
    bool operator==(OrderActionError other) const { return error == other; }
    bool operator==(const OrderActionFailure& other) const = default;
};
MERCHANT_REQUEST_KIND(AcceptOrder, void, OrderActionFailure)
MERCHANT_REQUEST_KIND(RejectOrder, void, OrderActionFailure)
MERCHANT_REQUEST_KIND(SetReadyOrder, void, OrderActionFailure)
MERCHANT_REQUEST_KIND(SetDeliveredOrder, void, OrderActionFailure)
// The lists: the error state carries why no list came (no reply, or a reply that is no list).
MERCHANT_REQUEST_KIND(NewOrders, std::vector<OrderModel>, ReadFailure)
MERCHANT_REQUEST_KIND(ReservedOrders, std::vector<OrderModel>, ReadFailure)
MERCHANT_REQUEST_KIND(InProgressOrders, std::vector<OrderModel>, ReadFailure)
MERCHANT_REQUEST_KIND(ReadyOrders, std::vector<OrderModel>, ReadFailure)
MERCHANT_REQUEST_KIND(TreatedOrders, std::vector<OrderModel>, ReadFailure)
MERCHANT_REQUEST_KIND(AllProducts, std::vector<ProductModel>)
MERCHANT_REQUEST_KIND(AllSupplements, std::vector<ProductModel>)

// ---- payouts ---------------------------------------------------------------------------------

// Success: the reply's message. Error: the reply (its message, and whether no answer that tells came).
MERCHANT_REQUEST_KIND(RequestReversal, QString, ApiResponse)
MERCHANT_REQUEST_KIND(PendingReversals, std::vector<ReversalModel>, ReadFailure)
MERCHANT_REQUEST_KIND(FinishedReversals, std::vector<ReversalModel>, ReadFailure)

// ---- online point of sale and its switches ---------------------------------------------------

// Success: true when the online point of sale is active, false when it is paused.
MERCHANT_REQUEST_KIND(IsActivePos, bool)
// Error: what the merchant reads of the switch's outcome.
MERCHANT_REQUEST_KIND(OnOffProduct, void, QString)
MERCHANT_REQUEST_KIND(OnOffSupplement, void, QString)

// ---- ticketing -------------------------------------------------------------------------------

// Error: what became of the request: the backend's answer when it refused with one (found), a
// refusal without one or a request that never left (absent), or no answer that tells (unknown:
// the backend may have counted the check-in or recorded the sale).
MERCHANT_REQUEST_KIND(VerifyTicket, ScanTicketResponseModel, WriteLookUp<ScanTicketResponseModel>)
MERCHANT_REQUEST_KIND(SellTicket, SellResponseModel, WriteLookUp<SellResponseModel>)
MERCHANT_REQUEST_KIND(GetEvents, std::vector<EventModel>, ReadFailure)
MERCHANT_REQUEST_KIND(GetEventTickets, std::vector<TicketModel>)
MERCHANT_REQUEST_KIND(GetTicketsSales, std::vector<TicketOrderHistoryModel>, ReadFailure)
MERCHANT_REQUEST_KIND(GetTicketsSaleDetails, TicketOrderDetailModel)
MERCHANT_REQUEST_KIND(GetScannedTickets, std::vector<TicketOrderDetailItemModel>, ReadFailure)
MERCHANT_REQUEST_KIND(GetStatisticsTicketsByEvent, std::vector<StatisticsTicketModel>, void, PlainBases)

// ---- catalogue and customers -----------------------------------------------------------------

MERCHANT_REQUEST_KIND(GetCustomers, std::vector<CustomerModel>, ReadFailure, PlainBases)

// ---- cashier desk ----------------------------------------------------------------------------

// Success: the sales waiting for cash-in.
MERCHANT_REQUEST_KIND(GetSalesForCashier, std::vector<CashierSaleItem>, ReadFailure, RequestLoadingBases)
// Error: the reply's message.
MERCHANT_REQUEST_KIND(CashInSale, CashInSaleResult, std::optional<QString>, RequestLoadingBases)

#undef MERCHANT_REQUEST_KIND
#undef MERCHANT_REQUEST_RESULT_STATES
