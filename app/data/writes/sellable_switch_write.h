#pragma once

// The on/off switch that puts a product or a supplement on sale online or takes it off (kinds
// "productSwitch" and "supplementSwitch", targets "productSwitch:<id>" and "supplementSwitch:<id>").
// The backend toggles: the request carries no wanted state, so a second press sent while the
// first's outcome is unknown could undo it. The item's "isSellable" in its list is read just
// before the send (the pipeline's "before"); a look-up reads the list again (toggle_evidence.h).

#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace SellableSwitchWrite {

// The kinds' names, as stored in the record of unsettled writes.
inline constexpr const char* productSwitch = "productSwitch";
inline constexpr const char* supplementSwitch = "supplementSwitch";

enum class Item { product, supplement };

QString kindName(Item item);
QString target(Item item, const QString& id);
WriteOrder order(Item item, const QString& id);
// The product id a write of either kind switches; empty for another kind.
QString idOf(const UnsettledWrite& write);

WriteKind productWriteKind();
WriteKind supplementWriteKind();

} // namespace SellableSwitchWrite
