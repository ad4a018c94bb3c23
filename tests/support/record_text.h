/*
 * Gives each record kind a textOf() overload that reduces it to a short string for a table column.
 * resultText() falls back on these for types it does not format itself, including the items of
 * lists and optionals, so a new record kind needs an overload here before it can appear in a
 * table. The texts are compared with expected columns, so changing a format changes what the
 * tables must contain.
 */
#pragma once

// How the backend's records read in the endpoint tables (support/result_text.h): one short text
// per record kind, the field that tells one record from another.

#include "app/data/requests/account_requests.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/requests/order_requests.h"
#include "app/data/requests/register_requests.h"
#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/ticketing_requests.h"

#include <QLatin1Char>
#include <QString>
#include <QStringList>

// The quotes keep an empty string visible and tell text apart from words such as nothing or true.
inline QString textOf(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
// Joined without quotes or brackets, so an empty list reads as an empty text.
inline QString textOf(const QStringList& list) { return list.join(QLatin1Char(',')); }
inline QString textOf(const MobilePermissions& rights) { return textOf(rights.permissions); }

inline QString textOf(const ResultModel& r)
{
    // Both values go in through one arg() call, so a percent sign followed by a digit in the
    // message is not taken for a placeholder. A success with the message Saved reads "record ok
    // Saved".
    return QStringLiteral("record %1 %2").arg(r.isSuccess ? "ok" : "refused", r.message);
}
inline QString textOf(const StorageLocationModel& r)
{
    return QStringLiteral("record %1 %2").arg(r.isSuccess ? "ok" : "refused", r.message);
}
inline QString textOf(const CaissierModel& r) { return r.beneficiaryUserAccountId; }

inline QString textOf(const ProductCategoryModel& r) { return r.categoryCode; }
inline QString textOf(const ProductModel& r) { return r.productId; }
inline QString textOf(const ConsigneContainer& r) { return r.productId; }
inline QString textOf(const BeneficiaryUnitModel& r) { return r.id; }
inline QString textOf(const TaxModel& r) { return r.code; }

// A write's request as the write pipeline reads its reply: "done", "refused: <words>", "not sent"
// or "unknown".
inline QString textOf(const SentWrite& sent)
{
    // There is no default case, which lets the compiler warn about a verdict added later. unknown
    // leaves the switch for the final return, which also covers a value outside the enumeration.
    switch (sent.verdict) {
    case SentWrite::Verdict::done: return QStringLiteral("done");
    case SentWrite::Verdict::refused: return QStringLiteral("refused: ") + sent.reason;
    case SentWrite::Verdict::notSent: return QStringLiteral("not sent");
    case SentWrite::Verdict::unknown: break;
    }
    return QStringLiteral("unknown");
}

inline QString textOf(const CashierSaleItem& r) { return r.saleId; }
inline QString textOf(const SaleHistoryModel& r) { return r.saleId; }
inline QString textOf(const TransactionModel& r) { return r.beneficiaryTransactionId; }
// Only the outcome and the message are shown; other fields of the reply do not take part in the
// comparison.
inline QString textOf(const TransactionResponseModel& r) { return (r.isSuccess ? "ok: " : "refused: ") + r.message; }
inline QString textOf(const CashInSaleResult& r) { return (r.isSuccess ? "ok: " : "refused: ") + r.message; }
inline QString textOf(const SubscriptionHistoryModel& r)
{
    // The transaction's id and the number of subscriptions, not their content: T1 with two of them
    // reads "T1/2".
    return r.transaction.beneficiaryTransactionId + QLatin1Char('/') + QString::number(r.subscriptions.size());
}

// The balance alone stands for the summary.
inline QString textOf(const BeneficiaryFinanceSummary& r) { return r.balance.toString(); }
inline QString textOf(const BeneficiaryFinanceModel& r)
{
    // A missing category reads as a dash, as in "F7:-", whereas an empty one leaves nothing after
    // the colon.
    return r.beneficiaryFinanceId + QLatin1Char(':') + r.category.value_or("-");
}
inline QString textOf(const CashRegisterSessionModel& r) { return r.id + QLatin1Char(':') + r.status; }
inline QString textOf(const CashRegisterSessionSummaryModel& r)
{
    // The difference follows the session id, so a table checks the computed gap and not only which
    // session came back.
    return r.sessionId + QLatin1Char(':') + r.difference.toString();
}

inline QString textOf(const PackageSummary& r) { return r.code; }
// Details add the number of contents to the code, as in "PK:3"; the summary above gives the code
// alone.
inline QString textOf(const PackageDetails& r) { return r.code + QLatin1Char(':') + QString::number(r.contents.size()); }
inline QString textOf(const ServicePackageSummary& r) { return r.id; }
inline QString textOf(const ServicePackageDetails& r)
{
    return r.id + QLatin1Char(':') + QString::number(r.contents.size());
}
inline QString textOf(const CustomerServicePackageModel& r)
{
    // Identified by the sale's reference, followed by the number of services.
    return r.saleReference + QLatin1Char(':') + QString::number(r.services.size());
}
