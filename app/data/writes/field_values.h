#pragma once

// How a field of a record the backend holds is compared with the value a write sent for it, for the
// look-ups that tell a change by the record read again (a product's, a category's, a customer's...).

#include "app/data/models/record.h"

// Alike: texts trimmed, numbers to the cent (a number and its text alike), booleans only with
// booleans, and absent, null and an empty text alike.
bool sameFieldValue(const rec::Json& held, const rec::Json& sent);
