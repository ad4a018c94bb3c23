#pragma once

// What the screens say of the writes of the record of unsettled writes, in the active language.

#include "app/data/unsettled_writes.h"

#include <QString>

// What a button or a message says while a write is unknown: "<the action> is being checked until
// <time>: it may already be recorded." The time is the write's settle deadline, local.
QString unsettledWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record = UnsettledWrites::instance());

// What the merchant is told when a write settled without its screen: "<the action> was recorded."
// or "<the action> was not recorded: you may do it again."
QString settledWriteMessage(const UnsettledWrite& write, WriteOutcome outcome);
