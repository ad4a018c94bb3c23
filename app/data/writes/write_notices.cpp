/*
 * Turns the state of a write into the sentence a merchant reads, in the active language. Each
 * message starts from actionName(), which finds the kind's words and gender; the gender then picks
 * between two forms of a text, the one with the suffix 2 being the masculine. Notices about a
 * write still being checked also ask the record of unsettled writes for its settle time.
 * writeResultText() is the entry point for a finished send and passes each outcome to the matching
 * function. The last functions word a missing answer to a payment and need no kind.
 */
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
    // For a text that opens with the name, such as "The sale".
    QString shown;
    // The same name with a small first letter, for a text that has it mid-sentence, such as "the
    // sale".
    QString inside;
    bool feminine = false;
};

ActionName actionName(const QString& kind)
{
    // General words for a kind that is unknown or has no French words. The three values are
    // replaced together below, so the gender always belongs to the words in use.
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
    // Only the first letter changes: "La vente" gives "la vente", and capitals further on are
    // kept. The lowering comes before marked(), so it acts on the name's own first letter.
    return {TextCatalogue::marked(shown), TextCatalogue::marked(shown.left(1).toLower() + shown.mid(1)), feminine};
}

} // namespace

QString settleMomentText(const QDateTime& moment)
{
    // Converted before the date is read, so that the day is the local one: 23:30 UTC on 16/12 is
    // 00:30:00 on 17/12 one hour east, and shows without a date if the local day is the 17th.
    const QDateTime local = moment.toLocalTime();
    const QString time = QLocale::c().toString(local.time(), QStringLiteral("HH:mm:ss"));
    if (local.date() == currentLocalDateTime().date())
        return time;
    // The year is not shown, so moments on the same day of two different years read alike. The C
    // locale keeps the digits and separators the same whatever the system's language.
    return QLocale::c().toString(local.date(), QStringLiteral("dd/MM")) + QLatin1Char(' ') + time;
}

