#include "app/data/writes/write_notices.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/now_source.h"

#include <QLocale>

namespace {

// A kind's name in the language in force, as the start of a sentence and inside one, and whether
// French takes it as feminine (the texts then agree with it).
struct ActionName {
    QString shown;
    QString inside;
    bool feminine = false;
};

ActionName actionName(const QString& kind)
{
    QString french = QStringLiteral("L'opération");
    QString english = QStringLiteral("The operation");
    bool feminine = true;
    if (const WriteKind* declared = WriteKinds::find(kind); declared && !declared->french.isEmpty()) {
        french = declared->french;
        english = declared->english;
        feminine = declared->feminine;
    }
    // The kinds' names are written beside their declarations, in both languages.
    const QString shown = TextCatalogue::activeLanguage() == TextLanguage::french ? french : english;
    return {TextCatalogue::marked(shown), TextCatalogue::marked(shown.left(1).toLower() + shown.mid(1)), feminine};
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
    const AppLocalizations& l = AppLocalizations::of();
    return (name.feminine ? l.choose(QStringLiteral("%1 n'a pas pu être vérifiée : vérifiez dans l'historique avant de recommencer."),
                                     QStringLiteral("%1 could not be verified: check the history before doing it again."))
                          : l.choose(QStringLiteral("%1 n'a pas pu être vérifié : vérifiez dans l'historique avant de recommencer."),
                                     QStringLiteral("%1 could not be verified: check the history before doing it again.")))
        .arg(name.shown);
}

// "<the action> is being checked until <time>: it may already be recorded." An earlier write
// holding the target adds that nothing was sent again.
QString notice(const UnsettledWrite& write, const UnsettledWrites& record, bool earlier)
{
    const ActionName name = actionName(write.kind);
    if (record.isPastSettleTime(write))
        return pastNotice(name);
    const AppLocalizations& l = AppLocalizations::of();
    const QString until = settleMomentText(record.settleDeadline(write));
    const QString checked =
        (name.feminine ? l.choose(QStringLiteral("%1 est en cours de vérification jusqu'à %2 : elle a peut-être déjà été enregistrée."),
                                  QStringLiteral("%1 is being checked until %2: it may already be recorded."))
                       : l.choose(QStringLiteral("%1 est en cours de vérification jusqu'à %2 : il a peut-être déjà été enregistré."),
                                  QStringLiteral("%1 is being checked until %2: it may already be recorded.")))
            .arg(name.shown, until);
    if (!earlier)
        return checked;
    return checked + QLatin1Char(' ') + l.choose(QStringLiteral("Rien n'a été envoyé à nouveau."), QStringLiteral("Nothing was sent again."));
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
    if (outcome == WriteOutcome::done)
        return (name.feminine ? l.choose(QStringLiteral("%1 a bien été enregistrée."), QStringLiteral("%1 was recorded."))
                              : l.choose(QStringLiteral("%1 a bien été enregistré."), QStringLiteral("%1 was recorded.")))
            .arg(name.shown);
    if (outcome == WriteOutcome::notDone)
        return (name.feminine ? l.choose(QStringLiteral("%1 n'a pas été enregistrée : vous pouvez recommencer."),
                                         QStringLiteral("%1 was not recorded: you may do it again."))
                              : l.choose(QStringLiteral("%1 n'a pas été enregistré : vous pouvez recommencer."),
                                         QStringLiteral("%1 was not recorded: you may do it again.")))
            .arg(name.shown);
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
    if (!reason.trimmed().isEmpty())
        return reason.trimmed();
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(kind);
    return (name.feminine ? l.choose(QStringLiteral("%1 a été refusée par le serveur."), QStringLiteral("%1 was refused by the server."))
                          : l.choose(QStringLiteral("%1 a été refusé par le serveur."), QStringLiteral("%1 was refused by the server.")))
        .arg(name.shown);
}

QString notSentWriteMessage(const QString& kind)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(kind);
    return (name.feminine ? l.choose(QStringLiteral("Le serveur est injoignable : %1 n'a pas été envoyée. Vous pouvez réessayer."),
                                     QStringLiteral("The server cannot be reached: %1 was not sent. You may try again."))
                          : l.choose(QStringLiteral("Le serveur est injoignable : %1 n'a pas été envoyé. Vous pouvez réessayer."),
                                     QStringLiteral("The server cannot be reached: %1 was not sent. You may try again.")))
        .arg(name.inside);
}

