#pragma once

// A change of a record the merchant keeps: a category's or a customer's update (kinds
// "categoryUpdate", "customerUpdate", targets "category:<code>", "customer:<id>"), a package's
// update ("packageUpdate", "package:<code>"), a service package's update or deletion
// ("servicePackageUpdate", "servicePackageDeletion", "servicePackage:<id>"), a unit's creation,
// update or deletion ("unitCreation" on "unit:new:<name>", "unitUpdate" and "unitDeletion" on
// "unit:<id>"), a loyalty card's affiliation to a customer ("cardAffiliation", "card:<card id>").
//
// The backend keeps no list of these changes: the record itself tells. An update is found once the
// record, read again, holds every field the update sent (what the write changes, never fewer); a
// record that holds another value for one of them is not updated (yet: past the settle time, not
// done); a field the record as read does not carry tells nothing. A deletion is found once the
// record is no longer listed. A unit's creation is found among the units that were not listed
// under its name before it was sent (the pipeline's "before"). An affiliation is found once the
// customer holds the card. A read that does not come tells nothing.

#include "app/data/models/pos/create_customer_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace CatalogueUpdate {

// The kinds' names, as stored in the record of unsettled writes.
inline constexpr const char* categoryUpdate = "categoryUpdate";
inline constexpr const char* customerUpdate = "customerUpdate";
inline constexpr const char* packageUpdate = "packageUpdate";
inline constexpr const char* servicePackageUpdate = "servicePackageUpdate";
inline constexpr const char* servicePackageDeletion = "servicePackageDeletion";
inline constexpr const char* unitCreation = "unitCreation";
inline constexpr const char* unitUpdate = "unitUpdate";
inline constexpr const char* unitDeletion = "unitDeletion";
inline constexpr const char* cardAffiliation = "cardAffiliation";

// What identifies a change: the record's id and the fields it sends (by the keys the record's read
// gives them), or that the record goes (a deletion).
rec::Json identity(const QString& id, rec::Json fields);
rec::Json deletionIdentity(const QString& id);

// Whether the record as read holds the fields sent: found (every one, texts compared trimmed,
// numbers to the cent, absent and empty alike), absent (one of them holds another value), or
// unknown (the record as read does not carry one of them and the others agree).
WriteOutcome holdsFields(const rec::Json& listed, const rec::Json& fields);

QString categoryTarget(const QString& code);
WriteOrder categoryOrder(const QString& code, const CreateCategoryModel& model);

QString customerTarget(const QString& customerId);
// The customer's update; with the customer as shown when the form opened, only the fields that
// differ from it tell the update (the customers list may leave some out).
WriteOrder customerOrder(const QString& customerId, const CreateCustomerModel& model,
                         const std::optional<CustomerModel>& shown = std::nullopt);

QString packageTarget(const QString& code);
WriteOrder packageOrder(const QString& code, const UpdatePackageRequest& request);

QString servicePackageTarget(const QString& id);
WriteOrder servicePackageOrder(const QString& id, const UpdateServicePackageRequest& request);
WriteOrder servicePackageDeletionOrder(const QString& id);

QString unitCreationTarget(const QString& name);
QString unitTarget(const QString& unitId);
WriteOrder unitCreationOrder(const QString& name, bool isDecimal);
WriteOrder unitUpdateOrder(const QString& unitId, const QString& name, bool isDecimal);
WriteOrder unitDeletionOrder(const QString& unitId);

QString cardTarget(const QString& loyaltyCardId);
WriteOrder cardAffiliationOrder(const QString& cardReference, const QString& loyaltyCardId, const QString& customerId);

// The kind of that name (one of those above).
WriteKind writeKind(const char* kind);

} // namespace CatalogueUpdate
