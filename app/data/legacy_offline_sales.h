#pragma once

#include "app/data/models/record.h"

#include <QVariant>

#include <optional>
#include <vector>

// The queued sales kept in the preference "offLineCashSales" by an earlier storage scheme and by
// the sale flow's fall-back: JSON text of an array, or a stored list of texts. Every element that
// is a JSON object, or a text holding the JSON text of an object, is one sale, in order; other
// elements are skipped. None when the value is absent, of another kind, blank text, not JSON or
// not an array.
std::optional<std::vector<rec::Json>> readLegacyOfflineSales(const QVariant& stored);
RECORD_READER(readLegacyOfflineSales(stored))
