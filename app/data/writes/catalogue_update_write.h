#pragma once

// A change of a catalogue record the merchant keeps: a category's or a customer's update (kinds
// "categoryUpdate", "customerUpdate", target "category:<code>", "customer:<id>"), a package's
// update ("packageUpdate", "package:<code>"), a service package's update or deletion
// ("servicePackageUpdate", "servicePackageDeletion", "servicePackage:<id>"), a unit's creation,
// update or deletion ("unitCreation" on "unit:new:<name>", "unitUpdate" and "unitDeletion" on
// "unit:<id>"), a loyalty card's affiliation to a customer ("cardAffiliation", "card:<reference>").
//
// The backend keeps no list of these changes: the record itself tells. An update is found once the
// record, read again, holds every field the update sent (what the write changes, never fewer); a
// record that holds other values once the settle time has passed was not updated. A deletion is
// found once the record is no longer listed. A unit's creation is found among the units that were
// not listed before it was sent (the pipeline's "before"), by its name. An affiliation is found once
// the card is listed as the customer's. A list that cannot be read tells nothing.

#include "app/data/models/pos/create_customer_model.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace CatalogueUpdate {

// What identifies a change: the record's id and the fields it sends (by the keys the record's list
// gives them), or that the record goes (a deletion).
rec::Json identity(const QString& id, rec::Json fields);
rec::Json deletionIdentity(const QString& id);

// Whether the listed record (a map, as its list gives it) holds every field sent: texts compared
// trimmed, numbers to the cent, absent and empty alike.
bool holdsFields(const rec::Json& listed, const rec::Json& fields);

// The category's update with the values of `model`.
WriteOrder categoryOrder(const QString& code, const CreateCategoryModel& model);
QString categoryTarget(const QString& code);

// The kind of that name (one of those above).
WriteKind writeKind(const char* kind);

} // namespace CatalogueUpdate
