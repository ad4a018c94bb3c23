#pragma once

#include "app/data/models/ticketing/ticket_order_detail_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/data/writes/unsettled_writes.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

// A ticket sale sent without an answer that says what became of it (the reply was lost to a
// time-out or a closed connection, or did not read): the backend may have recorded it, and the
// customer may have paid. It is looked up in the ticket sales before "Vendre" is offered again,
// by what it is: its event, its tickets (so many of each type), its total, and a time around its
// sending. A sale of another seller with the same total but other tickets is never taken for it,
// nor a sale listed before this one was sent (an earlier identical sale).
struct TicketSaleAttempt {
    // How far a recorded sale's time may lie from this one's: the backend's clock may differ.
    static constexpr std::chrono::minutes kClockAllowance{15};

    QString eventId;
    std::vector<std::pair<QString, qint64>> lines; // ticket type id -> quantity, as sent
    double total = 0;
    QDateTime sentAt; // local time
    // The ids of the ticket sales listed just before this one was sent; none when that list could
    // not be had, and then no sale found can be told from an earlier identical one.
    std::optional<std::vector<QString>> knownBefore;

    // A sale of the list that may be this one: not listed before it was sent, the same event, at
    // a time that may be this one's (a time that does not read may be). now: when the look-up runs.
    bool mayBe(const TicketOrderHistoryModel& sale, const QDateTime& now) const;
    // Its tickets and total are this sale's: one ticket per unit of each type, nothing more.
    bool holdsTheSameTickets(const TicketOrderDetailModel& sale) const;

    // As kept in the record of unsettled writes (kind ticketSale, target eventTarget), with the
    // payment's reference when it has one, so that it is looked up the same way after the screen
    // went or the program started again.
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

// The look-up of a recorded ticket sale: found with the sale (its map) when recorded, or with
// {"several": true} when more than one recorded sale may be it (the seller checks the history).
QCoro::Task<WriteLookUp<rec::Json>> lookUpRecorded(UnsettledWrite write);

} // namespace TicketSaleLookUp
