#pragma once

// The merchant backend's operations, one static coroutine per endpoint. Each returns its records,
// a flag, a number or a decoded map, or its failure value; none ever throws to its caller.
// The request frame (request_frame.h) holds what they share: addresses, headers, 401 rules, logs.

#include "app/data/models/auth/register_model.h"
#include "app/data/models/auth/result_model.h"
#include "app/data/models/auth/storage_location_beneficiary_model.h"
#include "app/data/models/auth/storage_location_model.h"
#include "app/data/models/auth/tpe_model.h"
#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/api_response.h"
#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/create_customer_model.h"
#include "app/data/models/pos/create_product_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/loyalty_card.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/reversal_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/sale_texts.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/tax_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"
#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/models/ticketing/event_model.h"
#include "app/data/models/ticketing/scan_ticket_response_model.h"
#include "app/data/models/ticketing/sell_response_model.h"
#include "app/data/models/ticketing/statistics_event_model.h"
#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/data/models/ticketing/ticket_model.h"
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/data/models/ticketing/ticket_order_detail_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/data/models/ticketing/ticket_order_model.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_reply.h"
#include "app/data/models/ticketing/verify_event_ticket_model.h"

// Records of the report, finance, cash-register and package operations.
#include "app/data/models/auth/caissier_model.h"
#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/models/pos/subscription_models.h"
#include "app/data/models/pos/transaction_model.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// A catalogue list and whether it is the whole of the reply's list: a reply of another shape,
// or one with elements that could not be read, gives only what could be read, which is not the
// catalogue (a failed read: the cache stays).
template <typename T>
struct ShapedList {
    std::vector<T> items;
    bool whole = true;
};

// The rights of the signed-in user as the backend reads them again: the permissions, and the
// modules when the reply has them.
struct MobilePermissions {
    QStringList permissions;
    std::optional<QStringList> modules;
};

enum class OrderAction;

class ApiRequests {
public:
    // ---- sign-in, enrolment and account -----------------------------------------------------

    // Signs in: the backend's record (the caller makes a record with a token the session).
    // Never nothing: a refusal is the backend's record; an unreadable failure, or no reply, an
    // error record.
    static QCoro::Task<ResultModel> loginRequest(QString login, QString password, QString serialNumber);
    // The signed-in user's rights as the backend reads them now (the caller puts them in the
    // session record). A reply that comes once the session that asked has ended is dropped.
    static QCoro::Task<std::optional<MobilePermissions>> refreshMobilePermissions();
    static QCoro::Task<std::optional<ResultModel>> changePasswordRequest(QString beneficiairyAccountId,
                                                                         QString password);
    // The wallet balance (AccountBalanceHolder keeps it).
    static QCoro::Task<std::optional<rec::Number>> accountBalanceRequest();
    // Merchant sign-up ("register" is a reserved word in C++); the decoded answer map.
    static QCoro::Task<std::optional<rec::Json>> registerRequest(RegisterModel model);
    // The business categories offered at sign-up, as maps; empty on any failure.
    static QCoro::Task<std::vector<rec::Json>> getRegistrationCategories();
    static QCoro::Task<std::optional<bool>> beneficiaryExistsByEmail(QString email);
    // The merchant and its points of sale by login e-mail; keeps the account id under "accountId".
    static QCoro::Task<StorageLocationModel> getPOSByEmailRequest(QString email);
    // Enrols this device as a terminal of the chosen point of sale.
    static QCoro::Task<ResultModel> addPhoneRequest(StorageLocationBeneficiaryModel pointOfSale, QString serialNumber,
                                                    QString deviceModelCode, QString email);
    // The deployed country codes; sets `isCountryDeployed` and adopts the host's country (HostCountry).
    static QCoro::Task<std::optional<rec::Json>> getAllCountriesDeployedRequest();
    // Checks the detected country's domain at the payment hub; sets the country code.
    static QCoro::Task<std::optional<bool>> getDomainRequest();

