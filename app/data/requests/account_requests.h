#pragma once

// Sign-in, enrolment and the merchant account: the session's rights, the wallet balance, the
// deployed countries. One coroutine per endpoint; each returns its records, a flag, a number or a
// decoded map, or its failure value, and never throws to its caller. The request frame
// (request_frame.h) holds what they share: addresses, headers, 401 rules, logs.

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

// The rights of the signed-in user as the backend reads them again: the permissions, and the
// modules when the reply has them.
struct MobilePermissions {
    QStringList permissions;
    std::optional<QStringList> modules;
};

namespace AccountRequests {

// Signs in: the backend's record (the caller makes a record with a token the session).
// Never nothing: a refusal is the backend's record; an unreadable failure, or no reply, an
// error record.
QCoro::Task<ResultModel> loginRequest(QString login, QString password, QString serialNumber);
// The signed-in user's rights as the backend reads them now (the caller puts them in the
// session record). A reply that comes once the session that asked has ended is dropped.
QCoro::Task<std::optional<MobilePermissions>> refreshMobilePermissions();
QCoro::Task<std::optional<ResultModel>> changePasswordRequest(QString beneficiairyAccountId,
                                                              QString password);
// The wallet balance (AccountBalanceHolder keeps it).
QCoro::Task<std::optional<rec::Number>> accountBalanceRequest();
// Merchant sign-up ("register" is a reserved word in C++); the decoded answer map.
QCoro::Task<std::optional<rec::Json>> registerRequest(RegisterModel model);
// The business categories offered at sign-up, as maps; empty on any failure.
QCoro::Task<std::vector<rec::Json>> getRegistrationCategories();
QCoro::Task<std::optional<bool>> beneficiaryExistsByEmail(QString email);
// The merchant and its points of sale by login e-mail; keeps the account id under "accountId".
QCoro::Task<StorageLocationModel> getPOSByEmailRequest(QString email);
// Enrols this device as a terminal of the chosen point of sale.
QCoro::Task<ResultModel> addPhoneRequest(StorageLocationBeneficiaryModel pointOfSale, QString serialNumber,
                                         QString deviceModelCode, QString email);
// The deployed country codes; sets `isCountryDeployed` and adopts the host's country (HostCountry).
QCoro::Task<std::optional<rec::Json>> getAllCountriesDeployedRequest();
// Checks the detected country's domain at the payment hub; sets the country code.
QCoro::Task<std::optional<bool>> getDomainRequest();

} // namespace AccountRequests
