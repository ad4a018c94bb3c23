#pragma once

// A write that moves money or goods (a sale, a payment, a cash-in, a change credit, an order or a
// payout action) whose reply was lost may have been carried out: the backend may have recorded it
// before the time limit ran out or the connection closed. Such a write is "unknown", never
// "failed": a screen says the outcome is being checked, looks the write up by what identifies it,
// and offers the action again only once the look-up answers that the backend does not hold it.
//
//   auto lookUp = [id] { return SaleRequests::lookUpSaleById(id); };
//   const WriteLookUp<SaleHistoryModel> held =
//       co_await lookUpWrite<SaleHistoryModel>(lookUp, WriteLookUpPauses::standard(), clock);
//   (A named callable: GCC 12 mishandles a lambda made inside a co_await expression.)
//   switch (held.outcome) {
//   case WriteOutcome::done:    ... the write happened: show it as done ...
//   case WriteOutcome::notDone: ... offer the action again ...
//   case WriteOutcome::unknown: ... offer nothing; tell the person to check before acting again ...
//   }

#include "app/utils/clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

enum class WriteOutcome {
    done,    // the backend holds the write
    notDone, // the backend answered that it does not hold it: the action may be offered again
    unknown, // no answer that tells: nothing may be offered again yet
};

// A gateway's answer (502, 503, 504): the backend behind it may have received the write, so it
// tells nothing of it.
inline bool isGatewayStatus(int status)
{
    return status == 502 || status == 503 || status == 504;
}

// The answer to "does the backend hold this write?", asked by what identifies the write.
template <typename T>
struct WriteLookUp {
    WriteOutcome outcome = WriteOutcome::unknown;
    std::optional<T> record; // what the backend holds, when done
    // Unknown because a gateway answered with this status (none: no answer came at all), so that
    // the merchant is told which it was.
    std::optional<int> gatewayStatus;
    // Unknown because the backend holds a record that may be this write but nothing it records
    // tells it from another till's (the same sale under the same seller): only the merchant can
    // tell, and is asked at once. `record` holds what was found.
    bool ambiguous = false;

    static WriteLookUp found(T value) { return WriteLookUp{WriteOutcome::done, std::move(value), std::nullopt}; }
    static WriteLookUp absent() { return WriteLookUp{WriteOutcome::notDone, std::nullopt, std::nullopt}; }
    static WriteLookUp noAnswer() { return WriteLookUp{WriteOutcome::unknown, std::nullopt, std::nullopt}; }
    static WriteLookUp gatewayError(int status) { return WriteLookUp{WriteOutcome::unknown, std::nullopt, status}; }
    static WriteLookUp lookAlike(T value) { return WriteLookUp{WriteOutcome::unknown, std::move(value), std::nullopt, true}; }

    bool known() const { return outcome != WriteOutcome::unknown; }
};

namespace WriteLookUpPauses {
// The waits before each attempt of a look-up: at once, then twice more a little later, so that a
// backend that is slow to commit what it received is given the time to.
inline std::vector<std::chrono::milliseconds> standard()
{
    using namespace std::chrono_literals;
    return {0ms, 800ms, 2200ms};
}
} // namespace WriteLookUpPauses

// Asks `lookUp` (a callable giving QCoro::Task<WriteLookUp<T>>) once after each pause until it
// answers found or absent; unknown when no attempt could tell. `alive` (optional) is asked after
// each wait: false ends the look-up as unknown (its screen went).
template <typename T, typename LookUp, typename Alive>
QCoro::Task<WriteLookUp<T>> lookUpWrite(LookUp lookUp, std::vector<std::chrono::milliseconds> pauses, Clock& clock,
                                        Alive alive)
{
    for (const std::chrono::milliseconds pause : pauses) {
        if (pause.count() > 0)
            co_await clock.sleep(pause);
        if (!alive())
            break;
        WriteLookUp<T> answer = co_await lookUp();
        if (answer.known() || !alive())
            co_return answer;
    }
    co_return WriteLookUp<T>::noAnswer();
}

template <typename T, typename LookUp>
QCoro::Task<WriteLookUp<T>> lookUpWrite(LookUp lookUp, std::vector<std::chrono::milliseconds> pauses, Clock& clock)
{
    return lookUpWrite<T>(std::move(lookUp), std::move(pauses), clock, [] { return true; });
}
