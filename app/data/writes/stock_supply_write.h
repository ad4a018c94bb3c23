#pragma once

// A stock supply of a product (kind "stockSupply", target "product:<product id>", shared by every
// write that changes the product's stock). The backend keeps
// no list of supplies: the product's stock is what tells. It is read just before the supply is
// sent (the pipeline's "before"); a look-up finds the supply when the stock is that plus the
// quantity sent. Any other stock cannot tell (sales move the stock too), so a supply is never
// taken as not made from the stock: past its settle time the merchant decides.

#include "app/data/models/pos/store_product_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct WriteKind;
struct WriteOrder;

namespace StockSupplyWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "stockSupply";

QString target(const QString& productId);
rec::Json identity(const QString& productId, double quantity);

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);

// The product as the backend lists it now; none when the list did not come or does not hold it.
QCoro::Task<std::optional<ProductModel>> productNow(QString productId);

// The product's stock in the backend's list now ({"stock": ...}); none when the list did not come
// or does not hold the product of the identity's "productId".
QCoro::Task<std::optional<rec::Json>> stockBefore(rec::Json identity);

// The supply as the pipeline sends it.
WriteOrder order(const QString& productId, qint64 quantity);
WriteKind writeKind();

} // namespace StockSupplyWrite
