#pragma once

#include "app/data/models/record.h"

#include <QString>

// The plain outcome of a request that asks for a reversal. The reply's "data" is not kept.
class ApiResponse {
public:
    bool success = false;
    QString message;

    // Fails when "success" is not a boolean or "message" not text.
    static ApiResponse fromJson(const rec::Json& map);
    RECORD_READER(ApiResponse::fromJson(json))
};
