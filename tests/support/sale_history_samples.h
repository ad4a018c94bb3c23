#pragma once

// Sales as the backend reports them, and queued offline sales, for the sales history tests.

#include "app/data/models/record.h"

#include <QByteArray>
#include <QString>

namespace SaleSamples {

inline constexpr const char* kReportAddress = "https://tg.merchant-backend.test/api/TransactionsDays/GetSalesReport";
inline constexpr const char* kCreateAddress = "https://tg.merchant-backend.test/api/BeneficiaireTransaction/CreateTransaction";
// + "/" + the encoded reference or id
inline constexpr const char* kSearchAddress = "https://tg.merchant-backend.test/api/BeneficiaireTransaction/SearchSaleByReference";
inline constexpr const char* kSaleByIdAddress = "https://tg.merchant-backend.test/api/TransactionsDays/GetSaleTransaction";

// One reported sale with every key of the backend's sale record (22 keys, two lines of 18 keys,
// one payment of 32 keys; about 2.4 kB of text): id, reference (also its ticket), date text,
// total, status code, and one cash payment of paymentAmount (0: the report's payment lines
// without amounts). No customer.

rec::Json sale(const QString& id, const QString& reference, const QString& date, double total,
               const QString& statusCode = QStringLiteral("01"), double paymentAmount = 0);
// A sale's customer (put under "customer"), its id made from the seed.
rec::Json customer(const QString& seed);
// {"sales": [...]} of the given sales.
QByteArray report(const rec::Json& sales);
// A reference search's reply: isSuccess, the sale id, and the sale as its detail (none for null).
QByteArray searchReply(bool isSuccess, const QString& salesId, const rec::Json& detail, const QString& message = {});
// A sale queued by the selling screen: reference, sale id, amount, createdAt, method.
rec::Json queuedSale(const QString& reference, const QString& salesId, double amount, const QString& createdAt,
                     const QString& method = QStringLiteral("Cash"));

} // namespace SaleSamples
