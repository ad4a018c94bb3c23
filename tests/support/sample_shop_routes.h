#pragma once

// What the sample shop's parts share (sample_shop*.cpp): the backend's address, its replies, the
// shop's dates and the records the shop keeps while it runs. Not for the tests themselves: they
// go through SampleShop::serve.

#include "support/test_backend.h"

#include "app/data/models/record.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SampleShop::detail {

inline constexpr const char* kBeneficiaryId = "SHOP-1";
inline constexpr const char* kAccountId = "ACCOUNT-1";
inline constexpr const char* kStoreId = "STORE-1";

// What the shop holds and remembers between requests: each list as its own list request gives
// it, oldest first. Every part of the shop reads and changes this one record.
struct Shop {
    std::string password;
    rec::Json products = rec::Json::array();
    rec::Json categories = rec::Json::array();
    rec::Json units = rec::Json::array();
    rec::Json packages = rec::Json::array();         // each as its details give it
    rec::Json servicePackages = rec::Json::array();  // each as its details give it
    rec::Json customers = rec::Json::array();
    rec::Json freeCards = rec::Json::array();        // loyalty cards no customer holds
    rec::Json customerServicePackages = rec::Json::object(); // customer id -> their packages
    rec::Json terminals = rec::Json::array();
    rec::Json sales = rec::Json::array();            // as the sales report lists them
    rec::Json finances = rec::Json::array();         // the finance operations
    std::optional<rec::Json> openSession;
    rec::Json sessionMovements = rec::Json::array(); // deposits and withdrawals of the open session
    bool automaticCashRegister = false;
    bool doublePrint = false;
    // Whether a product or supplement can be ordered online, by id (yes until it is switched off).
    std::map<std::string, bool> orderable;
    int nextNumber = 1; // for the ids the shop gives
    int nextSale = 1;   // for the references of its sales: DEMO-00001, DEMO-00002...

    // "<prefix><n>", n counting up over the whole shop.
    std::string newId(const std::string& prefix);
    // The record of `list` whose `key` holds `id`, none when there is none.
    rec::Json* find(rec::Json& list, const char* key, const std::string& id);
};
using ShopPtr = std::shared_ptr<Shop>;

// "https://tg.<test domain>/api/"
QString api();
Route jsonReply(int status, const rec::Json& body);
// A 400 refusal carrying the backend's reason, as its JSON replies give one.
Route refusal(const std::string& message);
// This moment moved by whole days (negative: before), as ISO text.
std::string isoDaysFrom(int days);
// The last segment of a request's path (the id of an address below an operation's).
std::string lastSegment(const RecordedRequest& request);
// The body of a request as JSON, none when it is not.
std::optional<rec::Json> jsonBody(const RecordedRequest& request);
// The text under `key` of a JSON object (any kind written as text), empty when absent.
std::string textOf(const rec::Json& object, const char* key);
double numberOf(const rec::Json& object, const char* key);

// The parts of the shop, each adding its routes:
// the catalogue (products, categories, units, stock, returnable containers);
void serveCatalogue(TestBackend& backend, const ShopPtr& shop);
// packages and service packages, and those the customers hold;
void servePackages(TestBackend& backend, const ShopPtr& shop);
// customers, loyalty cards and the shop's terminals;
void serveCustomers(TestBackend& backend, const ShopPtr& shop);
// sales, cash-ins, cancellations, change, the cashier desk's sales and the cash register;
void serveSales(TestBackend& backend, const ShopPtr& shop);
// store and restaurant orders with the products and supplements offered online;
void serveOrders(TestBackend& backend, const ShopPtr& shop);
// event ticketing;
void serveTicketing(TestBackend& backend);
// finance operations, the wallet and its payouts, subscriptions.
void serveFinance(TestBackend& backend, const ShopPtr& shop);

// Marks each item of a product list with its "isSellable" of the moment.
rec::Json withOrderable(rec::Json items, const Shop& shop);
// A finance operation as the finance list gives it; `sessionId` empty when none.
rec::Json financeOperation(Shop& shop, const std::string& date, double amount, const std::string& type,
                           const std::string& category, const std::string& description, const std::string& sessionId = {});

} // namespace SampleShop::detail
