#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/presentation/screens/history/finance_type.h"

#include <qcoro/qcorotask.h>

#include <functional>

class CashRegisterSessionProvider;
class QWidget;

// What every screen that opens or closes the register, or puts cash in or takes it out, shows
// and asks: one count sheet, one close sheet, one deposit and withdrawal sheet, one summary, and
// the same words, whichever screen it is (the selling screen, the history's band). The register's
// one owner, as the screen was handed it (`owner`), does the work; nothing is done without it.
// The messages go to `screen`.
// `running`, when not empty, is told when the owner's request starts and ends (a screen's busy
// state follows its own request). Each returns once its sheet is gone.
namespace RegisterActions {

// The count sheet: a counted fund opens a session ("Session ouverte"); the sheet stays open,
// busy, until the answer and keeps its counts on a failure.
QCoro::Task<> openSession(QWidget* screen, CashRegisterSessionProvider* owner, std::function<void(bool)> running);
// The close sheet ("Montant compté en caisse", notes); a closed session shows its summary once the
// sheet is gone. Nothing without a current session.
QCoro::Task<> closeSession(QWidget* screen, CashRegisterSessionProvider* owner, std::function<void(bool)> running);
// The deposit (recettes) or withdrawal (depenses) sheet for the current session; "Aucune session
// ouverte pour cette opération." without one.
QCoro::Task<> addCashMovement(QWidget* screen, CashRegisterSessionProvider* owner, FinanceType type, std::function<void(bool)> running);
QCoro::Task<> showSessionSummary(QWidget* screen, CashRegisterSessionSummaryModel summary);

} // namespace RegisterActions
