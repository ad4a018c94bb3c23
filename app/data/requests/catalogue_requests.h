#pragma once

// The catalogue: categories, products, units, containers, packages and service packages. One
// coroutine per endpoint; each returns its records, a flag, a number or a decoded map, or its
// failure value, and never throws to its caller. The request frame (request_frame.h) holds what
// they share: addresses, headers, 401 rules, logs.

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/create_product_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/record.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// A catalogue list and whether it is the whole of the reply's list: a reply of another shape,
// or one with elements that could not be read, gives only what could be read, which is not the
// catalogue (a failed read: the cache stays).
template <typename T>
struct ShapedList {
    std::vector<T> items;
    bool whole = true;
};

namespace CatalogueRequests {

// Categories with their sub-categories, for the selling screen and for product creation.
QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> getAllCategories();
QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> GetAllCategoryForProductCreation();
// A category's creation as the write pipeline sends it, read as a product's creation.
QCoro::Task<SentWrite> sendCreateCategory(CreateCategoryModel model);
// A category's change as the write pipeline sends it (any JSON reply, or none, is done).
QCoro::Task<SentWrite> sendCategoryUpdate(QString categoryId, CreateCategoryModel model);
// The catalogue, whole: a reply of another shape, or one holding a product the reader refuses,
// is no list (logged), never a shorter one.
QCoro::Task<ReadResult<std::vector<ProductModel>>> readAllProducts();
QCoro::Task<std::optional<std::vector<ProductModel>>> getAllProducts();
// The same, telling a list from a reply of another shape (which must not replace a cache).
QCoro::Task<std::optional<ShapedList<ProductModel>>> getAllProductsShaped();
QCoro::Task<std::optional<std::vector<ProductModel>>> getVariants(QString productId);
// A product's creation as the write pipeline sends it: its "isSuccess" false, or a "message"
// without it, is a refusal with that message (write_reply.h judges the rest).
QCoro::Task<SentWrite> sendCreateProduct(CreateProductModel model);
// The product editor's save as a write of the pipeline: a success with an empty or JSON body
// is done.
QCoro::Task<SentWrite> sendProductUpdate(QString reference, CreateProductModel model);
// A stock supply as the write pipeline sends it (write_reply.h judges the reply).
QCoro::Task<SentWrite> sendSupply(qint64 quantity, QString productId);
QCoro::Task<std::optional<std::vector<ConsigneContainer>>> getConsigneContainers();
// False only when the backend says {"active": false}; on by default.
QCoro::Task<bool> getConsigneModuleActive();
// The sale units; empty on any failure.
QCoro::Task<std::vector<BeneficiaryUnitModel>> getBeneficiaryUnits();
// The sale units; none when the backend gave no list (a failure, a reply that is not a list),
// so that an empty list means the merchant has no unit.
QCoro::Task<std::optional<std::vector<BeneficiaryUnitModel>>> loadBeneficiaryUnits();
// The same, telling why no list came; a list holding anything but readable units is none.
QCoro::Task<ReadResult<std::vector<BeneficiaryUnitModel>>> readBeneficiaryUnits();
// The units' writes as the write pipeline sends them: a creation answered with its "id"; an
// update or a deletion answered with any JSON, or none.
QCoro::Task<SentWrite> sendUnitCreation(QString value, bool isDecimal);
QCoro::Task<SentWrite> sendUnitUpdate(QString unitId, bool isDecimal, QString value);
QCoro::Task<SentWrite> sendUnitDeletion(QString unitId);

// Packages: products sold together as one cart line. The list is read whole: a reply of
// another shape, or one holding a package that does not read, is no list. (The shaped read
// gives what could be read, with whether it is whole.)
QCoro::Task<ReadResult<std::vector<PackageSummary>>> readAllPackages();
QCoro::Task<std::optional<std::vector<PackageSummary>>> getAllPackages();
QCoro::Task<std::optional<ShapedList<PackageSummary>>> getAllPackagesShaped();
QCoro::Task<std::optional<PackageDetails>> getPackageDetails(QString code);
// The creation as the write pipeline sends it: any object is done, unless its "isSuccess" is
// false (a refusal with its message).
QCoro::Task<SentWrite> sendCreatePackage(CreatePackageRequest request);
// A package's change as the write pipeline sends it (any JSON reply, or none, is done).
QCoro::Task<SentWrite> sendPackageUpdate(QString code, UpdatePackageRequest request);

// Service packages: uses of services bought once and consumed over time.
QCoro::Task<std::optional<std::vector<ServicePackageSummary>>> getAllServicePackages();
// The same for the management list, read whole: a reply of another shape, or one holding a
// package that does not read, gives no list (a refused read), so that it never empties nor
// shortens the one shown.
QCoro::Task<ReadResult<std::vector<ServicePackageSummary>>> readAllServicePackages();
QCoro::Task<std::optional<ServicePackageDetails>> getServicePackageDetails(QString id);
// A service package's creation as the write pipeline sends it: any object is done, unless
// its "isSuccess" is false (a refusal with its message).
QCoro::Task<SentWrite> sendCreateServicePackage(CreateServicePackageRequest request);
// The service package's update and deletion as the write pipeline sends them.
QCoro::Task<SentWrite> sendServicePackageUpdate(QString id, UpdateServicePackageRequest request);
QCoro::Task<SentWrite> sendServicePackageDeletion(QString id);
// The service packages a customer holds, with the uses left.
QCoro::Task<std::optional<std::vector<CustomerServicePackageModel>>>
getCustomerServicePackages(QString customerId);
// Takes one use of a service line of a customer's package, as the write pipeline sends it:
// any success reply is done (its body tells nothing more).
QCoro::Task<SentWrite> sendServicePackageUse(QString customerServicePackageContentId);

} // namespace CatalogueRequests
