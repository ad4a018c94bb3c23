#pragma once

// What the sample shop's parts share (sample_shop*.cpp): the backend's address, its replies and
// the shop's dates. Not for the tests themselves: they go through SampleShop::serve.

#include "support/test_backend.h"

#include "app/data/models/record.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SampleShop::detail {

inline constexpr const char* kBeneficiaryId = "SHOP-1";

// "https://tg.<test domain>/api/"
QString api();
Route jsonReply(int status, const rec::Json& body);
// This moment moved by whole days (negative: before), as ISO text.
std::string isoDaysFrom(int days);
// The last segment of a request's path (the id of an address below an operation's).
std::string lastSegment(const RecordedRequest& request);
// The body of a request as JSON, none when it is not.
std::optional<rec::Json> jsonBody(const RecordedRequest& request);

// The modules beyond the point of sale: store and restaurant orders with the products offered
// online, event ticketing, and the finance, cash-in, subscription and payout lists.
// Whether a product or supplement can be ordered online, by id (yes until it is switched off).
using Orderable = std::shared_ptr<std::map<std::string, bool>>;
// Marks each item of a product list with its "isSellable" of the moment.
rec::Json withOrderable(rec::Json items, const Orderable& orderable);
void serveOrders(TestBackend& backend, const Orderable& orderable);
void serveTicketing(TestBackend& backend);
void serveFinance(TestBackend& backend);

} // namespace SampleShop::detail
