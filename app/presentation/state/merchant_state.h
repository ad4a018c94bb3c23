#pragma once

// The states of the request state machine (MerchantBloc).
//
// Every request kind has a loading, a success and an error state. They are not written out one
// by one: a kind is a small descriptor (its stem, what its success and error states carry, and
// which base each state derives from) and RequestState<Kind, Phase> makes the class of each
// phase; MERCHANT_REQUEST_STATES(Stem) then gives the three classes their names:
//
//   struct LoginKind : RequestKind {
//       static constexpr const char* stem = "Login";
//       using SuccessData = ResultModel;
//       using ErrorData = std::optional<ResultModel>;
//   };
//   MERCHANT_REQUEST_STATES(Login) // LoginLoadingState, LoginSuccessState, LoginErrorState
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

// Base of most success and error states (spelled so).
class MerchentRequestState : public MerchantState {};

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

// What a kind's states look like when the kind says nothing else: no payload, loading states on
// MerchantState, success and error states on MerchentRequestState.
struct RequestKind {
    using LoadingBase = MerchantState;
    using SuccessBase = MerchentRequestState;
    using ErrorBase = MerchentRequestState;
    using SuccessData = void;
    using ErrorData = void;
};

// A kind whose success and error states derive from MerchantState directly.
struct PlainRequestKind : RequestKind {
    using SuccessBase = MerchantState;
    using ErrorBase = MerchantState;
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

#define MERCHANT_REQUEST_STATES(Stem)                                              \
    using Stem##LoadingState = RequestState<Stem##Kind, RequestPhase::loading>;    \
    MERCHANT_REQUEST_RESULT_STATES(Stem)

// ---- sign-in, enrolment and account ----------------------------------------------------------

struct AddPhoneKind : RequestKind {
    static constexpr const char* stem = "AddPhone";
    using SuccessData = bool; // the terminal was already enrolled
    using ErrorData = std::optional<ResultModel>;
};
MERCHANT_REQUEST_STATES(AddPhone)

struct LoginKind : RequestKind {
    static constexpr const char* stem = "Login";
    using SuccessData = ResultModel;
    using ErrorData = std::optional<ResultModel>;
};
MERCHANT_REQUEST_STATES(Login)

struct AccountBalanceKind : RequestKind {
    static constexpr const char* stem = "AccountBalance";
};
MERCHANT_REQUEST_STATES(AccountBalance)

struct ChangePasswordKind : RequestKind {
    static constexpr const char* stem = "ChangePassword";
    using LoadingBase = MerchentRequestState;
    using SuccessData = bool; // the backend accepted the change
};
MERCHANT_REQUEST_STATES(ChangePassword)

struct PosByEmailKind : RequestKind {
    static constexpr const char* stem = "PosByEmail";
    using SuccessData = StorageLocationModel;
    using ErrorData = std::optional<QString>; // the backend's message
};
MERCHANT_REQUEST_STATES(PosByEmail)

struct GetDomainKind : RequestKind {
    static constexpr const char* stem = "GetDomain";
};
MERCHANT_REQUEST_STATES(GetDomain)

// Has no loading state of its own: its handler emits GetDomainLoadingState.
struct GetDeployedCountriesKind : RequestKind {
    static constexpr const char* stem = "GetDeployedCountries";
};
MERCHANT_REQUEST_RESULT_STATES(GetDeployedCountries)

// ---- orders and the online point of sale -----------------------------------------------------

struct AcceptOrderKind : RequestKind {
    static constexpr const char* stem = "AcceptOrder";
};
MERCHANT_REQUEST_STATES(AcceptOrder)

struct RejectOrderKind : RequestKind {
    static constexpr const char* stem = "RejectOrder";
};
MERCHANT_REQUEST_STATES(RejectOrder)

struct SetReadyOrderKind : RequestKind {
    static constexpr const char* stem = "SetReadyOrder";
};
MERCHANT_REQUEST_STATES(SetReadyOrder)

struct SetDeliveredOrderKind : RequestKind {
    static constexpr const char* stem = "SetDeliveredOrder";
};
MERCHANT_REQUEST_STATES(SetDeliveredOrder)

struct OrderListKind : RequestKind {
    using SuccessData = std::vector<OrderModel>;
};

struct NewOrdersKind : OrderListKind {
    static constexpr const char* stem = "NewOrders";
};
MERCHANT_REQUEST_STATES(NewOrders)

struct ReservedOrdersKind : OrderListKind {
    static constexpr const char* stem = "ReservedOrders";
};
MERCHANT_REQUEST_STATES(ReservedOrders)

struct InProgressOrdersKind : OrderListKind {
    static constexpr const char* stem = "InProgressOrders";
};
MERCHANT_REQUEST_STATES(InProgressOrders)

struct ReadyOrdersKind : OrderListKind {
    static constexpr const char* stem = "ReadyOrders";
};
MERCHANT_REQUEST_STATES(ReadyOrders)

struct TreatedOrdersKind : OrderListKind {
    static constexpr const char* stem = "TreatedOrders";
};
MERCHANT_REQUEST_STATES(TreatedOrders)

struct AllProductsKind : RequestKind {
    static constexpr const char* stem = "AllProducts";
    using SuccessData = std::vector<ProductModel>;
};
MERCHANT_REQUEST_STATES(AllProducts)

struct AllSupplementsKind : RequestKind {
    static constexpr const char* stem = "AllSupplements";
    using SuccessData = std::vector<ProductModel>;
};
MERCHANT_REQUEST_STATES(AllSupplements)

// ---- payouts ---------------------------------------------------------------------------------

struct RequestReversalKind : RequestKind {
    static constexpr const char* stem = "RequestReversal";
    using SuccessData = QString; // the reply's message
    using ErrorData = QString;   // the reply's message
};
MERCHANT_REQUEST_STATES(RequestReversal)

struct PendingReversalsKind : RequestKind {
    static constexpr const char* stem = "PendingReversals";
    using SuccessData = std::vector<ReversalModel>;
};
MERCHANT_REQUEST_STATES(PendingReversals)

struct FinishedReversalsKind : RequestKind {
    static constexpr const char* stem = "FinishedReversals";
    using SuccessData = std::vector<ReversalModel>;
};
MERCHANT_REQUEST_STATES(FinishedReversals)

// ---- online point of sale and its switches ---------------------------------------------------

struct IsActivePosKind : RequestKind {
    static constexpr const char* stem = "IsActivePos";
    using SuccessData = bool; // true when active, false when paused
};
MERCHANT_REQUEST_STATES(IsActivePos)

struct OnOffPosKind : RequestKind {
    static constexpr const char* stem = "OnOffPos";
};
MERCHANT_REQUEST_STATES(OnOffPos)

struct OnOffProductKind : RequestKind {
    static constexpr const char* stem = "OnOffProduct";
};
MERCHANT_REQUEST_STATES(OnOffProduct)

struct OnOffSupplementKind : RequestKind {
    static constexpr const char* stem = "OnOffSupplement";
};
MERCHANT_REQUEST_STATES(OnOffSupplement)

// ---- ticketing -------------------------------------------------------------------------------

struct VerifyTicketKind : RequestKind {
    static constexpr const char* stem = "VerifyTicket";
    using SuccessData = ScanTicketResponseModel;
    using ErrorData = std::optional<ScanTicketResponseModel>;
};
MERCHANT_REQUEST_STATES(VerifyTicket)

struct SellTicketKind : RequestKind {
    static constexpr const char* stem = "SellTicket";
    using SuccessData = SellResponseModel;
    using ErrorData = std::optional<SellResponseModel>;
};
MERCHANT_REQUEST_STATES(SellTicket)

struct GetEventsKind : RequestKind {
    static constexpr const char* stem = "GetEvents";
    using SuccessData = std::vector<EventModel>;
};
MERCHANT_REQUEST_STATES(GetEvents)

struct GetEventTicketsKind : RequestKind {
    static constexpr const char* stem = "GetEventTickets";
    using SuccessData = std::vector<TicketModel>;
};
MERCHANT_REQUEST_STATES(GetEventTickets)

struct GetTicketsSalesKind : RequestKind {
    static constexpr const char* stem = "GetTicketsSales";
    using SuccessData = std::vector<TicketOrderHistoryModel>;
};
MERCHANT_REQUEST_STATES(GetTicketsSales)

struct GetTicketsSaleDetailsKind : RequestKind {
    static constexpr const char* stem = "GetTicketsSaleDetails";
    using SuccessData = TicketOrderDetailModel;
};
MERCHANT_REQUEST_STATES(GetTicketsSaleDetails)

struct GetScannedTicketsKind : RequestKind {
    static constexpr const char* stem = "GetScannedTickets";
    using SuccessData = std::vector<TicketOrderDetailItemModel>;
};
MERCHANT_REQUEST_STATES(GetScannedTickets)

// Its success state carries nothing, even when the list came.
struct GetStatisticsEventsKind : RequestKind {
    static constexpr const char* stem = "GetStatisticsEvents";
};
MERCHANT_REQUEST_STATES(GetStatisticsEvents)

struct GetStatisticsTicketsByEventKind : PlainRequestKind {
    static constexpr const char* stem = "GetStatisticsTicketsByEvent";
    using SuccessData = std::vector<StatisticsTicketModel>;
};
MERCHANT_REQUEST_STATES(GetStatisticsTicketsByEvent)

// ---- catalogue and customers -----------------------------------------------------------------

struct GetCustomersKind : PlainRequestKind {
    static constexpr const char* stem = "GetCustomers";
    using SuccessData = std::vector<CustomerModel>;
};
MERCHANT_REQUEST_STATES(GetCustomers)

struct UpdateCustomerKind : PlainRequestKind {
    static constexpr const char* stem = "UpdateCustomer";
};
MERCHANT_REQUEST_STATES(UpdateCustomer)

struct UpdateProductKind : RequestKind {
    static constexpr const char* stem = "UpdateProduct";
};
MERCHANT_REQUEST_STATES(UpdateProduct)

struct UpdateCategoryKind : PlainRequestKind {
    static constexpr const char* stem = "UpdateCategory";
};
MERCHANT_REQUEST_STATES(UpdateCategory)

// ---- cashier desk ----------------------------------------------------------------------------

struct GetSalesForCashierKind : RequestKind {
    static constexpr const char* stem = "GetSalesForCashier";
    using LoadingBase = MerchentRequestState;
    using SuccessData = std::vector<CashierSaleItem>; // empty when the request failed
};
MERCHANT_REQUEST_STATES(GetSalesForCashier)

struct CashInSaleKind : RequestKind {
    static constexpr const char* stem = "CashInSale";
    using LoadingBase = MerchentRequestState;
    using SuccessData = CashInSaleResult;
    using ErrorData = std::optional<QString>; // the reply's message
};
MERCHANT_REQUEST_STATES(CashInSale)

#undef MERCHANT_REQUEST_STATES
#undef MERCHANT_REQUEST_RESULT_STATES
