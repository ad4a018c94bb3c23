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

// Past its settle time, an earlier write on the target that no look-up could tell: asks the merchant
// whether it was recorded (the safe answer, the default) or not (then it is released and the new
// write may go). Gives true when the new write may be sent.
QCoro::Task<bool> releaseUndecidedEarlierWrite(QWidget* context, UnsettledWrite earlier);
