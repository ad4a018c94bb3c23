#pragma once

// Building the states of a request kind (merchant_state.h) from what its operation returned.

#include "app/presentation/state/merchant_state.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace RequestOutcome {

template <typename Kind>
MerchantStatePtr loading()
{
    return std::make_shared<const RequestState<Kind, RequestPhase::loading>>();
}

template <typename Kind, typename... Payload>
MerchantStatePtr success(Payload&&... data)
{
    return std::make_shared<const RequestState<Kind, RequestPhase::success>>(std::forward<Payload>(data)...);
}

// Without an argument, an error state that has a payload carries nothing (or the empty text).
template <typename Kind, typename... Payload>
MerchantStatePtr failure(Payload&&... data)
{
    using State = RequestState<Kind, RequestPhase::error>;
    if constexpr (sizeof...(Payload) == 0 && !std::is_void_v<typename State::Data>)
        return std::make_shared<const State>(typename State::Data{});
    else
        return std::make_shared<const State>(std::forward<Payload>(data)...);
}

// A result came (anything but nothing): the success state, carrying the result when the kind's
// success state has a payload; otherwise the error state.
template <typename Kind, typename T>
MerchantStatePtr whenPresent(std::optional<T> result)
{
    if (!result)
        return failure<Kind>();
    if constexpr (std::is_void_v<typename Kind::SuccessData>)
        return success<Kind>();
    else
        return success<Kind>(std::move(*result));
}

// A list read: the success state with what was read, or the error state with why nothing was.
template <typename Kind, typename T>
MerchantStatePtr fromRead(ReadResult<T> read)
{
    if (!read.value)
        return failure<Kind>(read.failure == ReadFailure::none ? ReadFailure::refused : read.failure);
    return success<Kind>(std::move(*read.value));
}

// Success only for exactly true: false and nothing are both failures.
template <typename Kind>
MerchantStatePtr whenTrue(std::optional<bool> result)
{
    return result.value_or(false) ? success<Kind>() : failure<Kind>();
}

} // namespace RequestOutcome
