/*
 * Reads the record of unsettled writes for the screens and puts the merchant's questions about
 * them in dialogs. A question about one write goes through state shared by the whole process: the
 * first asker opens the dialog, later ones wait for its signal, and a given answer is remembered
 * and passed to the record. Releasing a target builds on that question and then checks the record
 * again.
 */
#include "app/presentation/components/unsettled_write_prompts.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/config/app_themes.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/app_log.h"

#include <QHash>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorosignal.h>

// A record that cannot be read looks the same to the caller as a target without a write; the log
// alone tells them apart.
std::optional<UnsettledWrite> unsettledWriteOn(const QString& target)
{
    try {
        return UnsettledWrites::instance().on(target);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The record of unsettled writes cannot be read:" << error.what();
        return std::nullopt;
    }
}

// The strings are taken by value because the coroutine outlives the caller's expressions while the
// dialog is open. Without a navigator nothing can be asked, and the answer is false: do not send.
QCoro::Task<bool> askSendingAgain(QWidget* context, QString objectName, QString title, QString text, QString yesText)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(title, text);
    box->setObjectName(objectName);
    QPushButton* no = box->addAction(Texts::cancel(),
                                     objectName + QStringLiteral("No"));
    QPushButton* yes = box->addAction(yesText, objectName + QStringLiteral("Yes"));
    box->setDefaultAction(no); // the safe choice
    co_return co_await askYesOrNo(navigator, box, no, yes);
}

WriteResultMessage writeResultMessage(const WriteResult& result, const QString& kind, const QString& doneText)
{
    const QString text = writeResultText(result, kind, doneText);
    if (result.isDone())
        return {text, MessageKind::success};
    // Tested after success: a write that is not done and moved nothing is a failure, and whatever
    // remains, such as one still being checked, is told in the neutral kind.
    if (result.nothingMoved())
        return {text, MessageKind::failure};
    return {text, MessageKind::standard};
}

namespace {

// The question about one write, while it is open: whoever asks meanwhile waits for its answer.
class UndecidedQuestion : public QObject {
    Q_OBJECT
public:
    // Empty until the merchant answers, and still empty when the dialog closes without an answer;
    // true means "not recorded".
    std::optional<bool> answer;

signals:
    // Emitted once the dialog has closed, answered or not, so that those waiting are not left
    // suspended.
    void answered();
};

// By write: its id, target and first send (a record opened for a while, a test's, numbers its
// writes from 1 again).
struct UndecidedQuestions {
    QHash<QString, QPointer<UndecidedQuestion>> open;
    QHash<QString, bool> answered; // in this run
};

// Id 7 on target "a" gives "7|a|" and the first sending time. The milliseconds keep apart writes
// that share an id and a target within one second.
QString questionKey(const UnsettledWrite& write)
{
    return QString::number(write.id) + QLatin1Char('|') + write.target + QLatin1Char('|')
         + write.firstSent.toString(Qt::ISODateWithMs);
}

UndecidedQuestions& undecidedQuestions()
{
    static UndecidedQuestions questions;
    return questions;
}

} // namespace

void answerUndecidedWrite(UnsettledWrites& record, qint64 id, bool notRecorded)
{
    if (!record.find(id))
        return; // settled meanwhile
    record.decide(id, notRecorded ? WriteOutcome::notDone : WriteOutcome::done);
}

// Tries three ways in turn: the remembered answer, the question already open, then a new dialog.
// The write is taken by value so that it survives the wait.
QCoro::Task<bool> askAboutUndecidedWrite(QWidget* context, UnsettledWrite write)
{
    UndecidedQuestions& questions = undecidedQuestions();
    const QString key = questionKey(write);
    if (const auto earlier = questions.answered.constFind(key); earlier != questions.answered.cend())
        co_return *earlier;
    if (QPointer<UndecidedQuestion> open = questions.open.value(key)) {
        co_await qCoro(open.data(), &UndecidedQuestion::answered);
        // The question may be deleted by the time this resumes, hence the second look at the
        // pointer. One closed without an answer gives false.
        co_return open && open->answer.value_or(false);
    }
    QPointer<Navigator> navigator = Navigator::of(context);
    if (!navigator)
        co_return false; // nowhere to ask: nothing is decided
    auto* question = new UndecidedQuestion;
    questions.open.insert(key, question);
    const QString name = QStringLiteral("undecidedWrite");
    auto* box = new AlertDialogBox(undecidedWriteTitle(write), undecidedWriteText(write));
    box->setObjectName(name);
    QPushButton* recorded = box->addAction(Texts::cancel(), name + QStringLiteral("No"));
    QPushButton* notRecordedButton = box->addAction(
        Texts::notRecordedIMayDoIt(),
        name + QStringLiteral("Yes"));
    box->setDefaultAction(recorded); // the safe choice
    QPointer<AlertDialogBox> dialog(box);
    for (const auto& [button, answer] : {std::pair{recorded, false}, std::pair{notRecordedButton, true}}) {
        // A copy the lambda can keep: the clicks come long after the loop has ended.
        const bool given = answer;
        QObject::connect(button, &QPushButton::clicked, box, [dialog, navigator, given] {
            if (dialog && navigator)
                navigator->popRoute(dialog, given);
        });
    }
    const QVariant given = co_await navigator->showModal(box, RouteKind::dialog);
    // Taken out before the waiters are woken, so that a new asker does not join a question whose
    // dialog is closed.
    questions.open.remove(key);
    // A question closed without an answer (its screen went: a sign-out) decides nothing; the
    // write is asked about again in the next session.
    if (given.isValid()) {
        question->answer = given.toBool();
        questions.answered.insert(key, *question->answer);
        if (UnsettledWrites* record = UnsettledWrites::opened())
            answerUndecidedWrite(*record, write.id, *question->answer);
    }
    const bool notRecorded = question->answer.value_or(false);
    // The answer must be stored before this, since the waiters read it from the question;
    // deleteLater then leaves the object alive until control is back in the event loop.
    emit question->answered();
    question->deleteLater();
    co_return notRecorded;
}

// Refuses without asking when no record is open, when the earlier write is still in flight, or
// before its settle time.
QCoro::Task<bool> releaseUndecidedEarlierWrite(QWidget* context, UnsettledWrite earlier)
{
    UnsettledWrites* record = UnsettledWrites::opened();
    if (!record || earlier.inFlight || !record->isPastSettleTime(earlier))
        co_return false;
    const bool notRecorded = co_await askAboutUndecidedWrite(context, earlier);
    // The answer alone is not enough: as long as the record still finds the earlier write, the new
    // one is held back.
    co_return notRecorded && !record->find(earlier.id);
}

#include "unsettled_write_prompts.moc"
