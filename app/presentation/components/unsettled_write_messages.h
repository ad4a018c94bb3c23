#pragma once

// What the screens say of the writes of the record of unsettled writes, in the active language.

#include "app/data/unsettled_writes.h"

#include <QString>

#include <optional>

// What a button or a message says while a write is unknown: "<the action> is being checked until
// <time>: it may already be recorded (sent at <time sent>)." The first time is the write's
// settle deadline, both local.
QString unsettledWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record = UnsettledWrites::instance());

// What the merchant is told when a write settled without its screen: "<the action> was recorded."
// or "<the action> was not recorded: you may do it again."
QString settledWriteMessage(const UnsettledWrite& write, WriteOutcome outcome);

// Why the answer to a write tells nothing, as the start of a sentence: "Le serveur n'a pas
// répondu" when no answer came (a time limit, a closed connection), "La passerelle du serveur a
// répondu par une erreur (503)" when a gateway answered with that status.
QString unansweredCause(std::optional<int> gatewayStatus);
// "<cause>, mais le paiement a bien été enregistré." / "<cause>, but the payment was recorded."
QString paymentRecordedWithoutAnswer(std::optional<int> gatewayStatus);
// "Pas de réponse du serveur : vérification du paiement…", or the gateway's error in its place.
QString checkingPaymentWithoutAnswer(std::optional<int> gatewayStatus);
