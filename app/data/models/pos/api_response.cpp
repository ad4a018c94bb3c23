/*
 * Builds the outcome from two reply entries; unanswered stays false here.
 */
#include "app/data/models/pos/api_response.h"

ApiResponse ApiResponse::fromJson(const rec::Json& m)
{
    ApiResponse r;
    r.success = rec::boolean(rec::at(m, "success"));
    r.message = rec::text(rec::at(m, "message"));
    return r;
}