    // ---- categories, products, units and containers; sales and cash-ins ---------------------
    // (api_requests_catalogue.cpp, api_requests_sales.cpp)

    // Categories with their sub-categories, for the selling screen and for product creation.
    static QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> getAllCategories();
    static QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> GetAllCategoryForProductCreation();
    // A category's creation as the write pipeline sends it, read as a product's creation.
    static QCoro::Task<SentWrite> sendCreateCategory(CreateCategoryModel model);
    // The reply's object, or an empty map when the reply is empty or another JSON value.
    static QCoro::Task<std::optional<rec::Json>> updateCategory(QString categoryId, CreateCategoryModel model);
    // The same, as the write pipeline sends it (any JSON reply, or none, is done).
    static QCoro::Task<SentWrite> sendCategoryUpdate(QString categoryId, CreateCategoryModel model);
    // The catalogue, whole: a reply of another shape, or one holding a product the reader refuses,
    // is no list (logged), never a shorter one.
    static QCoro::Task<ReadResult<std::vector<ProductModel>>> readAllProducts();
    static QCoro::Task<std::optional<std::vector<ProductModel>>> getAllProducts();
    // The same, telling a list from a reply of another shape (which must not replace a cache).
    static QCoro::Task<std::optional<ShapedList<ProductModel>>> getAllProductsShaped();
    static QCoro::Task<std::optional<std::vector<ProductModel>>> getVariants(QString productId);
    // A product's creation as the write pipeline sends it: its "isSuccess" false, or a "message"
    // without it, is a refusal with that message (write_reply.h judges the rest).
    static QCoro::Task<SentWrite> sendCreateProduct(CreateProductModel model);
    // The product editor's save as a write of the pipeline: a success with an empty or JSON body
    // is done.
    static QCoro::Task<SentWrite> sendProductUpdate(QString reference, CreateProductModel model);
    // A stock supply as the write pipeline sends it (write_reply.h judges the reply).
    static QCoro::Task<SentWrite> sendSupply(qint64 quantity, QString productId);
    static QCoro::Task<std::optional<std::vector<ConsigneContainer>>> getConsigneContainers();
    // False only when the backend says {"active": false}; on by default.
    static QCoro::Task<bool> getConsigneModuleActive();
    // The sale units; empty on any failure.
    static QCoro::Task<std::vector<BeneficiaryUnitModel>> getBeneficiaryUnits();
    // The sale units; none when the backend gave no list (a failure, a reply that is not a list),
    // so that an empty list means the merchant has no unit.
    static QCoro::Task<std::optional<std::vector<BeneficiaryUnitModel>>> loadBeneficiaryUnits();
    // The same, telling why no list came; a list holding anything but readable units is none.
    static QCoro::Task<ReadResult<std::vector<BeneficiaryUnitModel>>> readBeneficiaryUnits();
    // The new unit's id as text.
    static QCoro::Task<std::optional<QString>> createBeneficiaryUnit(QString value, bool isDecimal = false);
    static QCoro::Task<bool> updateBeneficiaryUnit(QString unitId, bool isDecimal, QString value);
    // {"success": true}, or {"success": false} with the backend's "message" when it gave one.
    static QCoro::Task<rec::Json> deleteBeneficiaryUnit(QString unitId);
    // The units' writes as the write pipeline sends them: a creation answered with its "id"; an
    // update or a deletion answered with any JSON, or none.
    static QCoro::Task<SentWrite> sendUnitCreation(QString value, bool isDecimal);
    static QCoro::Task<SentWrite> sendUnitUpdate(QString unitId, bool isDecimal, QString value);
    static QCoro::Task<SentWrite> sendUnitDeletion(QString unitId);

