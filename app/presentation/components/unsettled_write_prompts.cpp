#include "app/presentation/components/unsettled_write_prompts.h"

#include "app/config/app_localizations.h"
#include "app/config/app_themes.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/app_log.h"

#include <QPushButton>

std::optional<UnsettledWrite> unsettledWriteOn(const QString& target)
{
    try {
        return UnsettledWrites::instance().on(target);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The record of unsettled writes cannot be read:" << error.what();
        return std::nullopt;
    }
}

QCoro::Task<bool> askSendingAgain(QWidget* context, QString objectName, QString title, QString text, QString yesText)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(title, text);
    box->setObjectName(objectName);
    QPushButton* no = box->addAction(AppLocalizations::of().choose(QStringLiteral("Annuler"), QStringLiteral("Cancel")),
                                     objectName + QStringLiteral("No"));
    QPushButton* yes = box->addAction(yesText, objectName + QStringLiteral("Yes"));
    box->setDefaultAction(no); // the safe choice
    co_return co_await askYesOrNo(navigator, box, no, yes);
}

WriteResultMessage writeResultMessage(const WriteResult& result, const QString& kind, const QString& doneText)
{
    switch (result.outcome) {
    case WriteResult::Outcome::done:
        return {doneText, MessageKind::success};
    case WriteResult::Outcome::refused:
        return {refusedWriteMessage(kind, result.reason), MessageKind::failure};
    case WriteResult::Outcome::notSent:
        return {notSentWriteMessage(kind), MessageKind::failure};
    case WriteResult::Outcome::notDone:
        return {settledWriteMessage(kind, WriteOutcome::notDone), MessageKind::failure};
    case WriteResult::Outcome::notRecorded:
        return {notRecordedWriteMessage(kind), MessageKind::failure};
    case WriteResult::Outcome::unknown:
        if (result.write)
            return {checkingWriteNotice(*result.write), MessageKind::standard};
        break;
    case WriteResult::Outcome::held:
        if (result.write)
            return {unsettledWriteNotice(*result.write), MessageKind::standard};
        break;
    }
    // Settled by another screen's look-up while this one waited: what it became is told there.
    return {settledWriteMessage(kind, WriteOutcome::unknown), MessageKind::standard};
}

QCoro::Task<bool> releaseUndecidedEarlierWrite(QWidget* context, UnsettledWrite earlier)
{
    UnsettledWrites* record = UnsettledWrites::opened();
    if (!record || earlier.inFlight || !record->isPastSettleTime(earlier))
        co_return false;
    const AppLocalizations& l = AppLocalizations::of();
    const bool notRecorded = co_await askSendingAgain(
        context, QStringLiteral("undecidedWrite"), undecidedWriteTitle(earlier), undecidedWriteText(earlier),
        l.choose(QStringLiteral("Pas enregistré : recommencer"), QStringLiteral("Not recorded: do it again")));
    if (!notRecorded)
        co_return false;
    if (const std::optional<UnsettledWrite> still = record->find(earlier.id))
        record->decide(still->id, WriteOutcome::notDone);
    co_return true;
}
