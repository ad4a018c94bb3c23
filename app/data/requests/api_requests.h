#pragma once

// The merchant backend's operations, one static coroutine per endpoint. Each returns its records,
// a flag, a number or a decoded map, or its failure value; none ever throws to its caller.
// The request frame (request_frame.h) holds what they share: addresses, headers, 401 rules, logs.

#include "app/data/models/auth/register_model.h"
#include "app/data/models/auth/result_model.h"
#include "app/data/models/auth/storage_location_beneficiary_model.h"
#include "app/data/models/auth/storage_location_model.h"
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

    // ---- reports, finance and cash register; packages and service packages -----------------
    // (api_requests_reports.cpp, api_requests_packages.cpp)

    // ---- orders, ticketing and payouts; customers, loyalty cards and terminals --------------
    // (api_requests_orders.cpp, api_requests_customers.cpp)

private:
    static QCoro::Task<std::optional<QString>> getFCMTokenWithRetry();
    static QCoro::Task<std::optional<QString>> messagingTokenForSignIn();
    static QCoro::Task<std::optional<QString>> detectedCountryCode();

};
