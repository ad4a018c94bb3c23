#pragma once

// The screen side of a write: how a form (a sheet, a page, a tab) sends a write through the
// pipeline (write_pipeline.h) and follows it until it settles, whoever settles it. A screen never
// listens to the record of unsettled writes itself: it declares what ends its form and uses this.
//
//   m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);   // or clearForm + setClear
//   m_write->bindButton(m_submit, [this] { return productChosen(); });
//   m_write->setNoticeLabel(m_beingChecked);                             // else told in a message
//   m_write->setTarget(StockSupplyWrite::target(productId));             // as the form's target changes
//   ... on the press:
//   const WriteResult result = co_await m_write->send(std::move(order));
//
// The action is busy while its write is sent, and held while a write on its target is being
// checked (this form's, another screen's, an earlier run's), with the pipeline's words ("... is being
// checked until 06:16:30", with the day when it is not today). A press while held sends nothing: the
// earlier write is looked up at once; past its settle time the merchant is asked first whether it
// was recorded, the safe answer being the default.
//
// When a write on the target settles (its own answer, a look-up, the merchant's answer):
//   done     the form that made it is cleared or closed, as it declared, and the write's follow-up
//            (a receipt, a balance, a summary) is shown once: nothing invites the same write again;
//   refused, not sent, not done
//            the action is given back, with the reason (the backend's words when it gave some).
// A write the action sent itself is told in its own words (setDoneText); one settled elsewhere is
// told by whoever settled it (the main screen tells what a look-up found).
//
// A screen showing several targets (a list of switches) gives the family of targets it shows
// (followTargets): the action tells each settle on them (settled), sends on any of them, and the
// rows ask heldOn/isSending while they are drawn.
//
// UI thread only.

#include "app/config/app_themes.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/write_follower.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

class WriteAction : public QObject {
    Q_OBJECT
public:
    // What ends the form once a write it made is done.
    enum class AfterDone {
        clearForm, // the form empties (setClear) and stays
        closeForm, // the form (a page, a sheet, a dialog) leaves the navigator
        keepForm,  // a page that shows the target reads it again (settled) and offers what is left
    };
    using Tell = std::function<void(const QString& text, MessageKind kind)>;
    using FollowUp = std::function<void(const rec::Json& record, const UnsettledWrite& write)>;

    // The action of `form` (its parent unless an owner is given), over the process's pipeline unless
    // another is given. A state holder that sends writes for its screen owns one without a form.
    WriteAction(QWidget* form, AfterDone afterDone, WritePipeline* pipeline = nullptr, QObject* owner = nullptr);

    // ---- what the form declares

    // clearForm: empties the form (its fields back to their start). closeForm: what is done before
    // the form leaves, when anything is.
    void setClear(std::function<void()> clear) { m_clear = std::move(clear); }
    // closeForm: the result the form's opener gets as it leaves (none by default).
    void setCloseResult(const QVariant& result) { m_closeResult = result; }
    // The button that makes the write: enabled only while the form is ready (`ready`, none: always),
    // nothing is being sent and nothing holds the target. A BusyButton shows its loader meanwhile.
    void bindButton(BusyButton* button, std::function<bool()> ready = {});
    void bindButton(QAbstractButton* button, std::function<bool()> ready = {});
    // Where the held notice stands while a write holds the target (hidden otherwise); without one,
    // the notice is told in a message when the result comes and when a press is held.
    void setNoticeLabel(QLabel* label);
    // While a write that is no longer on its way holds the target, a press looks the write up at
    // once and sends nothing, also past its settle time once the look-up says it was not recorded
    // (the next press sends). The bound button stays offered then, as `checkText` ("Vérifier la
    // création"), `pressText` otherwise; without texts its label is the form's.
    void offerCheckWhileHeld(const QString& checkText = {}, const QString& pressText = {});
    // The message of a write of this form answered done (none, or an empty text: nothing said).
    void setDoneText(std::function<QString(const WriteResult&)> text) { m_doneText = std::move(text); }
    void setDoneText(const QString& text);
    // What a refusal without words of the backend's own says (the pipeline's plain refusal, by
    // default).
    void setRefusedText(const QString& text) { m_refusedText = text; }
    // How the form tells the merchant (a message over the page, by default).
    void setTell(Tell tell) { m_tell = std::move(tell); }
    // False: the results of the action's own writes are told by whoever sent them (a request state
    // machine's states); what holds a press back is still told.
    void tellResults(bool tells) { m_tellsResults = tells; }
    // How a result is told once the form went while its write was sent (on the page beneath); none,
    // by default: nothing is told then. It must not touch the form.
    void setTellAfterGone(Tell tell) { m_tellAfterGone = std::move(tell); }
    // What follows a done write (a receipt, a balance to pay, a summary), shown once: for the
    // form's own answer, and for a write on the target found done while the form is open.
    void setFollowUp(FollowUp followUp) { m_followUp = std::move(followUp); }
    // A screen that shows several targets: every target `follows` accepts is followed (settled).
    void followTargets(WriteFollower::Follows follows);

