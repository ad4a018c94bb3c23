#include "app/presentation/screens/register/register_actions.h"

#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/register/cash_count_sheet.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/register/session_summary_dialog.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"

#include <QPointer>
#include <QWidget>

namespace RegisterActions {

namespace {

QString tr2(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

void showFailure(QWidget* screen)
{
    snackBar(screen, tr2("Une erreur est survenue. Veuillez réessayer s'il vous plaît.", "Something went wrong. Please try again."),
             messageOptions(MessageKind::failure));
}

void tellRunning(const std::function<void(bool)>& running, bool value)
{
    if (running)
        running(value);
}

QCoro::Task<WriteOutcome> openCounted(QPointer<QWidget> screen, CashCountSheet::Count count, Clock& clock,
                                      std::function<void(bool)> running)
{
    const QString deviceId = currentAuth ? currentAuth->deviceId.value_or(QString()) : QString();
    if (deviceId.isEmpty()) {
        snackBar(screen, tr2("Identifiant du terminal introuvable. Veuillez vous reconnecter.", "Terminal ID not found. Please log in again."));
        co_return WriteOutcome::notDone;
    }
    CashRegisterSessionProvider* holder = owner(screen);
    if (!holder) {
        showFailure(screen);
        co_return WriteOutcome::notDone;
    }
    tellRunning(running, true);
    const WriteOutcome outcome = co_await holder->openCounted(screen, count.denominations, count.notes, count.total, clock);
    if (!screen)
        co_return outcome;
    tellRunning(running, false);
    if (outcome == WriteOutcome::done)
        snackBar(screen, tr2("Session ouverte", "Session opened"), messageOptions(MessageKind::success));
    else if (outcome == WriteOutcome::notDone)
        showFailure(screen);
    co_return outcome;
}

QCoro::Task<WriteOutcome> closeCounted(QPointer<QWidget> screen, double amount, std::optional<QString> notes, Clock& clock,
                                       std::function<void(bool)> running,
                                       std::shared_ptr<std::optional<CashRegisterSessionSummaryModel>> closed)
{
    CashRegisterSessionProvider* holder = owner(screen);
    if (!holder)
        co_return WriteOutcome::notDone;
    tellRunning(running, true);
    const CashRegisterSessionProvider::Closing closing = co_await holder->closeCounted(screen, amount, std::move(notes), clock);
    if (!screen)
        co_return closing.outcome;
    tellRunning(running, false);
    if (closing.outcome == WriteOutcome::done) {
        if (closing.summary)
            *closed = closing.summary; // shown once the sheet is gone
        else
            snackBar(screen, SessionOutcomeTexts::closedWithoutSummary(), messageOptions(MessageKind::success));
    } else if (closing.outcome == WriteOutcome::notDone) {
        showFailure(screen);
    }
    co_return closing.outcome;
}

QCoro::Task<WriteOutcome> sendMovement(QPointer<QWidget> screen, FinanceType type, double amount, std::optional<QString> description,
                                       Clock& clock, std::function<void(bool)> running)
{
    CashRegisterSessionProvider* holder = owner(screen);
    if (!holder)
        co_return WriteOutcome::notDone;
    tellRunning(running, true);
    const WriteOutcome outcome = co_await holder->addMovement(screen, type == FinanceType::recettes, amount, std::move(description), clock);
    if (!screen)
        co_return outcome;
    tellRunning(running, false);
    if (outcome == WriteOutcome::done)
        snackBar(screen, tr2("Opération enregistrée", "Operation saved"), messageOptions(MessageKind::success));
    else if (outcome == WriteOutcome::notDone)
        showFailure(screen);
    co_return outcome;
}

} // namespace

CashRegisterSessionProvider* owner(const QWidget* screen)
{
    RootRegistry* registry = screen ? RootRegistry::of(screen) : nullptr;
    if (!registry || !registry->isRegistered(RootHolder::cashRegisterSessionProvider))
        return nullptr;
    return &registry->get<CashRegisterSessionProvider>();
}

QCoro::Task<> openSession(QWidget* screen, Clock& clock, std::function<void(bool)> running)
{
    Navigator* navigator = Navigator::of(screen);
    if (!navigator || !owner(screen) || RegisterWrites::heldBack(screen, RegisterWrites::registerTarget()))
        co_return;
    QPointer<QWidget> self(screen);
    Clock* pauses = &clock;
    auto* sheet = new CashCountSheet([self, pauses, running](CashCountSheet::Count count) -> QCoro::Task<WriteOutcome> {
        if (!self)
            co_return WriteOutcome::notDone;
        co_return co_await openCounted(self, std::move(count), *pauses, running);
    });
    ModalOptions options;
    options.sheetHeight = 0.92;
    co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
}

QCoro::Task<> closeSession(QWidget* screen, Clock& clock, std::function<void(bool)> running)
{
    Navigator* navigator = Navigator::of(screen);
    CashRegisterSessionProvider* holder = owner(screen);
    if (!navigator || !holder || !holder->currentSession() || RegisterWrites::heldBack(screen, RegisterWrites::registerTarget()))
        co_return;
    QPointer<QWidget> self(screen);
    Clock* pauses = &clock;
    auto closed = std::make_shared<std::optional<CashRegisterSessionSummaryModel>>();
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("closeSessionSheet"), tr2("Fermer la session de caisse", "Close cash register session"),
         tr2("Montant compté en caisse", "Counted cash amount"), QStringLiteral("Notes")},
        &SessionAmountSheet::checkCountedAmount,
        [self, pauses, running, closed](double amount, std::optional<QString> notes) -> QCoro::Task<WriteOutcome> {
            if (!self)
                co_return WriteOutcome::notDone;
            co_return co_await closeCounted(self, amount, std::move(notes), *pauses, running, closed);
        });
    sheet->setUnsettledTarget(RegisterWrites::registerTarget());
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    // Only this close's summary, once its sheet has gone.
    if (self && *closed) {
        const CashRegisterSessionSummaryModel summary = **closed;
        co_await showSessionSummary(self, summary);
    }
}