    // A new sale (or a payment towards one) as the write pipeline sends it: done with the answer's
    // map, refused with its message when the answer says it is not a success. Gives up after
    // `saleReplyTimeLimit`, without withdrawing the request.
    static QCoro::Task<SentWrite> sendSale(CreateTransactionModel sale, DirectPaymentModel payment);
    // The same request for a sale queued offline, whose uploader reads the answer itself: found
    // with the answer of a 200 reply (whatever its isSuccess); absent when the backend refused it
    // (a 4xx but 408 and 499) or when nothing of the request left (TransportError::neverSent);
    // unknown otherwise (a time-out, a closed connection, any 5xx): the backend may hold the sale.
    // The request and its reply are traced, the one-time codes left out.
    static QCoro::Task<WriteLookUp<TransactionResponseModel>> sendTransaction(CreateTransactionModel sale,
                                                                              DirectPaymentModel payment);
    // A queued sale's upload as the write pipeline sends it: done with the answer of a 200 reply
    // as a map, whatever its isSuccess (the uploader checks what it says); refused with the
    // backend's words on a refusal status; notSent when nothing left; unknown otherwise.
    static QCoro::Task<SentWrite> sendQueuedSale(CreateTransactionModel sale, DirectPaymentModel payment);
    // The cash-in of a recorded sale at the cashier desk as the write pipeline sends it (absent and
    // empty arguments are not sent): done holds the whole answer (read with
    // CashInSaleResult::fromResponse); an "isSuccess" false is a refusal with its message; a 200
    // without a boolean "isSuccess" tells nothing. Gives up after `saleReplyTimeLimit`.
    static QCoro::Task<SentWrite> sendCashIn(QString saleId, std::optional<double> amount, std::optional<bool> isGift,
                                             std::optional<QString> loyaltyCardReference, std::optional<QString> method,
                                             std::optional<QString> paymentReference, std::optional<QString> transactionTypeCode);
    static QCoro::Task<std::optional<SaleHistoryModel>> getSaleById(QString saleId);
    // Whether the backend holds the sale with this id, for a write whose reply was lost: found on
    // 200 with the sale, absent on 404, unknown on anything else (no reply, another status, a
    // reply that cannot be read).
    static QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpSaleById(QString saleId);
    static QCoro::Task<std::optional<TransactionResponseModel>> searchSaleByReference(QString reference);
    // The same as a look-up: found with the answer read from a 200 reply (whatever its isSuccess),
    // absent on 404, unknown on anything else (no reply, another status, a reply that cannot be read).
    static QCoro::Task<WriteLookUp<TransactionResponseModel>> lookUpSaleByReference(QString reference);
    // The same for the merchant's search: the answer of a 200 reply (whatever its isSuccess); no
    // reply when none came (a time-out, a closed connection, no connection) or the server answered
    // an error (5xx); refused on any other answer.
    static QCoro::Task<ReadResult<TransactionResponseModel>> readSaleByReference(QString reference);
    // Whether the backend holds the cancellation of a pending sale whose reply was lost: done
    // once the sale is cancelled or gone; not done while it is there and not cancelled; unknown
    // without an answer (a copy of another sale tells nothing).
    static QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpPendingSaleCancellation(QString saleId);
    // The cancellation of a recorded sale as a write of the pipeline (write_reply.h): a 200 with an
    // empty body or a true success flag is done; a false flag is refused with its message; a 200
    // without a flag or whose body is not a JSON object tells nothing. Each send is also written
    // to the cancellation file log (SaleCancellationLog). The sale is the one its reference leads
    // to (SaleCancellationWrite::saleIdOf).
    static QCoro::Task<SentWrite> sendSaleCancellation(QString saleId, QString reference, QString reason);
    // The cancellation of a pending sale as a write of the pipeline (its success flag).
    static QCoro::Task<SentWrite> sendPendingSaleCancellation(QString saleId);
    // The edit of a pending sale's lines as a write of the pipeline (its success flag; the sale it
    // carries, when it does, is the record).
    static QCoro::Task<SentWrite> sendPendingSaleEdit(QString saleId, std::vector<SaleProduct> products);
    // Puts change on a loyalty card, as the write pipeline sends it: an "isSuccess" false is a
    // refusal with its message; done holds the answer ("message").
    static QCoro::Task<SentWrite> sendChangeCredit(QString loyaltyCardReference, double amount);
    // The sales waiting at the cashier desk; nothing when the backend did not answer readably
    // (a failure is never an empty list: the desk keeps what it shows).
    static QCoro::Task<std::optional<std::vector<CashierSaleItem>>> getSalesForCashier();
    static QCoro::Task<ReadResult<std::vector<CashierSaleItem>>> readSalesForCashier();
    static QCoro::Task<std::optional<std::vector<TaxModel>>> getTaxes();

