#pragma once

// The events of the request state machine (MerchantBloc): one class per backend request that
// screens drive through the machine. An event holds its payload as fields set once by the sender.
// Events may carry a password: they are never written to a log.

#include "app/data/models/auth/storage_location_beneficiary_model.h"
#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_customer_model.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/record.h"
#include "app/data/models/ticketing/ticket_order_model.h"
#include "app/data/models/ticketing/verify_event_ticket_model.h"
#include "app/data/writes/cash_in_look_up.h"
#include "app/data/writes/ticket_sale_write.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A write event's `send`: the sending screen's WriteAction (WriteAction::sender), so that the screen
// holds and follows the write; none: straight through the pipeline.

class MerchantEvent {
public:
    virtual ~MerchantEvent() = default;

protected:
    MerchantEvent() = default;
};

// ---- sign-in, enrolment and account ----------------------------------------------------------

class AddPhoneEvent final : public MerchantEvent {
public:
    AddPhoneEvent(StorageLocationBeneficiaryModel pointOfSale, QString serialNumber, QString deviceModelCode,
                  QString email)
        : pointOfSale(std::move(pointOfSale)), serialNumber(std::move(serialNumber)),
          deviceModelCode(std::move(deviceModelCode)), email(std::move(email))
    {
    }
    const StorageLocationBeneficiaryModel pointOfSale;
    const QString serialNumber;
    const QString deviceModelCode;
    const QString email;
};

class LoginEvent final : public MerchantEvent {
public:
    LoginEvent(QString login, QString password, QString serialNumber)
        : login(std::move(login)), password(std::move(password)), serialNumber(std::move(serialNumber))
    {
    }
    const QString login;
    const QString password;
    const QString serialNumber;
};

class AccountBalanceEvent final : public MerchantEvent {};

class ChangePasswordEvent final : public MerchantEvent {
public:
    ChangePasswordEvent(QString accountId, QString password)
        : accountId(std::move(accountId)), password(std::move(password))
    {
    }
    const QString accountId;
    const QString password;
};

class PosByEmailEvent final : public MerchantEvent {
public:
    explicit PosByEmailEvent(QString email) : email(std::move(email)) {}
    const QString email;
};

class GetDeployedCountriesEvent final : public MerchantEvent {};

// ---- orders ----------------------------------------------------------------------------------

// An action on one order, named by its sale id.
class OrderActionEvent : public MerchantEvent {
public:
    explicit OrderActionEvent(QString orderId, WriteSender send = {}) : orderId(std::move(orderId)), send(std::move(send)) {}
    const QString orderId;
    const WriteSender send;
};

class AcceptOrderEvent final : public OrderActionEvent {
    using OrderActionEvent::OrderActionEvent;
};
class RejectOrderEvent final : public OrderActionEvent {
    using OrderActionEvent::OrderActionEvent;
};
class SetReadyOrderEvent final : public OrderActionEvent {
    using OrderActionEvent::OrderActionEvent;
};
class SetDeliveredOrderEvent final : public OrderActionEvent {
    using OrderActionEvent::OrderActionEvent;
};

class NewOrdersEvent final : public MerchantEvent {};
class ReservedOrdersEvent final : public MerchantEvent {};
class InProgressOrdersEvent final : public MerchantEvent {};
class ReadyOrdersEvent final : public MerchantEvent {};
class TreatedOrdersEvent final : public MerchantEvent {};
class AllProductsEvent final : public MerchantEvent {};
class AllSupplementEvent final : public MerchantEvent {};

// ---- payouts ---------------------------------------------------------------------------------

class RequestReversalEvent final : public MerchantEvent {
public:
    RequestReversalEvent(qint64 amount, std::optional<QString> number, WriteSender send = {})
        : amount(amount), number(std::move(number)), send(std::move(send))
    {
    }
    const qint64 amount;
    const std::optional<QString> number; // the payout number, absent to use the account's own
    const WriteSender send;
};

class PendingReversalEvent final : public MerchantEvent {};
class FinishedReversalsEvent final : public MerchantEvent {};

// ---- online point of sale and its switches ---------------------------------------------------

class IsActivePosEvent final : public MerchantEvent {};

