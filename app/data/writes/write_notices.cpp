#include "app/data/writes/write_notices.h"

#include "app/config/app_localizations.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/now_source.h"

#include <QLocale>

namespace {

struct ActionName {
    QString french;
    bool feminine = false;
    QString english;
};

ActionName actionName(const QString& kind)
{
    if (const WriteKind* declared = WriteKinds::find(kind); declared && !declared->french.isEmpty())
        return {declared->french, declared->feminine, declared->english};
    return {QStringLiteral("L'opération"), true, QStringLiteral("The operation")};
}

} // namespace

QString settleMomentText(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    const QString time = QLocale::c().toString(local.time(), QStringLiteral("HH:mm:ss"));
    if (local.date() == currentLocalDateTime().date())
        return time;
    return QLocale::c().toString(local.date(), QStringLiteral("dd/MM")) + QLatin1Char(' ') + time;
}

namespace {

QString pastNotice(const ActionName& name)
{
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    return AppLocalizations::of().choose(
        QStringLiteral("%1 n'a pas pu être vérifié%2 : vérifiez dans l'historique avant de recommencer.").arg(name.french, e),
        QStringLiteral("%1 could not be verified: check the history before doing it again.").arg(name.english));
}

// "<the action> is being checked until <time>: it may already be recorded." An earlier write
// holding the target adds that nothing was sent again.
QString notice(const UnsettledWrite& write, const UnsettledWrites& record, bool earlier)
{
    const ActionName name = actionName(write.kind);
    if (record.isPastSettleTime(write))
        return pastNotice(name);
    const QString until = settleMomentText(record.settleDeadline(write));
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    return AppLocalizations::of().choose(
        QStringLiteral("%1 est en cours de vérification jusqu'à %2 : %3 a peut-être déjà été enregistré%4.%5")
            .arg(name.french, until, name.feminine ? QStringLiteral("elle") : QStringLiteral("il"), e,
                 earlier ? QStringLiteral(" Rien n'a été envoyé à nouveau.") : QString()),
        QStringLiteral("%1 is being checked until %2: it may already be recorded.%3")
            .arg(name.english, until, earlier ? QStringLiteral(" Nothing was sent again.") : QString()));
}

} // namespace

QString unsettledWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record)
{
    return notice(write, record, true);
}

QString checkingWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record)
{
    return notice(write, record, false);
}

QString settledWriteMessage(const UnsettledWrite& write, WriteOutcome outcome)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    if (outcome == WriteOutcome::done)
        return l.choose(QStringLiteral("%1 a bien été enregistré%2.").arg(name.french, e),
                        QStringLiteral("%1 was recorded.").arg(name.english));
    if (outcome == WriteOutcome::notDone)
        return l.choose(QStringLiteral("%1 n'a pas été enregistré%2 : vous pouvez recommencer.").arg(name.french, e),
                        QStringLiteral("%1 was not recorded: you may do it again.").arg(name.english));
    return checkingWriteNotice(write);
}

QString settledWriteMessage(const QString& kind, WriteOutcome outcome)
{
    UnsettledWrite write;
    write.kind = kind;
    write.firstSent = currentLocalDateTime().toUTC();
    return settledWriteMessage(write, outcome);
}