    // ---- reports, finance and cash register; packages and service packages -----------------
    // (api_requests_reports.cpp, api_requests_packages.cpp)

    // Dates are "yyyy-MM-dd" texts. The report, cash-in, subscription and finance lists give
    // nothing when the reply, or any one of its items, cannot be read.

    // The sales of a period, from the report's "sales" list.
    static QCoro::Task<std::optional<std::vector<SaleHistoryModel>>> getSalesReport(QString startDate,
                                                                                     QString endDate);
    // The sales of a period as their texts, handed to `runs` as the reply arrives (a day of tens of
    // megabytes is never held whole); none when they all came, else why not (no reply, or an
    // answer that is not the report: a report without its list of sales is none). After a
    // failure, what `runs` was given is no list.
    static QCoro::Task<ReadFailure> readSalesReport(QString startDate, QString endDate, std::shared_ptr<SaleTextRuns> runs);
    static QCoro::Task<std::optional<std::vector<SaleHistoryModel>>>
    getSalesReportBySeller(QString startDate, QString endDate, QString sellerId);
    // The merchant's sellers and cashiers.
    static QCoro::Task<std::optional<std::vector<CaissierModel>>> getAllCaissiers();
    static QCoro::Task<std::optional<std::vector<TransactionModel>>> getTodayCashIn();
    static QCoro::Task<std::optional<std::vector<TransactionModel>>> getAllCashIn();
    // Subscriptions sold to customers.
    static QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> getTodaySubscriptions();
    static QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> getAllSubscriptions();

    static QCoro::Task<std::optional<BeneficiaryFinanceSummary>> getFinanceSummary(QString startDate,
                                                                                   QString endDate);
    static QCoro::Task<std::optional<std::vector<BeneficiaryFinanceModel>>> getFinances();
    static QCoro::Task<ReadResult<std::vector<BeneficiaryFinanceModel>>> readFinances();
    // Records an income or an expense, as the write pipeline sends it (a refusal flag or another
    // status is refused with the backend's words); empty texts and an absent or empty session id
    // are left out.
    static QCoro::Task<SentWrite> sendFinance(rec::Number amount, QString category, QString description, QString reference,
                                              std::optional<QString> sessionId, std::optional<QString> storageLocationId,
                                              QString type);

