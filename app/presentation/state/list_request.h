#pragma once

#include "app/presentation/state/merchant_bloc.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

// Whether a state of the machine is of the class State.
template <typename State>
bool stateIs(const MerchantStatePtr& state)
{
    return stateAs<State>(state) != nullptr;
}

// How a list view follows one list request of the machine: it sends the request's event (or, as
// it opens, takes the states of one under way), takes the list of its success state, and tells
// its loading state and its error state with why no list came.
template <typename Record>
struct ListRequest {
    // join: leave it to a request of the list under way, when there is one (see addUnlessRunning).
    std::function<void(MerchantBloc&, bool join)> request;
    std::function<std::optional<std::vector<Record>>(const MerchantStatePtr&)> list;
    std::function<bool(const MerchantStatePtr&)> isLoading;
    // Why no list came, for the kind's error state; none for any other state.
    std::function<std::optional<ReadFailure>(const MerchantStatePtr&)> failure;
    // The machine lets go of the list it delivered last (its last view has gone).
    std::function<void(MerchantBloc&)> forget;

    template <typename Event, typename Loading, typename Success, typename Error>
    static ListRequest of()
    {
        return {[](MerchantBloc& bloc, bool join) {
                    if (join)
                        bloc.addUnlessRunning(Event());
                    else
                        bloc.add(Event());
                },
                [](const MerchantStatePtr& state) -> std::optional<std::vector<Record>> {
                    if (const auto* success = stateAs<Success>(state))
                        return success->data;
                    return std::nullopt;
                },
                stateIs<Loading>,
                [](const MerchantStatePtr& state) -> std::optional<ReadFailure> {
                    const auto* error = stateAs<Error>(state);
                    if (!error)
                        return std::nullopt;
                    if constexpr (std::is_same_v<typename Error::Data, ReadFailure>)
                        return error->data;
                    else
                        return ReadFailure::none;
                },
                [](MerchantBloc& bloc) { bloc.forgetLast<Success>(); }};
    }
};
