#pragma once

// What the screens say of the writes of the record of unsettled writes, in the active language.
// Each kind's name comes from its declaration (WriteKind::label).

#include "app/data/writes/unsettled_writes.h"

#include <QString>

// An earlier write holds the target, so nothing was sent: "<the action> sent earlier is being
// checked until <time>: it may already be recorded." Past its settle time: "... could not be
// verified: check before doing it again." The time is the write's settle deadline, local, with
// its day when it is not today.
QString unsettledWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record = UnsettledWrites::instance());
// The write just sent got no answer that tells: "<the action> is being checked until <time>: it
// may already be recorded."
QString checkingWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record = UnsettledWrites::instance());

// What the merchant is told when a write settled without its screen: "<the action> was recorded."
// or "<the action> was not recorded: you may do it again."
QString settledWriteMessage(const UnsettledWrite& write, WriteOutcome outcome);
QString settledWriteMessage(const QString& kind, WriteOutcome outcome);

// The backend refused the write: its own words, or a plain refusal when it gave none.
QString refusedWriteMessage(const QString& kind, const QString& reason);
// Nothing reached the backend.
QString notSentWriteMessage(const QString& kind);
// The device could not keep the write (its disk is full...): nothing was sent.
QString notRecordedWriteMessage(const QString& kind);

// The merchant's question once a write's settle time has passed and nothing tells what became of
// it: its title and text.
QString undecidedWriteTitle(const UnsettledWrite& write);
QString undecidedWriteText(const UnsettledWrite& write);
