#include "app/data/writes/write_notices.h"

#include "app/config/app_localizations.h"
#include "app/data/writes/write_kinds.h"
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

// "06:16:30", or "17/12 06:16:30" when not today.
QString momentText(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    const QString time = QLocale::c().toString(local.time(), QStringLiteral("HH:mm:ss"));
    if (local.date() == currentLocalDateTime().date())
        return time;
    return QLocale::c().toString(local.date(), QStringLiteral("dd/MM")) + QLatin1Char(' ') + time;
}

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
    const QString until = momentText(record.settleDeadline(write));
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

QString notRecordedWriteMessage(const QString& kind)
{
    const ActionName name = actionName(kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    return AppLocalizations::of().choose(
        QStringLiteral("Cet appareil ne peut plus rien enregistrer (disque plein ?) : %1 n'a pas été envoyé%2.")
            .arg(name.french.left(1).toLower() + name.french.mid(1), e),
        QStringLiteral("This device cannot record anything (is its disk full?): %1 was not sent.")
            .arg(name.english.left(1).toLower() + name.english.mid(1)));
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
    const QString sent = momentText(write.firstSent);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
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
