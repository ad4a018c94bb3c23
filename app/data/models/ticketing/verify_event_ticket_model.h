#pragma once

#include "app/data/models/auth/result_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The check-in request for a scanned or typed ticket code. Its body is toJson():
// "Reference", "TerminalId", "Merchand" (the backend's spelling), in that order.
class VerifyEventTicketModel {
public:
    QString reference;  // "Reference"
    QString TerminalId; // the signed-in terminal's id
    QString Merchand;   // the signed-in user's login

    // The check-in of `reference` by the signed-in session: a value the session lacks (or no
    // session at all) is sent as the empty text, never as null.
    static VerifyEventTicketModel forSession(const QString& reference, const std::optional<ResultModel>& session);

    static VerifyEventTicketModel fromMap(const rec::Json& map);
    RECORD_READER(VerifyEventTicketModel::fromMap(json))
    // The text must hold a JSON object; throws rec::FormatError otherwise.
    static VerifyEventTicketModel fromJson(const QString& text);
    RECORD_READER(VerifyEventTicketModel::fromJson(text))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const VerifyEventTicketModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
