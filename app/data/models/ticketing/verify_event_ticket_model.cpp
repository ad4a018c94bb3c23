/*
 * Builds the check-in request from a session or from JSON, and writes it back out. Both ways in
 * end in fromMap(), so a request made for a session gets its fields by the same conversions as one
 * parsed from text. toMap() is the way out, and toJson() only serialises its result.
 */
#include "app/data/models/ticketing/verify_event_ticket_model.h"

VerifyEventTicketModel VerifyEventTicketModel::forSession(const QString& reference,
                                                          const std::optional<ResultModel>& session)
{
    // A missing session, or one without a login, puts a JSON null here; rec::text() in fromMap()
    // turns it into the empty text.
    rec::Json m = rec::Json::object();
    m["TerminalId"] = rec::json(session ? session->terminalId : std::nullopt);
    m["Merchand"] = rec::json(session ? session->login : std::nullopt);
    m["Reference"] = rec::json(reference);
    return fromMap(m);
}

VerifyEventTicketModel VerifyEventTicketModel::fromMap(const rec::Json& m)
{
    VerifyEventTicketModel r;
    r.reference = rec::text(rec::at(m, "Reference"));
    r.TerminalId = rec::text(rec::at(m, "TerminalId"));
    r.Merchand = rec::text(rec::at(m, "Merchand"));
    return r;
}

VerifyEventTicketModel VerifyEventTicketModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

rec::Json VerifyEventTicketModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["Reference"] = rec::json(reference);
    m["TerminalId"] = rec::json(TerminalId);
    m["Merchand"] = rec::json(Merchand);
    return m;
}

QString VerifyEventTicketModel::toJson() const
{
    return rec::dump(toMap());
}

size_t VerifyEventTicketModel::hashCode() const
{
    return rec::hashAll(reference, TerminalId, Merchand);
}

QString VerifyEventTicketModel::toString() const
{
    return rec::TextForm("VerifyEventTicket")
        .field("reference", reference)
        .field("TerminalId", TerminalId)
        .field("Merchand", Merchand)
        .str();
}
