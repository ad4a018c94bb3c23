#pragma once

#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;

// Change credited to a loyalty card is money: when the credit's reply is lost, the card's balance
// tells whether it landed, before the seller is told to hand the change back in cash.

namespace ChangeCreditCheck {

// The balance of the card as the backend holds it now; none when the search gets no answer
// (within its limit) or no customer holds that card.
QCoro::Task<std::optional<double>> cardBalance(QString cardReference, Clock& clock);

// Whether a credit of `amount` whose reply was lost reached the card: done when the balance grew
// by the amount since `before`, not done while it stands at `before`, unknown otherwise (either
// balance unknown, or a balance that moved by something else).
QCoro::Task<WriteLookUp<double>> lookUp(QString cardReference, double amount, std::optional<double> before,
                                        Clock& clock);

// The record of unsettled writes: one credit to a card at a time while one is unsettled, kept with
// what its look-up needs (the card, the amount, the balance before).
QString target(const QString& cardReference);
rec::Json identity(const QString& cardReference, double amount, std::optional<double> before);
// The look-up of a credit as kept in the record (once): by the balance read just before the send
// (the pipeline's "before"), else by the one kept with it.
QCoro::Task<WriteLookUp<rec::Json>> lookUpWrite(rec::Json identity, Clock& clock);

} // namespace ChangeCreditCheck

struct WriteKind;
struct WriteOrder;

// A change credit (kind "changeCredit", on its card) as the write pipeline sends it: the card's
// balance is read just before the send (nothing is sent when it cannot be read: nothing would tell
// a credit whose reply was lost), and the credit is looked up on it.
namespace ChangeCreditWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "changeCredit";

WriteOrder order(const QString& cardReference, double amount);
WriteKind writeKind();

} // namespace ChangeCreditWrite
