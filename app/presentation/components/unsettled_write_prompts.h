#pragma once

// What the screens that send writes through the record of unsettled writes share: reading the
// record, and asking whether to send again once an earlier write could not be verified.

#include "app/data/unsettled_writes.h"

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