QString notRecordedWriteMessage(const QString& kind, bool diskFull)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(kind);
    if (diskFull)
        return (name.feminine
                    ? l.choose(QStringLiteral("Le disque de cet ordinateur est plein : %1 n'a pas été envoyée. Libérez de la place, puis réessayez."),
                               QStringLiteral("This computer's disk is full: %1 was not sent. Free some space, then try again."))
                    : l.choose(QStringLiteral("Le disque de cet ordinateur est plein : %1 n'a pas été envoyé. Libérez de la place, puis réessayez."),
                               QStringLiteral("This computer's disk is full: %1 was not sent. Free some space, then try again.")))
            .arg(name.inside);
    return (name.feminine ? l.choose(QStringLiteral("Cet ordinateur n'a pas pu garder trace de l'envoi : %1 n'a pas été envoyée. Réessayez."),
                                     QStringLiteral("This computer could not keep a trace of the sending: %1 was not sent. Try again."))
                          : l.choose(QStringLiteral("Cet ordinateur n'a pas pu garder trace de l'envoi : %1 n'a pas été envoyé. Réessayez."),
                                     QStringLiteral("This computer could not keep a trace of the sending: %1 was not sent. Try again.")))
        .arg(name.inside);
}

QString notKeptWriteMessage(const UnsettledWrite& write, bool diskFull)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    if (diskFull)
        return l.choose(QStringLiteral("%1 reste en vérification : le disque de cet ordinateur est plein. Libérez de la place."),
                        QStringLiteral("%1 stays under check: this computer's disk is full. Free some space."))
            .arg(name.shown);
    return l.choose(QStringLiteral("%1 reste en vérification : cet ordinateur n'a pas pu noter la réponse du serveur."),
                    QStringLiteral("%1 stays under check: this computer could not note the server's answer."))
        .arg(name.shown);
}

QString undecidedWriteTitle(const UnsettledWrite& write)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    return (name.feminine ? l.choose(QStringLiteral("%1 n'a pas pu être vérifiée"), QStringLiteral("%1 could not be verified"))
                          : l.choose(QStringLiteral("%1 n'a pas pu être vérifié"), QStringLiteral("%1 could not be verified")))
        .arg(name.shown);
}

QString undecidedWriteText(const UnsettledWrite& write)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    const QString sent = settleMomentText(write.firstSent);
    if (write.lookAlike) {
        // Found, but nothing tells it from another till's same write.
        const QString reference = rec::anyTextOr(rec::at(*write.lookAlike, "reference")).trimmed();
        const QString found = reference.isEmpty() ? QString() : QStringLiteral(" (") + reference + QLatin1Char(')');
        return (name.feminine
                    ? l.choose(QStringLiteral("%1 envoyée à %2 n'a reçu aucune réponse claire du serveur. Une vente identique y est "
                                              "enregistrée%3, mais rien ne dit qu'elle vient de cette caisse plutôt que d'une autre. "
                                              "Vérifiez dans l'historique. Tant que vous ne savez pas, elle est prise pour celle-ci : "
                                              "ne refaites la vente que si elle vient d'une autre caisse."),
                               QStringLiteral("%1 sent at %2 got no clear answer from the server. An identical sale is recorded there%3, "
                                              "but nothing tells it comes from this till rather than another. Check the history. Until "
                                              "you know, it is taken as this one: sell again only if it comes from another till."))
                    : l.choose(QStringLiteral("%1 envoyé à %2 n'a reçu aucune réponse claire du serveur. Une vente identique y est "
                                              "enregistrée%3, mais rien ne dit qu'elle vient de cette caisse plutôt que d'une autre. "
                                              "Vérifiez dans l'historique. Tant que vous ne savez pas, elle est prise pour celle-ci : "
                                              "ne refaites la vente que si elle vient d'une autre caisse."),
                               QStringLiteral("%1 sent at %2 got no clear answer from the server. An identical sale is recorded there%3, "
                                              "but nothing tells it comes from this till rather than another. Check the history. Until "
                                              "you know, it is taken as this one: sell again only if it comes from another till.")))
            .arg(name.shown, sent, found);
    }
    return (name.feminine
                ? l.choose(QStringLiteral("%1 envoyée à %2 n'a reçu aucune réponse claire du serveur, qui l'a peut-être enregistrée. "
                                          "Vérifiez dans l'historique. Tant que vous ne savez pas, considérez-la comme enregistrée : "
                                          "ne la refaites que si elle n'y figure pas."),
                           QStringLiteral("%1 sent at %2 got no clear answer from the server, which may have recorded it. Check the "
                                          "history. Until you know, take it as recorded: do it again only if it is not there."))
                : l.choose(QStringLiteral("%1 envoyé à %2 n'a reçu aucune réponse claire du serveur, qui l'a peut-être enregistré. "
                                          "Vérifiez dans l'historique. Tant que vous ne savez pas, considérez-le comme enregistré : "
                                          "ne le refaites que s'il n'y figure pas."),
                           QStringLiteral("%1 sent at %2 got no clear answer from the server, which may have recorded it. Check the "
                                          "history. Until you know, take it as recorded: do it again only if it is not there.")))
        .arg(name.shown, sent);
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