namespace {

QString pastNotice(const ActionName& name)
{
    return (name.feminine ? Texts::couldNotBeVerifiedCheckThe()
                          : Texts::couldNotBeVerifiedCheckThe2())
        .arg(name.shown);
}

// "<the action> is being checked until <time>: it may already be recorded." An earlier write
// holding the target adds that nothing was sent again.
QString notice(const UnsettledWrite& write, const UnsettledWrites& record, bool earlier)
{
    const ActionName name = actionName(write.kind);
    // Tested first because a passed deadline must not be announced as still to come. From then on
    // an earlier write and one just sent get the same text.
    if (record.isPastSettleTime(write))
        return pastNotice(name);
    const QString until = settleMomentText(record.settleDeadline(write));
    // The two values go in through one arg() call, which replaces both places in a single pass;
    // with chained calls, a "%2" inside the name would be taken for a place to fill.
    const QString checked =
        (name.feminine ? Texts::isBeingCheckedUntilItMay()
                       : Texts::isBeingCheckedUntilItMay2())
            .arg(name.shown, until);
    if (!earlier)
        return checked;
    return checked + QLatin1Char(' ') + Texts::nothingWasSentAgain();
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
    const ActionName name = actionName(write.kind);
    if (outcome == WriteOutcome::done)
        return (name.feminine ? Texts::wasRecorded()
                              : Texts::wasRecorded2())
            .arg(name.shown);
    if (outcome == WriteOutcome::notDone)
        return (name.feminine ? Texts::wasNotRecordedYouMayDo()
                              : Texts::wasNotRecordedYouMayDo2())
            .arg(name.shown);
    // An unknown outcome has no settled text, so it gets the checking notice, with the time taken
    // from the shared record.
    return checkingWriteNotice(write);
}

QString settledWriteMessage(const QString& kind, WriteOutcome outcome)
{
    // For callers that know only the kind. The done and notDone outcomes read nothing else; for
    // unknown, the write goes on to the record's settle-time functions, with the moment of this
    // call as its sending time.
    UnsettledWrite write;
    write.kind = kind;
    write.firstSent = currentLocalDateTime().toUTC();
    return settledWriteMessage(write, outcome);
}

QString refusedWriteMessage(const QString& kind, const QString& reason)
{
    // A reason made only of spaces counts as none; otherwise the backend's words are shown
    // trimmed, without the action's name.
    if (!reason.trimmed().isEmpty())
        return reason.trimmed();
    const ActionName name = actionName(kind);
    return (name.feminine ? Texts::wasRefusedByTheServer()
                          : Texts::wasRefusedByTheServer2())
        .arg(name.shown);
}

QString notSentWriteMessage(const QString& kind)
{
    const ActionName name = actionName(kind);
    // Uses the lower-case form, because this text has the name inside the sentence.
    return (name.feminine ? Texts::theServerCannotBeReachedWas()
                          : Texts::theServerCannotBeReachedWas2())
        .arg(name.inside);
}

QString notRecordedWriteMessage(const QString& kind, bool diskFull)
{
    const ActionName name = actionName(kind);
    if (diskFull)
        return (name.feminine
                    ? Texts::thisComputerSDiskIsFull()
                    : Texts::thisComputerSDiskIsFull2())
            .arg(name.inside);
    return (name.feminine ? Texts::thisComputerCouldNotKeepA()
                          : Texts::thisComputerCouldNotKeepA2())
        .arg(name.inside);
}

QString notKeptWriteMessage(const UnsettledWrite& write, bool diskFull)
{
    const ActionName name = actionName(write.kind);
    // These two texts have no masculine form: the same wording serves both genders.
    if (diskFull)
        return Texts::staysUnderCheckThisComputerS()
            .arg(name.shown);
    return Texts::staysUnderCheckThisComputerCould()
        .arg(name.shown);
}

QString undecidedWriteTitle(const UnsettledWrite& write)
{
    const ActionName name = actionName(write.kind);
    return (name.feminine ? Texts::couldNotBeVerified()
                          : Texts::couldNotBeVerified2())
        .arg(name.shown);
}

QString undecidedWriteText(const UnsettledWrite& write)
{
    const ActionName name = actionName(write.kind);
    const QString sent = settleMomentText(write.firstSent);
    // A look-alike changes the question: a record was found, and its reference helps the merchant
    // recognise it.
    if (write.lookAlike) {
        // Found, but nothing tells it from another till's same write.
        const QString reference = rec::anyTextOr(rec::at(*write.lookAlike, "reference")).trimmed();
        // The space and brackets travel with the reference: "A12" becomes " (A12)", while an empty
        // one adds nothing and leaves no stray brackets in the sentence.
        const QString found = reference.isEmpty() ? QString() : QStringLiteral(" (") + reference + QLatin1Char(')');
        // One arg() call again, here also because the reference comes from a stored record and may
        // hold a percent sign.
        return (name.feminine
                    ? Texts::sentAtGotNoClearAnswer()
                    : Texts::sentAtGotNoClearAnswer2())
            .arg(name.shown, sent, found);
    }
    return (name.feminine
                ? Texts::sentAtGotNoClearAnswer3()
                : Texts::sentAtGotNoClearAnswer4())
        .arg(name.shown, sent);
}

QString writeResultText(const WriteResult& result, const QString& kind, const QString& doneText)
{
    // There is no default case, so an outcome added to the enum without a case here would get the
    // checking text at the end.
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
        // Without a write attached there is no sending time to work from, so control leaves the
        // switch for the text built from the kind alone.
        if (result.write)
            return checkingWriteNotice(*result.write);
        break;
    case WriteResult::Outcome::held:
        // Held means that an earlier write has the target, hence the notice that adds that nothing
        // was sent again.
        if (result.write)
            return unsettledWriteNotice(*result.write);
        break;
    }
    // Settled by another screen's look-up while this one waited: what it became is told there.
    return settledWriteMessage(kind, WriteOutcome::unknown);
}

QString unansweredCause(std::optional<int> gatewayStatus)
{
    // Tests whether a status is present, not its value. The result has no closing words, as
    // callers may append the rest of the sentence.
    if (gatewayStatus)
        return Texts::theServerSGatewayAnsweredWith()
            .arg(*gatewayStatus);
    return Texts::theServerDidNotAnswer();
}

QString paymentRecordedWithoutAnswer(std::optional<int> gatewayStatus)
{
    // Joined without a separator, so the second text has to bring its own comma and space.
    return unansweredCause(gatewayStatus)
         + Texts::butThePaymentWasRecorded();
}

QString checkingPaymentWithoutAnswer(std::optional<int> gatewayStatus)
{
    // Only a gateway's status goes through unansweredCause() here; with no answer at all, one
    // complete text replaces both parts.
    if (gatewayStatus)
        return unansweredCause(gatewayStatus)
             + Texts::checkingThePayment();
    return Texts::noAnswerFromTheServerChecking();
}
