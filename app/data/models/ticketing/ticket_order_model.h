#pragma once

#include "app/data/models/record.h"
#include "app/data/models/ticketing/ticket_request_model.h"

#include <QString>

#include <optional>
#include <vector>

// A ticket type in the sale cart with the quantity the seller chose.
struct TicketCartEntry {
    QString eventTicketId;
    qint64 quantity = 0;
};

// The ticket order being sold: the total and one line per ticket type. Written into the body of
// the ticket sale request, never read.
class TicketOrderModel {
public:
    rec::Number totalAmount; // in the account currency
    std::vector<TicketRequestModel> salesEventTickets;

    TicketOrderModel() = default;
    TicketOrderModel(rec::Number totalAmount, std::vector<TicketRequestModel> salesEventTickets);

    // The order of a confirmed cart: one line per entry in cart order, entries without a
    // quantity (0, or below) left out.
    static TicketOrderModel fromCart(rec::Number totalAmount, const std::vector<TicketCartEntry>& cart);

    // {"TotalAmount", "SalesEventTickets": [line maps]}
    rec::Json toMap() const;
    QString toJson() const;
    // The same lines with another total; an absent total keeps the current one.
    TicketOrderModel copyWith(std::optional<rec::Number> totalAmount) const;

    bool operator==(const TicketOrderModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