QCoro::Task<> addCashMovement(QWidget* screen, FinanceType type, Clock& clock, std::function<void(bool)> running)
{
    Navigator* navigator = Navigator::of(screen);
    CashRegisterSessionProvider* holder = owner(screen);
    if (!navigator)
        co_return;
    if (!holder || !holder->currentSession()) {
        snackBar(screen, tr2("Aucune session ouverte pour cette opération.", "No open session for this operation."));
        co_return;
    }
    // No other deposit or withdrawal in the session while one is unknown.
    const QString target = RegisterWrites::sessionTarget(holder->currentSession()->id);
    if (RegisterWrites::heldBack(screen, target))
        co_return;
    const bool deposit = type == FinanceType::recettes;
    QPointer<QWidget> self(screen);
    Clock* pauses = &clock;
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("cashMovementSheet"), deposit ? tr2("Dépôt en caisse", "Cash deposit") : tr2("Retrait de caisse", "Cash withdrawal"),
         tr2("Montant", "Amount"), QStringLiteral("Description")},
        &SessionAmountSheet::checkMovementAmount,
        [self, type, pauses, running](double amount, std::optional<QString> description) -> QCoro::Task<WriteOutcome> {
            if (!self)
                co_return WriteOutcome::notDone;
            co_return co_await sendMovement(self, type, amount, std::move(description), *pauses, running);
        });
    sheet->setUnsettledTarget(target);
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
}

QCoro::Task<> showSessionSummary(QWidget* screen, CashRegisterSessionSummaryModel summary)
{
    if (Navigator* navigator = Navigator::of(screen))
        co_await navigator->showModal(sessionSummaryDialog(summary), RouteKind::dialog);
}

} // namespace RegisterActions