    // The open cash-register session; nothing when none is open (404) or on failure.
    static QCoro::Task<std::optional<CashRegisterSessionModel>> getCurrentCashRegisterSession();
    // The same for an opening or a closing whose reply was lost: found with the session the
    // backend holds as current (open or not), absent when it answered that there is none (404),
    // unknown on anything else (no reply, another status, a reply that cannot be read).
    static QCoro::Task<WriteLookUp<CashRegisterSessionModel>> lookUpCurrentCashRegisterSession();
    // Opens a session. denominationDetails holds one {"denomination", "count"} map per banknote or
    // coin counted; absent or empty texts and an empty list are left out.
    static QCoro::Task<std::optional<CashRegisterSessionModel>>
    openCashRegisterSession(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                            QString deviceId, std::optional<QString> notes, qint64 openingAmount);
    static QCoro::Task<std::optional<CashRegisterSessionSummaryModel>>
    closeCashRegisterSession(rec::Number closingAmount, std::optional<QString> notes);
    // The opening and the closing, telling a refusal from no answer: found with the backend's
    // record; absent when it answered another status (not carried out); unknown when no answer
    // could be read (no reply, a time-out, an unreadable reply): it may have been carried out.
    static QCoro::Task<WriteLookUp<CashRegisterSessionModel>>
    sendOpenCashRegisterSession(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                QString deviceId, std::optional<QString> notes, qint64 openingAmount);
    static QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>>
    sendCloseCashRegisterSession(rec::Number closingAmount, std::optional<QString> notes);
    // The opening and the closing as the write pipeline sends them: the session, the summary.
    static QCoro::Task<SentWrite> sendSessionOpening(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                                     QString deviceId, std::optional<QString> notes, qint64 openingAmount);
    static QCoro::Task<SentWrite> sendSessionClosing(rec::Number closingAmount, std::optional<QString> notes);
    // Cash put into ("Deposit") or taken out of ("Withdrawal") the drawer of the open session.
    static QCoro::Task<std::optional<BeneficiaryFinanceModel>>
    addCashRegisterTransaction(rec::Number amount, std::optional<QString> description, QString type);
    // The same, telling a refusal from no answer: found with the record; absent when the backend
    // answered another status (not recorded); unknown when no answer could be read (no reply, a
    // time-out, an unreadable reply): the movement may have been recorded.
    // A deposit or a withdrawal as the write pipeline sends it.
    static QCoro::Task<SentWrite> sendCashMovement(rec::Number amount, std::optional<QString> description, QString type);
    static QCoro::Task<WriteLookUp<BeneficiaryFinanceModel>>
    sendCashRegisterTransaction(rec::Number amount, std::optional<QString> description, QString type);

    // The merchant's automatic cash-register flag, found in the reply itself or under
    // "isAutomaticCashRegister", "data" or "result"; nothing when no flag is found.
    static QCoro::Task<std::optional<bool>> getAutomaticCashRegister(QString beneficiaryId);
    static QCoro::Task<bool> updateAutomaticCashRegister(bool isAutomaticCashRegister);
    static QCoro::Task<std::optional<bool>> getAllowedDoublePrintValue();
    static QCoro::Task<bool> updateAllowedDoublePrint(bool allowed);

    // Packages: products sold together as one cart line. The list is read whole: a reply of
    // another shape, or one holding a package that does not read, is no list. (The shaped read
    // gives what could be read, with whether it is whole.)
    static QCoro::Task<ReadResult<std::vector<PackageSummary>>> readAllPackages();
    static QCoro::Task<std::optional<std::vector<PackageSummary>>> getAllPackages();
    static QCoro::Task<std::optional<ShapedList<PackageSummary>>> getAllPackagesShaped();
    static QCoro::Task<std::optional<PackageDetails>> getPackageDetails(QString code);
    // The backend's answer object; nothing on failure.
    static QCoro::Task<std::optional<rec::Json>> createPackage(CreatePackageRequest request);
    // The creation as the write pipeline sends it: any object is done, unless its "isSuccess" is
    // false (a refusal with its message).
    static QCoro::Task<SentWrite> sendCreatePackage(CreatePackageRequest request);
    // The backend's answer object, an empty object when it answered no object; nothing on failure.
    static QCoro::Task<std::optional<rec::Json>> updatePackage(QString code, UpdatePackageRequest request);
    // The same, as the write pipeline sends it.
    static QCoro::Task<SentWrite> sendPackageUpdate(QString code, UpdatePackageRequest request);

