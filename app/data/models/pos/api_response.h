#pragma once

#include "app/data/models/record.h"

#include <QString>

// The plain outcome of a request that asks for a reversal. The reply's "data" is not kept.
class ApiResponse {
public:
    bool success = false;
    QString message;
    // Not on the wire: no answer that tells came (a time-out, a closed connection, a server or
    // gateway error, an answer that does not read), so the write it stands for may have been
    // carried out all the same.
    bool unanswered = false;

    // Fails when "success" is not a boolean or "message" not text.
    static ApiResponse fromJson(const rec::Json& map);
    RECORD_READER(ApiResponse::fromJson(json))
};