QString refusedWriteMessage(const QString& kind, const QString& reason)
{
    const ActionName name = actionName(kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    if (!reason.trimmed().isEmpty())
        return reason.trimmed();
    return AppLocalizations::of().choose(QStringLiteral("%1 a été refusé%2 par le serveur.").arg(name.french, e),
                                         QStringLiteral("%1 was refused by the server.").arg(name.english));
}

QString notSentWriteMessage(const QString& kind)
{
    const ActionName name = actionName(kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    return AppLocalizations::of().choose(
        QStringLiteral("Le serveur est injoignable : %1 n'a pas été envoyé%2. Vous pouvez réessayer.")
            .arg(name.french.left(1).toLower() + name.french.mid(1), e),
        QStringLiteral("The server cannot be reached: %1 was not sent. You may try again.")
            .arg(name.english.left(1).toLower() + name.english.mid(1)));
}

QString notRecordedWriteMessage(const QString& kind, bool diskFull)
{
    const ActionName name = actionName(kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    const QString french = name.french.left(1).toLower() + name.french.mid(1);
    const QString english = name.english.left(1).toLower() + name.english.mid(1);
    if (diskFull)
        return AppLocalizations::of().choose(
            QStringLiteral("Le disque de cet ordinateur est plein : %1 n'a pas été envoyé%2. Libérez de la place, puis réessayez.")
                .arg(french, e),
            QStringLiteral("This computer's disk is full: %1 was not sent. Free some space, then try again.").arg(english));
    return AppLocalizations::of().choose(
        QStringLiteral("Cet ordinateur n'a pas pu garder trace de l'envoi : %1 n'a pas été envoyé%2. Réessayez.").arg(french, e),
        QStringLiteral("This computer could not keep a trace of the sending: %1 was not sent. Try again.").arg(english));
}

QString notKeptWriteMessage(const UnsettledWrite& write, bool diskFull)
{
    const ActionName name = actionName(write.kind);
    if (diskFull)
        return AppLocalizations::of().choose(
            QStringLiteral("%1 reste en vérification : le disque de cet ordinateur est plein. Libérez de la place.").arg(name.french),
            QStringLiteral("%1 stays under check: this computer's disk is full. Free some space.").arg(name.english));
    return AppLocalizations::of().choose(
        QStringLiteral("%1 reste en vérification : cet ordinateur n'a pas pu noter la réponse du serveur.").arg(name.french),
        QStringLiteral("%1 stays under check: this computer could not note the server's answer.").arg(name.english));
}

QString undecidedWriteTitle(const UnsettledWrite& write)
{
    const ActionName name = actionName(write.kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    return AppLocalizations::of().choose(QStringLiteral("%1 n'a pas pu être vérifié%2").arg(name.french, e),
                                         QStringLiteral("%1 could not be verified").arg(name.english));
}

QString undecidedWriteText(const UnsettledWrite& write)
{
    const ActionName name = actionName(write.kind);
    const QString sent = settleMomentText(write.firstSent);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    if (write.lookAlike) {
        // Found, but nothing tells it from another till's same write.
        const QString reference = rec::anyTextOr(rec::at(*write.lookAlike, "reference")).trimmed();
        const QString found = reference.isEmpty() ? QString() : QStringLiteral(" (") + reference + QLatin1Char(')');
        return AppLocalizations::of().choose(
            QStringLiteral("%1 envoyé%2 à %3 n'a reçu aucune réponse claire du serveur. Une vente identique y est enregistrée%4, "
                           "mais rien ne dit qu'elle vient de cette caisse plutôt que d'une autre. Vérifiez dans l'historique. "
                           "Tant que vous ne savez pas, elle est prise pour celle-ci : ne refaites la vente que si elle vient "
                           "d'une autre caisse.")
                .arg(name.french, e, sent, found),
            QStringLiteral("%1 sent at %2 got no clear answer from the server. An identical sale is recorded there%3, but nothing "
                           "tells it comes from this till rather than another. Check the history. Until you know, it is taken "
                           "as this one: sell again only if it comes from another till.")
                .arg(name.english, sent, found));
    }
    return AppLocalizations::of().choose(
        QStringLiteral("%1 envoyé%2 à %3 n'a reçu aucune réponse claire du serveur, qui l'a peut-être enregistré%2. "
                       "Vérifiez dans l'historique. Tant que vous ne savez pas, considérez-l%4 comme enregistré%2 : "
                       "ne l%4 refaites que si %5 n'y figure pas.")
            .arg(name.french, e, sent, name.feminine ? QStringLiteral("a") : QStringLiteral("e"),
                 name.feminine ? QStringLiteral("elle") : QStringLiteral("il")),
        QStringLiteral("%1 sent at %2 got no clear answer from the server, which may have recorded it. Check the history. "
                       "Until you know, take it as recorded: do it again only if it is not there.")
            .arg(name.english, sent));
}

QString writeResultText(const WriteResult& result, const QString& kind, const QString& doneText)
{
    switch (result.outcome) {
    case WriteResult::Outcome::done:
        return doneText;
    case WriteResult::Outcome::refused:
        return refusedWriteMessage(kind, result.reason);
    case WriteResult::Outcome::notSent:
        return notSentWriteMessage(kind);
    case WriteResult::Outcome::notDone:
        return settledWriteMessage(kind, WriteOutcome::notDone);
    case WriteResult::Outcome::notRecorded:
        return notRecordedWriteMessage(kind, result.diskFull);
    case WriteResult::Outcome::unknown:
        if (result.write)
            return checkingWriteNotice(*result.write);
        break;
    case WriteResult::Outcome::held:
        if (result.write)
            return unsettledWriteNotice(*result.write);
        break;
    }
    // Settled by another screen's look-up while this one waited: what it became is told there.
    return settledWriteMessage(kind, WriteOutcome::unknown);
}

QString unansweredCause(std::optional<int> gatewayStatus)
{
    const AppLocalizations& l = AppLocalizations::of();
    if (gatewayStatus)
        return l.choose(QStringLiteral("La passerelle du serveur a répondu par une erreur (%1)"),
                        QStringLiteral("The server's gateway answered with an error (%1)"))
            .arg(*gatewayStatus);
    return l.choose(QStringLiteral("Le serveur n'a pas répondu"), QStringLiteral("The server did not answer"));
}

QString paymentRecordedWithoutAnswer(std::optional<int> gatewayStatus)
{
    return unansweredCause(gatewayStatus)
         + AppLocalizations::of().choose(QStringLiteral(", mais le paiement a bien été enregistré."),
                                         QStringLiteral(", but the payment was recorded."));
}

QString checkingPaymentWithoutAnswer(std::optional<int> gatewayStatus)
{
    const AppLocalizations& l = AppLocalizations::of();
    if (gatewayStatus)
        return unansweredCause(gatewayStatus)
             + l.choose(QStringLiteral(" : vérification du paiement…"), QStringLiteral(": checking the payment…"));
    return l.choose(QStringLiteral("Pas de réponse du serveur : vérification du paiement…"),
                    QStringLiteral("No answer from the server: checking the payment…"));
}
