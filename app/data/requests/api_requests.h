#pragma once

// The merchant backend's operations, one static coroutine per endpoint. Each returns its records,
// a flag, a number or a decoded map, or its failure value; none ever throws to its caller.
// The request frame (request_frame.h) holds what they share: addresses, headers, 401 rules, logs.

#include "app/data/models/auth/register_model.h"
#include "app/data/models/auth/result_model.h"
#include "app/data/models/auth/storage_location_beneficiary_model.h"
#include "app/data/models/auth/storage_location_model.h"
#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/create_product_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/tax_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class ApiRequests {
public:
    // ---- sign-in, enrolment and account -----------------------------------------------------

    // Signs in. A reply with a token becomes the session (`currentAuth`, "authData" with the reply
    // text as received) and its branding colour the application's. Never nothing: a
    // refusal is the backend's record; an unreadable failure, or no reply, an error record.
    static QCoro::Task<ResultModel> loginRequest(QString login, QString password, QString serialNumber);
    // Refreshes the session's permissions (and modules when the reply has them); the permissions.
    static QCoro::Task<std::optional<QStringList>> refreshMobilePermissions();
    static QCoro::Task<std::optional<ResultModel>> changePasswordRequest(QString beneficiairyAccountId,
                                                                         QString password);
    // The wallet balance, also kept in `accountBalance`.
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
    // The deployed country codes; sets `isCountryDeployed`, `currentCountryCode` and "countryCode".
    static QCoro::Task<std::optional<rec::Json>> getAllCountriesDeployedRequest();
    // Checks the detected country's domain at the payment hub; sets the country code.
    static QCoro::Task<std::optional<bool>> getDomainRequest();

    // ---- categories, products, units and containers; sales and cash-ins ---------------------
    // (api_requests_catalogue.cpp, api_requests_sales.cpp)

    // Categories with their sub-categories, for the selling screen and for product creation.
    static QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> getAllCategories();
    static QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> GetAllCategoryForProductCreation();
    // {"success": the reply's "isSuccess" (false when absent), "message": the reply's "message"}.
    static QCoro::Task<std::optional<rec::Json>> createCategory(CreateCategoryModel model);
    // The reply's object, or an empty map when the reply is empty or another JSON value.
    static QCoro::Task<std::optional<rec::Json>> updateCategory(QString categoryId, CreateCategoryModel model);
    // The catalogue; products the reader refuses are left out (and logged).
    static QCoro::Task<std::optional<std::vector<ProductModel>>> getAllProducts();
    static QCoro::Task<std::optional<std::vector<ProductModel>>> getVariants(QString productId);
    static QCoro::Task<std::optional<rec::Json>> createProduct(CreateProductModel model);
    static QCoro::Task<std::optional<rec::Json>> updateProduct(QString productId, CreateProductModel model);
    // The reply's object, or {"isSuccess": false, "message": why}; never nothing.
    static QCoro::Task<rec::Json> makeSupply(qint64 quantity, QString productId);
    static QCoro::Task<std::optional<std::vector<ConsigneContainer>>> getConsigneContainers();
    // False only when the backend says {"active": false}; on by default.
    static QCoro::Task<bool> getConsigneModuleActive();
    // The sale units; empty on any failure.
    static QCoro::Task<std::vector<BeneficiaryUnitModel>> getBeneficiaryUnits();
    // The new unit's id as text.
    static QCoro::Task<std::optional<QString>> createBeneficiaryUnit(QString value, bool isDecimal = false);
    static QCoro::Task<bool> updateBeneficiaryUnit(QString unitId, bool isDecimal, QString value);
    // {"success": true}, or {"success": false} with the backend's "message" when it gave one.
    static QCoro::Task<rec::Json> deleteBeneficiaryUnit(QString unitId);

    // Creates a sale (or pays towards one); gives up after `saleReplyTimeLimit`, without
    // withdrawing the request.
    static QCoro::Task<std::optional<TransactionResponseModel>> createTransaction(CreateTransactionModel sale,
                                                                                  DirectPaymentModel payment);
    // Cashes in a recorded sale at the cashier desk; absent and empty arguments are not sent.
    static QCoro::Task<std::optional<CashInSaleResult>> cashInSale(QString saleId, std::optional<double> amount,
                                                                   std::optional<bool> isGift,
                                                                   std::optional<QString> loyaltyCardReference,
                                                                   std::optional<QString> method,
                                                                   std::optional<QString> paymentReference,
                                                                   std::optional<QString> transactionTypeCode);
    static QCoro::Task<std::optional<SaleHistoryModel>> getSaleById(QString saleId);
    static QCoro::Task<std::optional<TransactionResponseModel>> searchSaleByReference(QString reference);
    // True only when the backend confirms the cancellation.
    static QCoro::Task<bool> cancelPendingSale(QString saleId);
    // The sale as it stands after the edit (read again by id when the reply does not carry it).
    static QCoro::Task<std::optional<SaleHistoryModel>> updatePendingSaleProducts(QString saleId,
                                                                                  std::vector<SaleProduct> products);
    // Cancels a recorded sale, found again by its reference when it has one. Always a record:
    // the backend's, or one built from the reply or the error; callers read isSuccess and message.
    // Each call is also written to the cancellation file log (SaleCancellationLog).
    static QCoro::Task<TransactionResponseModel> cancelTransaction(QString saleId, QString reference, QString reason);
    // Puts change on a loyalty card; the decoded reply ("isSuccess", "message").
    static QCoro::Task<std::optional<rec::Json>> getChange(QString loyaltyCardReference, double amount);
    // The sales waiting at the cashier desk; empty on any failure.
    static QCoro::Task<std::vector<CashierSaleItem>> getSalesForCashier();
    static QCoro::Task<std::optional<std::vector<TaxModel>>> getTaxes();

    // ---- reports, finance and cash register; packages and service packages -----------------
    // (api_requests_reports.cpp, api_requests_packages.cpp)

    // ---- orders, ticketing and payouts; customers, loyalty cards and terminals --------------
    // (api_requests_orders.cpp, api_requests_customers.cpp)

private:
    static QCoro::Task<std::optional<QString>> getFCMTokenWithRetry();
    static QCoro::Task<std::optional<QString>> messagingTokenForSignIn();
    static QCoro::Task<std::optional<QString>> detectedCountryCode();

};
