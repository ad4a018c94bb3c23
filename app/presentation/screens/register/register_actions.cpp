/*
 * Runs the register's sheets as coroutines. Each session action checks that it can go ahead,
 * builds a sheet with a submit function, and awaits the sheet. On submit, openCounted(),
 * closeCounted() or sendMovement() hands the sheet's WriteSender to the session provider, awaits
 * the outcome and reports it on the screen. Screen and provider are held in QPointers across these
 * waits, because either may be destroyed meanwhile.
 */
#include "app/presentation/screens/register/register_actions.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/register_writes.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/register/cash_count_sheet.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/register/session_summary_dialog.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <QPointer>
#include <QWidget>

namespace RegisterActions {

namespace {

// Calling an empty std::function throws, so a caller that passes none is simply not told.
void tellRunning(const std::function<void(bool)>& running, bool value)
{
    if (running)
        running(value);
}

// True, with the earlier write's notice shown on `screen`, while a write is recorded on `target`:
// no sheet is opened for another.
bool heldBack(QWidget* screen, const QString& target)
{
    const std::optional<UnsettledWrite> write = unsettledWriteOn(target);
    if (write)
        snackBar(screen, unsettledWriteNotice(*write), messageOptions(MessageKind::failure));
    return write.has_value();
}

// Says what became of a write on `screen`: `doneText` when done, else the pipeline's words.
void tellResult(QWidget* screen, const WriteResult& result, const char* kind, const QString& doneText)
{
    // An empty `doneText` makes success silent; any other result still gets its message.
    if (result.isDone() && doneText.isEmpty())
        return;
    const WriteResultMessage message = writeResultMessage(result, QString::fromLatin1(kind), doneText);
    snackBar(screen, message.text, messageOptions(message.kind));
}

// Parameters are taken by value so that they live in the coroutine's own frame: references could
// dangle once the co_await suspends.
QCoro::Task<> openCounted(QPointer<QWidget> screen, QPointer<CashRegisterSessionProvider> holder, CashCountSheet::Count count,
                          std::function<void(bool)> running, WriteSender send)
{
    // Nobody signed in and a record without a device id both end up as an empty string, and are
    // refused alike.
    const QString deviceId = signedInRecord() ? signedInRecord()->deviceId.value_or(QString()) : QString();
    // Comes before tellRunning(), so a refusal never puts the screen in its busy state.
    if (deviceId.isEmpty()) {
        snackBar(screen, Texts::terminalIdNotFoundPleaseLog());
        co_return;
    }
    if (!holder)
        co_return;
    tellRunning(running, true);
    const WriteResult result = co_await holder->openCounted(count.denominations, count.notes, count.total, std::move(send));
    // With the screen gone, both the end of `running` and the message are dropped. The provider is
    // not used after the wait, so it needs no second check.
    if (!screen)
        co_return;
    tellRunning(running, false);
    tellResult(screen, result, RegisterWrites::registerOpen, Texts::sessionOpened());
}

// The outcome leaves by one of two ways: a summary goes into `closed`, for closeSession() to show
// later, and anything else becomes a message at once.
QCoro::Task<> closeCounted(QPointer<QWidget> screen, QPointer<CashRegisterSessionProvider> holder, double amount,
                           std::optional<QString> notes, std::function<void(bool)> running,
                           std::shared_ptr<std::optional<CashRegisterSessionSummaryModel>> closed, WriteSender send)
{
    if (!holder)
        co_return;
    tellRunning(running, true);
    const CashRegisterSessionProvider::Closing closing = co_await holder->closeCounted(amount, std::move(notes), std::move(send));
    if (!screen)
        co_return;
    tellRunning(running, false);
    // A close that is done but brought no summary takes the else branch, where
    // closedWithoutSummary() is the success text.
    if (closing.result.isDone() && closing.summary)
        *closed = closing.summary; // shown once the sheet is gone
    else
        tellResult(screen, closing.result, RegisterWrites::registerClose, SessionOutcomeTexts::closedWithoutSummary());
}

QCoro::Task<> sendMovement(QPointer<QWidget> screen, QPointer<CashRegisterSessionProvider> holder, FinanceType type, double amount,
                           std::optional<QString> description, std::function<void(bool)> running, WriteSender send)
{
    if (!holder)
        co_return;
    // Any type other than recettes is treated as a withdrawal. The direction travels in this flag,
    // and the amount is passed on unchanged.
    const bool deposit = type == FinanceType::recettes;
    tellRunning(running, true);
    const WriteResult result = co_await holder->addMovement(deposit, amount, std::move(description), std::move(send));
    if (!screen)
        co_return;
    tellRunning(running, false);
    tellResult(screen, result, deposit ? RegisterWrites::registerDeposit : RegisterWrites::registerWithdrawal,
               Texts::operationSaved());
}

} // namespace

QCoro::Task<> openSession(QWidget* screen, CashRegisterSessionProvider* owner, std::function<void(bool)> running)
{
    Navigator* navigator = Navigator::of(screen);
    // heldBack() stands last because it shows a notice: it runs only when the navigator and the
    // owner are there.
    if (!navigator || !owner || heldBack(screen, RegisterWrites::registerTarget()))
        co_return;
    QPointer<QWidget> self(screen);
    QPointer<CashRegisterSessionProvider> holder(owner);
    // The lambda is not a coroutine itself; it returns the task of openCounted(), which holds its
    // own copies and does not need the captures afterwards. `running` is copied, not moved,
    // because the sheet may submit again after a failure.
    auto* sheet = new CashCountSheet([self, holder, running](CashCountSheet::Count count, WriteSender send) {
        return openCounted(self, holder, std::move(count), running, std::move(send));
    });
    ModalOptions options;
    options.sheetHeight = 0.92;
    co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
}

QCoro::Task<> closeSession(QWidget* screen, CashRegisterSessionProvider* owner, std::function<void(bool)> running)
{
    Navigator* navigator = Navigator::of(screen);
    // Does nothing, and says nothing, without a navigator, an owner or a current session; only a
    // write still recorded on the register gets a notice.
    if (!navigator || !owner || !owner->currentSession() || heldBack(screen, RegisterWrites::registerTarget()))
        co_return;
    QPointer<QWidget> self(screen);
    QPointer<CashRegisterSessionProvider> holder(owner);
    // Shared between the submit coroutine, which fills it, and this one, which reads it after the
    // sheet. It stays empty when the close fails or brings no summary.
    auto closed = std::make_shared<std::optional<CashRegisterSessionSummaryModel>>();
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("closeSessionSheet"), Texts::closeCashRegisterSession(),
         Texts::countedCashAmount(), Texts::notes()},
        &SessionAmountSheet::checkCountedAmount,
        [self, holder, running, closed](double amount, std::optional<QString> notes, WriteSender send) {
            return closeCounted(self, holder, amount, std::move(notes), running, closed, std::move(send));
        });
    // The same target that heldBack() looked at above; the two must stay equal for the check and
    // the sheet to concern the same write.
    sheet->setUnsettledTarget(RegisterWrites::registerTarget());
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    // Only this close's summary, once its sheet has gone.
    if (self && *closed) {
        // The first dereference goes through the shared pointer, the second through the optional,
        // which the condition has just found filled.
        const CashRegisterSessionSummaryModel summary = **closed;
        co_await showSessionSummary(self, summary);
    }
}

