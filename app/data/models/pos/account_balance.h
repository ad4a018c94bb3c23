#pragma once

#include "app/data/models/record.h"

#include <optional>

// The wallet balance as the backend answers it: a bare JSON number (null: no balance). A balance
// is what may be paid out, so it is an amount within the shared bound and never below zero; any
// other value fails the read (rec::TypeError), and the balance known before stays.
std::optional<rec::Number> accountBalanceOf(const rec::Json& reply);
RECORD_READER(accountBalanceOf(json))
