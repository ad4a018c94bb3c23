#pragma once

// What the screens that send writes through the record of unsettled writes share: reading the
// record, and asking whether to send again once an earlier write could not be verified.

#include "app/data/writes/unsettled_writes.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// The write recorded on target; none when there is none, or when the record cannot be read (then
// no write can be entered either, so none is sent).
std::optional<UnsettledWrite> unsettledWriteOn(const QString& target);

// Past its settle time an earlier write that no look-up could tell: asks whether to send again
// (title, text, and the sending button's label). "Annuler" is the default (Enter, focus). The
// dialog is named objectName, its buttons objectName + "No" and objectName + "Yes".
QCoro::Task<bool> askSendingAgain(QWidget* context, QString objectName, QString title, QString text, QString yesText);

struct WriteResult;
enum class MessageKind;

// What a screen says of a write's result, and in which colour: done (its own success text, given),
// refused (the backend's words), nothing sent, not kept on the device, being checked, or held by an
// earlier write.
struct WriteResultMessage {
    QString text;
    MessageKind kind;
};
WriteResultMessage writeResultMessage(const WriteResult& result, const QString& kind, const QString& doneText);

// A write no look-up could tell (past its settle time, or a look-alike nothing tells from another
// till's): asks the merchant once, wherever the question comes from (the main screen, the screen
// that sends on its target), whether it was recorded (the safe answer, the default: Enter, focus)
// or not, and settles it so (UnsettledWrites::decide): its target is released either way. A
// second asker while the question is open joins it and gets its answer; a write already answered
// in this run is not asked about again (its answer is given). Gives true when the merchant answered
// "not recorded". The dialog is named "undecidedWrite", its buttons "undecidedWriteNo" (recorded)
// and "undecidedWriteYes" (not recorded).
QCoro::Task<bool> askAboutUndecidedWrite(QWidget* context, UnsettledWrite write);

// What the merchant's answer does to the write (asked or not: a test answers as the merchant
// would): "not recorded" settles it not done, "recorded" done; a write that leaves only on the
// backend's evidence (a queued sale) taken as recorded stays held and looked up.
void answerUndecidedWrite(UnsettledWrites& record, qint64 id, bool notRecorded);

// An earlier write on the target that no look-up could tell, past its settle time: asks the merchant
// about it (askAboutUndecidedWrite) and gives true when the new write may be sent (the earlier one
// was not recorded). Before its settle time nothing is asked and the answer is false.
QCoro::Task<bool> releaseUndecidedEarlierWrite(QWidget* context, UnsettledWrite earlier);
