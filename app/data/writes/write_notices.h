#pragma once

// What the screens say of the writes of the record of unsettled writes, in the active language.
// Each kind's name comes from its declaration (WriteKind::label).

#include "app/data/writes/unsettled_writes.h"

#include <QString>

#include <optional>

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
QString notRecordedWriteMessage(const QString& kind, bool diskFull = false);

// What became of the write could not be noted on this device (its disk is full...): "<the action>
// stays under check: this computer's disk is full. Free some space."
QString notKeptWriteMessage(const UnsettledWrite& write, bool diskFull);

// A moment of a write (when it is checked until, when it was sent) as the notices and the buttons
// show it: "06:16:30", or "17/12 06:16:30" when not today.
QString settleMomentText(const QDateTime& moment);

struct WriteResult;
// What a write's result says (write_pipeline.h): done (doneText, given), refused (the backend's
// words), nothing sent, not done, not kept on the device, being checked, or held by an earlier write.
QString writeResultText(const WriteResult& result, const QString& kind, const QString& doneText);

// The merchant's question once a write's settle time has passed and nothing tells what became of
// it: its title and text.
QString undecidedWriteTitle(const UnsettledWrite& write);
QString undecidedWriteText(const UnsettledWrite& write);

// Why the answer to a write tells nothing, as the start of a sentence: "Le serveur n'a pas
// répondu" when no answer came (a time limit, a closed connection), "La passerelle du serveur a
// répondu par une erreur (503)" when a gateway answered with that status.
QString unansweredCause(std::optional<int> gatewayStatus);
// "<cause>, mais le paiement a bien été enregistré." / "<cause>, but the payment was recorded."
QString paymentRecordedWithoutAnswer(std::optional<int> gatewayStatus);
// "Pas de réponse du serveur : vérification du paiement…", or the gateway's error in its place.
QString checkingPaymentWithoutAnswer(std::optional<int> gatewayStatus);
