/*
 * Builds the order sent when tickets are sold. fromCart turns the cart into request lines, and
 * toMap and toJson write them with the total.
 */
#include "app/data/models/ticketing/ticket_order_model.h"

#include <utility>

TicketOrderModel::TicketOrderModel(rec::Number total, std::vector<TicketRequestModel> lines)
    : totalAmount(total), salesEventTickets(std::move(lines))
{
}

TicketOrderModel TicketOrderModel::fromCart(rec::Number total, const std::vector<TicketCartEntry>& cart)
{
    std::vector<TicketRequestModel> lines;
    // Quantities 2, 0, -1 and 3 give two lines, with 2 and 3. Entries are not merged, so a ticket
    // type listed twice gives two lines.
    for (const TicketCartEntry& entry : cart)
        if (entry.quantity > 0)
            lines.emplace_back(entry.eventTicketId, entry.quantity);
    // The total is taken as given and not worked out from the lines, so the caller has to keep it
    // in step with the cart.
    return TicketOrderModel(total, std::move(lines));
}

rec::Json TicketOrderModel::toMap() const
{
    rec::Json m = rec::Json::object();
    // Both keys start with a capital here, unlike those of the sale records that are read.
    m["TotalAmount"] = rec::json(totalAmount);
    m["SalesEventTickets"] = rec::json(salesEventTickets);
    return m;
}

QString TicketOrderModel::toJson() const
{
    return rec::dump(toMap());
}

TicketOrderModel TicketOrderModel::copyWith(std::optional<rec::Number> total) const
{
    TicketOrderModel copy = *this;
    if (total)
        copy.totalAmount = *total;
    return copy;
}

size_t TicketOrderModel::hashCode() const
{
    return rec::hashAll(totalAmount, salesEventTickets);
}

QString TicketOrderModel::toString() const
{
    return rec::TextForm("TicketOrderModel")
        .field("TotalAmount", totalAmount)
        .field("SalesEventTickets", salesEventTickets)
        .str();
}
