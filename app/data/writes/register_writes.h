#pragma once

// The register's writes: an opening, a closing, a deposit and a withdrawal. A deposit or a
// withdrawal acts on its session ("register:<session id>"): while one is unknown, no other is sent
// in that session. An opening and a closing contradict each other: both act on the register
// ("register").

#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

struct WriteKind;
struct WriteOrder;

// Whether a closing whose reply was lost went through, from the session being closed and the
// current session asked again afterwards: not done while that same session is still as it was;
// done once it is no longer current or no longer open; unknown without an answer.
WriteOutcome closedByNow(const std::optional<CashRegisterSessionModel>& closing,
                         const WriteLookUp<CashRegisterSessionModel>& current);

namespace RegisterWrites {

// The kinds' names, as stored in the record of unsettled writes.
inline constexpr const char* registerOpen = "registerOpen";
inline constexpr const char* registerClose = "registerClose";
inline constexpr const char* registerDeposit = "registerDeposit";
inline constexpr const char* registerWithdrawal = "registerWithdrawal";

QString sessionTarget(const QString& sessionId);
QString registerTarget();

// What identifies each write for its look-up.
rec::Json openingIdentity(const std::optional<CashRegisterSessionModel>& before);
rec::Json closingIdentity(const std::optional<CashRegisterSessionModel>& closing);
// The ids of the finance operations listed just before (none when the list did not come: then a
// movement found cannot be told from an earlier one alike).
rec::Json movementIdentity(const QString& sessionId, const QString& type, double amount, const std::optional<QString>& description,
                           const std::optional<std::vector<BeneficiaryFinanceModel>>& listedBefore);

// The look-ups of the register's writes, by kind: an opening by the current session (open, and not
// the one current before it); a closing by the session it closed (no longer current and open); a
// deposit or a withdrawal by a finance operation of its type and amount that was not listed before
// it was sent (and of its description when one was sent: the backend fills in one of its own when
// none is), no answer without that list.
QCoro::Task<WriteLookUp<rec::Json>> lookUpOpening(UnsettledWrite write);
QCoro::Task<WriteLookUp<rec::Json>> lookUpClosing(UnsettledWrite write);
QCoro::Task<WriteLookUp<rec::Json>> lookUpMovement(UnsettledWrite write);

// Whether an operation listed after a movement was sent may be that movement.
bool mayBeMovement(const BeneficiaryFinanceModel& operation, const rec::Json& identity);

// The register's writes as the pipeline sends them; `send` is the register owner's request (which
// also takes the session a done opening or closing answers with).
using RegisterRequest = std::function<QCoro::Task<SentWrite>()>;
WriteOrder openingOrder(const std::optional<CashRegisterSessionModel>& before, RegisterRequest send);
WriteOrder closingOrder(const std::optional<CashRegisterSessionModel>& closing, RegisterRequest send);
// A deposit or a withdrawal ("Deposit", "Withdrawal": `type`) of the session; the operations
// listed before it are read by the pipeline just before the send.
WriteOrder movementOrder(const QString& sessionId, const QString& type, double amount, const std::optional<QString>& description,
                         RegisterRequest send);

WriteKind openingWriteKind();
WriteKind closingWriteKind();
WriteKind depositWriteKind();
WriteKind withdrawalWriteKind();

} // namespace RegisterWrites
