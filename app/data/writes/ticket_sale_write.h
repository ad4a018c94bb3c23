#pragma once

// A ticket sale (kind "ticketSale", target "event:<event id>"): while one is unknown, no other sale
// of that event is sent. Just before it is sent, the ticket sales the backend lists are read (the
// pipeline's "before": their ids). A sale whose reply told nothing is looked up among the sales
// listed afterwards that were not listed before, by what it is: its event, its tickets (so many
// of each type) and its total. A sale of another seller with the same total but other tickets is
// never taken for it, nor a sale listed before it was sent (an earlier identical sale). Nothing the
// backend records of a ticket sale tells which till sold it, so a sale found (one, or several
// alike) is a look-alike: the merchant is asked at once rather than told it was recorded.

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/ticketing/sell_response_model.h"
#include "app/data/models/ticketing/ticket_order_detail_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/data/models/ticketing/ticket_order_model.h"
#include "app/data/writes/unsettled_writes.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

struct WriteKind;
struct WriteOrder;

struct TicketSaleAttempt {
    QString eventId;
    std::vector<std::pair<QString, qint64>> lines; // ticket type id -> quantity, as sent
    double total = 0;
    // The ids of the ticket sales listed just before this one was sent; none when that list could
    // not be had, and then no sale found can be told from an earlier identical one.
    std::optional<std::vector<QString>> knownBefore;

    // A sale of the list that may be this one: not listed before it was sent, of the same event.
    bool mayBe(const TicketOrderHistoryModel& sale) const;
    // Its tickets and total are this sale's: one ticket per unit of each type, nothing more.
    bool holdsTheSameTickets(const TicketOrderDetailModel& sale) const;

    // As kept in the record of unsettled writes, with the payment's reference when it has one, so
    // that it is looked up the same way after the screen went or the program started again. The
    // ids listed before are the pipeline's evidence ("before").
    rec::Json toIdentity(const std::optional<QString>& reference) const;
    static std::optional<TicketSaleAttempt> fromIdentity(const rec::Json& identity);
    static QString eventTarget(const QString& eventId);
};

namespace TicketSaleLookUp {

enum class Outcome {
    recorded,    // exactly one recorded sale is this one: every candidate was read and none of
                 // them was listed before this one was sent
    notRecorded, // the backend answered and holds no such sale
    several,     // more than one recorded sale could be this one, or one could be but the sales
                 // listed before it was sent are not known: the seller checks the history
    unknown,     // no answer that tells (the list, or a candidate's tickets, did not come):
                 // nothing may be sold again yet
};

struct Result {
    Outcome outcome = Outcome::unknown;
    std::optional<TicketOrderDetailModel> sale; // the recorded sale, when recorded
    QString saleId;
};

// Asks the backend for the ticket sales, then for the tickets of each that may be this one.
QCoro::Task<Result> find(TicketSaleAttempt attempt);

// The look-up of a recorded ticket sale: a look-alike with the sale (its map) when one recorded
// sale may be it, or with {"several": true} when more than one may be (the merchant tells; taken
// as recorded, the seller checks the history).
QCoro::Task<WriteLookUp<rec::Json>> lookUpRecorded(UnsettledWrite write);

} // namespace TicketSaleLookUp

namespace TicketSaleWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "ticketSale";

// The sale of the ticket order with this total and payment, as the pipeline sends it; the
// attempt says what it is (its event, tickets and total).
WriteOrder order(const TicketSaleAttempt& attempt, TicketOrderModel ticketOrder, rec::Number totalAmount, DirectPaymentModel payment);

// The sale a look-up found, as its answer would have told it (the tickets sold, "La vente a bien
// été enregistrée."); none when more than one recorded sale may be this one (the seller checks the
// history).
std::optional<SellResponseModel> answerOfFound(const rec::Json& found);

// What the seller reads when more than one recorded sale may be the one whose reply was lost.
QString ambiguousMessage();

WriteKind writeKind();

} // namespace TicketSaleWrite
