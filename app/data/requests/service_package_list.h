#pragma once

#include "app/data/models/pos/service_package_models.h"
#include "app/data/requests/read_result.h"

#include <qcoro/qcorotask.h>

#include <vector>

// The merchant's service packages for the management list, read whole: a reply of another shape,
// or one holding a package that does not read, gives no list (a refused read), so that it never
// empties nor shortens the one shown. (The selling screen's lenient read is
// ApiRequests::getAllServicePackages.)
QCoro::Task<ReadResult<std::vector<ServicePackageSummary>>> readAllServicePackages();