    // What the form's next write acts on (a form shows one target at a time); redraws the action.
    void setTarget(const QString& target);
    QString target() const { return m_target; }

    // ---- the press

    // Sends the write on its target (which becomes the form's target unless the action follows a
    // family of targets). Nothing is sent while a write on the target is sent or being checked: the
    // result is then `held` (with the earlier write when there is one) and the notice is told.
    QCoro::Task<WriteResult> send(WriteOrder order);
    // The same, as a function for a request state machine whose write events take one: the form
    // holds and follows the write the machine sends for it.
    WriteSender sender();

    // The write holding the form's target (or `target`) is looked up at once (past its settle
    // time, looked up and then asked about, the safe answer being the default), its notice told;
    // nothing is sent. True once nothing holds the target.
    QCoro::Task<bool> checkHeld(QString target = {});
    // The write holding `target` is looked up at once and its answer awaited, its notice told while
    // it still cannot tell; nothing is asked, nothing sent. Gives what it now is (notDone when
    // nothing holds the target).
    QCoro::Task<WriteOutcome> lookUpHeld(QString target);

    // ---- what the form shows

    bool isSending() const { return isSending(m_target); }
    bool isSending(const QString& target) const { return m_sending.contains(target) || m_asking.contains(target); }
    // The write that holds the form's target (or `target`), if any.
    std::optional<UnsettledWrite> heldBy() const { return heldOn(m_target); }
    std::optional<UnsettledWrite> heldOn(const QString& target) const;
    // Whether a press would send: nothing being sent, and the target free (or held past its settle
    // time by a write nothing could tell, which a press asks about first).
    bool mayPress() const { return mayPressOn(m_target); }
    bool mayPressOn(const QString& target) const;
    // Whether a press would look the held write up (offerCheckWhileHeld) rather than send.
    bool pressChecks() const;
    // The pipeline's words for the write holding the target; empty when none holds it.
    QString notice() const;
    // Whether a write on the target settled done in this run: a page built from data read before
    // it reads the target again before offering anything on it.
    bool settledDoneSince() const { return m_follower->lastDoneOn(m_target).has_value(); }
    WriteFollower* follower() const { return m_follower; }
    // Redraws the bound button and notice (the form's readiness changed).
    void refresh();

signals:
    // Sending or holding changed: the form redraws what depends on it.
    void changed();
    // A write on a followed target settled elsewhere than in this action's own send (a look-up,
    // another screen, the merchant), after the form was ended (done) or given back (not done).
    void settled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);
    // The action's own send ended with this result, after it was told and the form ended.
    void finished(const WriteResult& result);

private:
    WritePipeline& pipeline() const;
    UnsettledWrites* record() const { return m_follower->record(); }
    bool follows(const QString& target) const;
    void onSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held);
    // An earlier write holds the target: true once it no longer does and the write may be sent
    // (past its settle time, looked up once more and the merchant said it was not recorded).
    QCoro::Task<bool> releaseEarlier(UnsettledWrite earlier);
    // The write a press found holding the target is looked up at once; what it became is told.
    QCoro::Task<WriteOutcome> checkPressed(UnsettledWrite write);
    // The follow-up the record kept for the write is shown: it leaves the record.
    void takeFollowUp(qint64 writeId);
    // The form ends after a done write: cleared, closed or kept.
    void endForm();
    void showFollowUp(const rec::Json& held, const UnsettledWrite& write);
    void tell(const QString& text, MessageKind kind) const;
    QString noticeOf(const UnsettledWrite& write) const;
    // What a press held back by the write is told: nothing was sent again.
    QString pressNotice(const UnsettledWrite& write) const;
    void armDeadline(const std::optional<UnsettledWrite>& held);
    // What the form says of its own write's result that was not done.
    QString resultText(const WriteResult& result, const QString& kind) const;

    QPointer<QWidget> m_form;
    AfterDone m_afterDone;
    WritePipeline* m_pipeline;
    WriteFollower* m_follower;
    QString m_target;
    WriteFollower::Follows m_family;
    QSet<QString> m_sending; // the pipeline sends a write of the action's on these
    QSet<QString> m_asking;  // an earlier write on these is looked up or asked about before a send
    std::optional<qint64> m_ownUnknown; // this form's write left unknown: its notice says so
    // The writes this form made that were left unknown, by id, with their target: each is followed
    // until it settles, whatever target the form shows meanwhile (its fields changed, a list it
    // chose from was read again), so that the form that made it still ends once it is done.
    QHash<qint64, QString> m_madeUnknown;

    QPointer<BusyButton> m_busyButton;
    QPointer<QAbstractButton> m_button;
    std::function<bool()> m_ready;
    QPointer<QLabel> m_notice;
    bool m_offersCheck = false;
    QString m_checkText;
    QString m_pressText;
    QTimer* m_deadline;

    std::function<void()> m_clear;
    QVariant m_closeResult;
    std::function<QString(const WriteResult&)> m_doneText;
    QString m_refusedText;
    Tell m_tell;
    Tell m_tellAfterGone;
    bool m_tellsResults = true;
    FollowUp m_followUp;
};
