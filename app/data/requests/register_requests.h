#pragma once

// The cash register: its session, the cash put in and taken out, and the merchant's till flags. One
// coroutine per endpoint; each returns its records, a flag, a number or a decoded map, or its
// failure value, and never throws to its caller. The request frame (request_frame.h) holds what
// they share: addresses, headers, 401 rules, logs.

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace RegisterRequests {

// The current cash-register session (also for an opening or a closing whose reply was lost):
// found with the session the backend holds as current (open or not), absent when it answered
// that there is none (404), unknown on anything else (no reply, another status, a reply that cannot be read).
QCoro::Task<WriteLookUp<CashRegisterSessionModel>> lookUpCurrentCashRegisterSession();
// The opening and the closing as the write pipeline sends them: the session, the summary.
// denominationDetails holds one {"denomination", "count"} map per banknote or coin counted;
// absent or empty texts and an empty list are left out.
QCoro::Task<SentWrite> sendSessionOpening(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                          QString deviceId, std::optional<QString> notes, qint64 openingAmount);
QCoro::Task<SentWrite> sendSessionClosing(rec::Number closingAmount, std::optional<QString> notes);
// Cash put into ("Deposit") or taken out of ("Withdrawal") the drawer of the open session, as the
// write pipeline sends it: the finance record.
QCoro::Task<SentWrite> sendCashMovement(rec::Number amount, std::optional<QString> description, QString type);

// The merchant's automatic cash-register flag, found in the reply itself or under
// "isAutomaticCashRegister", "data" or "result"; nothing when no flag is found.
QCoro::Task<std::optional<bool>> getAutomaticCashRegister(QString beneficiaryId);
QCoro::Task<bool> updateAutomaticCashRegister(bool isAutomaticCashRegister);
QCoro::Task<std::optional<bool>> getAllowedDoublePrintValue();
QCoro::Task<bool> updateAllowedDoublePrint(bool allowed);

} // namespace RegisterRequests
