#pragma once

// What the catalogue's creation screens (product, package, customer) do around a creation that
// goes through the record of unsettled writes (see CatalogueCreation).

#include "app/data/writes/catalogue_creation_write.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace CatalogueCreationFlow {

// The record's creation of that item not settled yet, if any.
std::optional<UnsettledWrite> earlierOf(const CatalogueCreation::Sent& sent);

enum class Next {
    send, // nothing recorded on the item (or the merchant judged the earlier creation not made)
    made, // the earlier creation was found: the item exists
    told, // nothing to send: what is being checked, or that it was not made, was said
};
// Before a creation is sent: an earlier creation of the item still recorded is looked up at once
// (nothing is sent meanwhile); while it cannot tell before its settle time, its notice is shown;
// past the settle time, the merchant may send again after saying so, "Annuler" being the default.
QCoro::Task<Next> beforeSending(QWidget* context, CatalogueCreation::Sent sent);

// The reply a create tab sheet reads (see CreateItemSheet::runCreation) for what became of a
// creation: success under successKey, a plain note while it is being checked, else the backend's
// refusal (or nothing: the generic failure).
std::optional<rec::Json> sheetReply(const CatalogueCreation::Result& result, const char* successKey);

} // namespace CatalogueCreationFlow
