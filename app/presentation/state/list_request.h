#pragma once

#include "app/presentation/state/merchant_bloc.h"

#include <functional>
#include <optional>
#include <vector>

// Whether a state of the machine is of the class State.
template <typename State>
bool stateIs(const MerchantStatePtr& state)
{
    return stateAs<State>(state) != nullptr;
}

// How a list view follows one list request of the machine: it sends the request's event, takes
// the list of its success state, and tells its loading and error states.
template <typename Record>
struct ListRequest {
    std::function<void(MerchantBloc&)> request;
    std::function<std::optional<std::vector<Record>>(const MerchantStatePtr&)> list;
    std::function<bool(const MerchantStatePtr&)> isLoading;
    std::function<bool(const MerchantStatePtr&)> isError;

    template <typename Event, typename Loading, typename Success, typename Error>
    static ListRequest of()
    {
        return {[](MerchantBloc& bloc) { bloc.add(Event()); },
                [](const MerchantStatePtr& state) -> std::optional<std::vector<Record>> {
                    if (const auto* success = stateAs<Success>(state))
                        return success->data;
                    return std::nullopt;
                },
                stateIs<Loading>,
                stateIs<Error>};
    }
};
