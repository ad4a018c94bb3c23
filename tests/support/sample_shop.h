#pragma once

// A small shop served by the local test backend, for trying the application without a backend of
// one's own (the sample_backend program that scripts/run.sh starts) and for the test that tours
// it: one account, a catalogue of a few products in three categories, a cash register opened and
// closed from the application, and the sales made since the backend started, which the sales
// history lists; and for every other module the application offers: a few store orders with the
// products and supplements offered online (sample_shop_orders.cpp), an event with two ticket
// types (sample_shop_ticketing.cpp), finance operations, the wallet and a payout
// (sample_shop_finance.cpp).

#include <QString>

#include <nlohmann/json.hpp>

class TestBackend;

namespace SampleShop {

// The account to sign in with.
inline constexpr const char* kLogin = "demo";
inline constexpr const char* kPassword = "demo1234";
inline constexpr const char* kShopName = "Boutique Démo";
// The codes of the two tickets sold before the backend started, printed form, not checked in yet.
inline constexpr const char* kSoldTicketCodes[] = {"TESSALY-DEMO00000001", "TESSALY-DEMO00000002"};

// Adds the shop's routes to the backend; the shop's state lives as long as the backend.
void serve(TestBackend& backend);

// The application's settings that send its requests to this backend: the test hosts mapped to
// the backend's loopback ports (as the routes added so far left them in the settings in force)
// and the test authority trusted.
nlohmann::ordered_json applicationSettings();

} // namespace SampleShop
