#pragma once

// The backend's operations by their former single name, for the files that do not yet name them by
// area (account_requests.h, catalogue_requests.h, customer_requests.h, order_requests.h,
// register_requests.h, report_requests.h, sale_requests.h, ticketing_requests.h). New code names
// the area; this header goes once no file includes it.

#include "app/data/requests/account_requests.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/requests/order_requests.h"
#include "app/data/requests/register_requests.h"
#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/ticketing_requests.h"

namespace ApiRequests {
using namespace AccountRequests;
using namespace CatalogueRequests;
using namespace CustomerRequests;
using namespace OrderRequests;
using namespace RegisterRequests;
using namespace ReportRequests;
using namespace SaleRequests;
using namespace TicketingRequests;
} // namespace ApiRequests
