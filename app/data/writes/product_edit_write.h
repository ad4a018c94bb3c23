#pragma once

// The product editor's save (kind "productEdit", target "product:<product id>", shared with the
// stock supplies: both set the product's stock). The save sends the whole product with a stock:
// the one the merchant typed, else the one the backend holds just before the send (the pipeline's
// "before", read then, never when the editor opened: sales and supplies move it meanwhile). A
// look-up finds the save when the product holds every field sent that the product list reads
// back (its texts, prices, switches, unit, deposit and stock) and the save changes one of them;
// anything else cannot tell (sales move the stock too), so past its settle time the merchant
// decides.

#include "app/data/models/pos/create_product_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct WriteKind;

namespace ProductEditWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "productEdit";

// What tells the save: the product, the typed stock (none: the one read before), its name and
// price, and every field it sends that the product list reads back ("fields").
rec::Json identity(const QString& productId, const CreateProductModel& model, std::optional<double> typedStock);
// The stock the save sends: the typed one, else the one read just before the send.
std::optional<double> stockSent(const rec::Json& identity);
// The save of `model` for the product (its id in the list, its reference in the address), with
// the typed stock or, without one, the stock read just before the send.
WriteOrder order(const QString& productId, const QString& reference, CreateProductModel model, std::optional<double> typedStock);

// What the backend holds of the product just before the save: its stock and the fields the save
// compares.
QCoro::Task<std::optional<rec::Json>> productBefore(rec::Json identity);
QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);
WriteKind writeKind();

} // namespace ProductEditWrite
