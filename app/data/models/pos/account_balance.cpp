/*
 * Reads the whole reply, not an entry of it, as balance.
 */
#include "app/data/models/pos/account_balance.h"

std::optional<rec::Number> accountBalanceOf(const rec::Json& reply)
{
    return rec::optUnsignedAmount(rec::Value(&reply, "balance"));
}