    // Service packages: uses of services bought once and consumed over time.
    static QCoro::Task<std::optional<std::vector<ServicePackageSummary>>> getAllServicePackages();
    static QCoro::Task<std::optional<ServicePackageDetails>> getServicePackageDetails(QString id);
    // A service package's creation as the write pipeline sends it: any object is done, unless
    // its "isSuccess" is false (a refusal with its message).
    static QCoro::Task<SentWrite> sendCreateServicePackage(CreateServicePackageRequest request);
    static QCoro::Task<std::optional<rec::Json>> updateServicePackage(QString id,
                                                                      UpdateServicePackageRequest request);
    static QCoro::Task<bool> deleteServicePackage(QString id);
    // The service package's update and deletion as the write pipeline sends them.
    static QCoro::Task<SentWrite> sendServicePackageUpdate(QString id, UpdateServicePackageRequest request);
    static QCoro::Task<SentWrite> sendServicePackageDeletion(QString id);
    // The service packages a customer holds, with the uses left.
    static QCoro::Task<std::optional<std::vector<CustomerServicePackageModel>>>
    getCustomerServicePackages(QString customerId);
    // Takes one use of a service line of a customer's package, as the write pipeline sends it:
    // any success reply is done (its body tells nothing more).
    static QCoro::Task<SentWrite> sendServicePackageUse(QString customerServicePackageContentId);

    // ---- orders, ticketing and payouts; customers, loyalty cards and terminals --------------
    // (api_requests_orders.cpp, api_requests_ticketing.cpp, api_requests_customers.cpp)

    // Store and restaurant orders, newest first: new, reserved for later, in progress, ready, and
    // the history of the others.
    // The order lists, one request of each at a time (see api_requests_orders.cpp), telling why no
    // list came; the optional forms give the list alone.
    static QCoro::Task<ReadResult<std::vector<OrderModel>>> readNewOrders();
    static QCoro::Task<ReadResult<std::vector<OrderModel>>> readReservedOrders();
    static QCoro::Task<ReadResult<std::vector<OrderModel>>> readInProgressOrders();
    static QCoro::Task<ReadResult<std::vector<OrderModel>>> readReadyOrders();
    static QCoro::Task<ReadResult<std::vector<OrderModel>>> readTreatedOrders();
    static QCoro::Task<std::optional<std::vector<OrderModel>>> newOrdersRequest();
    // The new orders for a poll: the answer of a read of them on its way, when there is one.
    static QCoro::Task<std::optional<std::vector<OrderModel>>> pollNewOrders();
    static QCoro::Task<std::optional<std::vector<OrderModel>>> getReservedOrders();
    static QCoro::Task<std::optional<std::vector<OrderModel>>> inProgressOrdersRequest();
    static QCoro::Task<std::optional<std::vector<OrderModel>>> readyOrdersRequest();
    static QCoro::Task<std::optional<std::vector<OrderModel>>> treatedOrdersRequest();
    // The merchant's action on an order (its `saleid`) as the write pipeline sends it: the reply
    // true is done, false refused (lookUpOrderAction tells one whose answer was lost).
    static QCoro::Task<SentWrite> sendOrderAction(OrderAction action, QString orderId);
    // The products and the supplements offered online.
    static QCoro::Task<std::optional<std::vector<ProductModel>>> allProductsRequest();
    static QCoro::Task<std::optional<std::vector<ProductModel>>> allSupplementRequest();
    // Switches whether one product or supplement can be ordered, as the write pipeline sends it:
    // the body true is done, false a refusal.
    static QCoro::Task<SentWrite> sendProductSwitch(QString productId);
    static QCoro::Task<SentWrite> sendSupplementSwitch(QString productId);
    // Whether the online point of sale is active (false: paused).
    static QCoro::Task<std::optional<bool>> getActivePOSRequest();
    // The switch between the two as the write pipeline sends it: the body true is done, false a
    // refusal.
    static QCoro::Task<SentWrite> sendPosSwitch();

    // Payout requests of the merchant's balance, in progress and finished.
    static QCoro::Task<ReadResult<std::vector<ReversalModel>>> readPendingReversals();
    static QCoro::Task<ReadResult<std::vector<ReversalModel>>> readFinishedReversals();
    static QCoro::Task<std::optional<std::vector<ReversalModel>>> pendingReversalsRequest();
    static QCoro::Task<std::optional<std::vector<ReversalModel>>> finishedReversalsRequest();
    // Files a payout request, as the write pipeline sends it: a "success" false is a refusal with its message
    // (write_reply.h judges the rest); done holds the backend's "message".
    static QCoro::Task<SentWrite> sendPayout(qint64 amount, std::optional<QString> payoutNumber);

