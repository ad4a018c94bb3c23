#pragma once

// The edit of a sale's lines while it awaits its cash-in (kind "pendingSaleEdit", target
// "sale:<id>", shared with its cancellation and cash-in). The sale's lines are read just before
// the send (the pipeline's "before"); a look-up reads the sale again: its lines are those sent
// (each product with its quantity, in any order) is done; they are still those it had is not done
// yet; anything else (other lines, another sale's copy, no answer) tells nothing.

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

struct WriteKind;
struct WriteOrder;

namespace PendingSaleEditWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "pendingSaleEdit";

QString target(const QString& saleId);
rec::Json identity(const QString& saleId, const std::vector<SaleProduct>& lines);
// The sale as the backend holds it after the edit, from what a done write holds: the sale the
// reply carried or a look-up read; none when it carried none (read the sale again).
std::optional<SaleHistoryModel> saleOf(const rec::Json& record, const QString& saleId);

// The edit of the sale's lines as the pipeline sends it.
WriteOrder order(const QString& saleId, const std::vector<SaleProduct>& lines);
QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);
WriteKind writeKind();

} // namespace PendingSaleEditWrite