QCoro::Task<> addCashMovement(QWidget* screen, CashRegisterSessionProvider* owner, FinanceType type, std::function<void(bool)> running)
{
    Navigator* navigator = Navigator::of(screen);
    if (!navigator)
        co_return;
    // Unlike openSession() and closeSession(), a missing owner or session is told to the user
    // here. The test also protects the read of currentSession()->id that follows.
    if (!owner || !owner->currentSession()) {
        snackBar(screen, Texts::noOpenSessionForThisOperation());
        co_return;
    }
    // No other deposit or withdrawal in the session while one is unknown.
    const QString target = RegisterWrites::sessionTarget(owner->currentSession()->id);
    // Tested on the target of this session, not on registerTarget() as opening and closing do.
    if (heldBack(screen, target))
        co_return;
    const bool deposit = type == FinanceType::recettes;
    QPointer<QWidget> self(screen);
    QPointer<CashRegisterSessionProvider> holder(owner);
    // One sheet serves both directions: only the title depends on `deposit`, while `type` is
    // captured so that sendMovement() can choose the operation.
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("cashMovementSheet"), deposit ? Texts::cashDeposit() : Texts::cashWithdrawal(),
         Texts::amount(), Texts::description()},
        &SessionAmountSheet::checkMovementAmount,
        [self, holder, type, running](double amount, std::optional<QString> description, WriteSender send) {
            return sendMovement(self, holder, type, amount, std::move(description), running, std::move(send));
        });
    sheet->setUnsettledTarget(target);
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
}

// The dialog is built only once a navigator is found, so without one no widget is left without an
// owner. The summary is taken by value to outlive the caller's copy during the wait.
QCoro::Task<> showSessionSummary(QWidget* screen, CashRegisterSessionSummaryModel summary)
{
    if (Navigator* navigator = Navigator::of(screen))
        co_await navigator->showModal(sessionSummaryDialog(summary), RouteKind::dialog);
}

} // namespace RegisterActions