    // Event ticketing: the merchant's events and an event's ticket types.
    static QCoro::Task<std::optional<std::vector<EventModel>>> getEvents();
    static QCoro::Task<ReadResult<std::vector<EventModel>>> readEvents();
    static QCoro::Task<std::optional<std::vector<TicketModel>>> getEventTickets(QString eventId);
    // Sells the ticket order for this total with this payment, as the write pipeline sends it: a "success" false is a refusal with its message
    // (write_reply.h judges the rest); a sale whose reply was lost may have been recorded.
    static QCoro::Task<SentWrite> sendTicketSale(TicketOrderModel order, rec::Number totalAmount, DirectPaymentModel payment);
    // Checks a scanned ticket in, as the write pipeline sends it: a "success" false is a refusal with its message
    // (write_reply.h judges the rest); a check-in whose reply was lost may have been counted.
    static QCoro::Task<SentWrite> sendTicketCheckIn(VerifyEventTicketModel ticket);
    static QCoro::Task<std::optional<std::vector<TicketOrderHistoryModel>>> getTicketSales();
    static QCoro::Task<ReadResult<std::vector<TicketOrderHistoryModel>>> readTicketSales();
    static QCoro::Task<std::optional<TicketOrderDetailModel>> getTicketSaleDetails(QString ticketSaleId);
    static QCoro::Task<std::optional<std::vector<TicketOrderDetailItemModel>>> getScannedTickets();
    static QCoro::Task<ReadResult<std::vector<TicketOrderDetailItemModel>>> readScannedTickets();
    static QCoro::Task<std::optional<std::vector<StatisticsTicketModel>>> getStatisticsTicketsByEvent(QString eventId);
    static QCoro::Task<std::optional<std::vector<StatisticsEventModel>>> getStatisticsEvents();

    // The merchant's customers; an update gives the backend's success flag.
    static QCoro::Task<std::optional<std::vector<CustomerModel>>> getCustomers();
    static QCoro::Task<ReadResult<std::vector<CustomerModel>>> readCustomers();
    // A customer's creation as the write pipeline sends it: the reply's "isSuccess" tells
    // (write_reply.h).
    static QCoro::Task<SentWrite> sendCreateCustomer(CreateCustomerModel customer);
    static QCoro::Task<bool> updateBeneficiaryCustomer(QString customerId, CreateCustomerModel customer);
    // The same, as the write pipeline sends it.
    static QCoro::Task<SentWrite> sendCustomerUpdate(QString customerId, CreateCustomerModel customer);
    // A loyalty card's affiliation to a customer, as the write pipeline sends it: done with the
    // reply's object, refused when its "isSuccess" is false.
    static QCoro::Task<SentWrite> sendCardAffiliation(QString cardReference, QString loyaltyCardId, QString customerId);
    static QCoro::Task<std::optional<std::vector<CustomerModel>>> searchCustomerByPhoneOrLoyaltyCard(QString term);
    // The merchant's loyalty cards that no customer holds yet, and the hand-over of one.
    static QCoro::Task<std::optional<std::vector<LoyaltyCard>>> getCardNotAssigned();
    static QCoro::Task<std::optional<rec::Json>> affiliateCard(QString cardReference, QString loyaltyCardId,
                                                               QString customerId);
    // The merchant's terminal users.
    static QCoro::Task<std::optional<std::vector<TpeModel>>> getAllTpe();
    // The same, telling why no list came; an object without the list is none.
    static QCoro::Task<ReadResult<std::vector<TpeModel>>> readAllTpe();
    // A user's status switch as a write of the pipeline: a success with an empty or JSON body is done.
    static QCoro::Task<SentWrite> sendTerminalToggle(QString id);

private:
    static QCoro::Task<std::optional<QString>> getFCMTokenWithRetry();
    static QCoro::Task<std::optional<QString>> messagingTokenForSignIn();
    static QCoro::Task<std::optional<QString>> detectedCountryCode();

};
