#pragma once

// The merchant's customers, its loyalty cards not yet handed over, and its terminal users. One
// coroutine per endpoint; each returns its records, a flag, a number or a decoded map, or its
// failure value, and never throws to its caller. The request frame (request_frame.h) holds what
// they share: addresses, headers, 401 rules, logs.

#include "app/data/models/auth/tpe_model.h"
#include "app/data/models/pos/create_customer_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/loyalty_card.h"
#include "app/data/models/record.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace CustomerRequests {

// The merchant's customers.
QCoro::Task<std::optional<std::vector<CustomerModel>>> getCustomers();
QCoro::Task<ReadResult<std::vector<CustomerModel>>> readCustomers();
// A customer's creation as the write pipeline sends it: the reply's "isSuccess" tells
// (write_reply.h).
QCoro::Task<SentWrite> sendCreateCustomer(CreateCustomerModel customer);
// A customer's change as the write pipeline sends it (any JSON reply, or none, is done).
QCoro::Task<SentWrite> sendCustomerUpdate(QString customerId, CreateCustomerModel customer);
// A loyalty card's affiliation to a customer, as the write pipeline sends it: done with the
// reply's object, refused when its "isSuccess" is false.
QCoro::Task<SentWrite> sendCardAffiliation(QString cardReference, QString loyaltyCardId, QString customerId);
QCoro::Task<std::optional<std::vector<CustomerModel>>> searchCustomerByPhoneOrLoyaltyCard(QString term);
// The merchant's loyalty cards that no customer holds yet (handed over by sendCardAffiliation).
QCoro::Task<std::optional<std::vector<LoyaltyCard>>> getCardNotAssigned();
// The merchant's terminal users.
QCoro::Task<std::optional<std::vector<TpeModel>>> getAllTpe();
// The same, telling why no list came; an object without the list is none.
QCoro::Task<ReadResult<std::vector<TpeModel>>> readAllTpe();
// A user's status switch as a write of the pipeline: a success with an empty or JSON body is done.
QCoro::Task<SentWrite> sendTerminalToggle(QString id);

} // namespace CustomerRequests
