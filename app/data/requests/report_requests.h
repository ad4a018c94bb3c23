#pragma once

// Reports: the sales of a period, sellers, cash-ins, subscriptions and the finance book. One
// coroutine per endpoint; each returns its records, a flag, a number or a decoded map, or its
// failure value, and never throws to its caller. The request frame (request_frame.h) holds what
// they share: addresses, headers, 401 rules, logs.

#include "app/data/models/auth/caissier_model.h"
#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_texts.h"
#include "app/data/models/pos/subscription_models.h"
#include "app/data/models/pos/transaction_model.h"
#include "app/data/models/record.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ReportRequests {

// Dates are "yyyy-MM-dd" texts. The report, cash-in, subscription and finance lists give
// nothing when the reply, or any one of its items, cannot be read.
// The sales of a period, from the report's "sales" list.
QCoro::Task<std::optional<std::vector<SaleHistoryModel>>> getSalesReport(QString startDate,
                                                                          QString endDate);
// The sales of a period as their texts, handed to `runs` as the reply arrives (a day of tens of
// megabytes is never held whole); none when they all came, else why not (no reply, or an
// answer that is not the report: a report without its list of sales is none). After a
// failure, what `runs` was given is no list.
QCoro::Task<ReadFailure> readSalesReport(QString startDate, QString endDate, std::shared_ptr<SaleTextRuns> runs);
QCoro::Task<std::optional<std::vector<SaleHistoryModel>>>
getSalesReportBySeller(QString startDate, QString endDate, QString sellerId);
// The merchant's sellers and cashiers.
QCoro::Task<std::optional<std::vector<CaissierModel>>> getAllCaissiers();
QCoro::Task<std::optional<std::vector<TransactionModel>>> getTodayCashIn();
QCoro::Task<std::optional<std::vector<TransactionModel>>> getAllCashIn();
// Subscriptions sold to customers.
QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> getTodaySubscriptions();
QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> getAllSubscriptions();

QCoro::Task<std::optional<BeneficiaryFinanceSummary>> getFinanceSummary(QString startDate,
                                                                        QString endDate);
QCoro::Task<std::optional<std::vector<BeneficiaryFinanceModel>>> getFinances();
QCoro::Task<ReadResult<std::vector<BeneficiaryFinanceModel>>> readFinances();
// Records an income or an expense, as the write pipeline sends it (a refusal flag or another
// status is refused with the backend's words); empty texts and an absent or empty session id
// are left out.
QCoro::Task<SentWrite> sendFinance(rec::Number amount, QString category, QString description, QString reference,
                                   std::optional<QString> sessionId, std::optional<QString> storageLocationId,
                                   QString type);

} // namespace ReportRequests