// A switch on one product or supplement, named by its product id.
class ProductSwitchEvent : public MerchantEvent {
public:
    explicit ProductSwitchEvent(QString productId, WriteSender send = {}) : productId(std::move(productId)), send(std::move(send)) {}
    const QString productId;
    const WriteSender send;
};

class OnOffProductEvent final : public ProductSwitchEvent {
    using ProductSwitchEvent::ProductSwitchEvent;
};
class OnOffSupplementEvent final : public ProductSwitchEvent {
    using ProductSwitchEvent::ProductSwitchEvent;
};

// ---- ticketing -------------------------------------------------------------------------------

class VerifyTicketEvent final : public MerchantEvent {
public:
    explicit VerifyTicketEvent(VerifyEventTicketModel ticket, WriteSender send = {}) : ticket(std::move(ticket)), send(std::move(send)) {}
    const VerifyEventTicketModel ticket;
    const WriteSender send;
};

class SellTicketEvent final : public MerchantEvent {
public:
    SellTicketEvent(TicketOrderModel order, rec::Number totalAmount, DirectPaymentModel payment, TicketSaleAttempt attempt,
                    WriteSender send = {})
        : order(std::move(order)), totalAmount(std::move(totalAmount)), payment(std::move(payment)), attempt(std::move(attempt)),
          send(std::move(send))
    {
    }
    const TicketOrderModel order; // the tickets sold
    const rec::Number totalAmount;
    const DirectPaymentModel payment; // may hold a one-time code
    const TicketSaleAttempt attempt;  // what the sale is: its event, tickets and total
    const WriteSender send;
};

class GetEventsEvent final : public MerchantEvent {};

class GetEventTicketsEvent final : public MerchantEvent {
public:
    explicit GetEventTicketsEvent(QString eventId) : eventId(std::move(eventId)) {}
    const QString eventId;
};

class GetTicketsSalesEvent final : public MerchantEvent {};

class GetTicketsSaleDetailsEvent final : public MerchantEvent {
public:
    explicit GetTicketsSaleDetailsEvent(QString saleId) : saleId(std::move(saleId)) {}
    const QString saleId;
};

class GetScannedTicketsEvent final : public MerchantEvent {};

class GetStatisticsTicketsByEventEvent final : public MerchantEvent {
public:
    explicit GetStatisticsTicketsByEventEvent(QString eventId) : eventId(std::move(eventId)) {}
    const QString eventId;
};

// ---- catalogue and customers -----------------------------------------------------------------

class GetCustomersEvent final : public MerchantEvent {};

// ---- cashier desk ----------------------------------------------------------------------------

// The desk always loads the pending sales, at most 100; the request has that fixed query, so the
// two values are kept only as the sender gave them.
class GetSalesForCashierEvent final : public MerchantEvent {
public:
    GetSalesForCashierEvent(bool onlyPending, int take) : onlyPending(onlyPending), take(take) {}
    const bool onlyPending;
    const int take;
};

// Every field but the sale id stays unset when nothing remains to pay. saleBefore: the sale as read
// when the cash-in was asked for (none: it could not be read), what tells the cash-in apart should
// its reply be lost.
class CashInSaleEvent final : public MerchantEvent {
public:
    using Payment = CashInWrite::Payment;
    explicit CashInSaleEvent(QString saleId, Payment payment = {}, std::optional<SaleHistoryModel> saleBefore = {},
                             WriteSender send = {})
        : saleId(std::move(saleId)), amount(std::move(payment.amount)), method(std::move(payment.method)),
          transactionTypeCode(std::move(payment.transactionTypeCode)),
          paymentReference(std::move(payment.paymentReference)), isGift(payment.isGift),
          loyaltyCardReference(std::move(payment.loyaltyCardReference)), saleBefore(std::move(saleBefore)), send(std::move(send))
    {
    }
    const QString saleId;
    const std::optional<double> amount;
    const std::optional<QString> method;
    const std::optional<QString> transactionTypeCode;
    const std::optional<QString> paymentReference;
    const std::optional<bool> isGift;
    const std::optional<QString> loyaltyCardReference;
    const std::optional<SaleHistoryModel> saleBefore;
    const WriteSender send;
};
