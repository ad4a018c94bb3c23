/*
 * Records one use of a package line and later tells from the remaining count whether it was taken.
 * `order` keeps the customer and line ids in the identity, `usesLeftBefore` stores the count ahead
 * of the send as "usesLeft", and `lookUp` reads the count again and compares. Both readings go
 * through `usesLeftNow`, so they count the same line in the same way.
 */
#include "app/data/writes/service_package_use_write.h"

#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/write_kinds.h"

namespace {

QString textIn(const rec::Json& identity, const char* key)
{
    return QString::fromStdString(identity.value(key, std::string()));
}

// The uses left on the line now; none without the list or the line.
QCoro::Task<std::optional<qint64>> usesLeftNow(QString customerId, QString contentId)
{
    // The list is asked for by customer, then all its packages are searched, since the id given
    // names a line and not the package that holds it.
    const std::optional<std::vector<CustomerServicePackageModel>> packages = co_await CatalogueRequests::getCustomerServicePackages(customerId);
    if (!packages || contentId.isEmpty())
        co_return std::nullopt;
    for (const CustomerServicePackageModel& package : *packages)
        for (const CustomerServicePackageContentModel& service : package.services)
            if (service.id == contentId)
                co_return service.remainingConsumptions;
    co_return std::nullopt;
}

QCoro::Task<std::optional<rec::Json>> usesLeftBefore(rec::Json identity)
{
    const std::optional<qint64> left = co_await usesLeftNow(textIn(identity, "customerId"), textIn(identity, "contentId"));
    if (!left)
        co_return std::nullopt;
    co_return rec::Json{{"usesLeft", *left}};
}

} // namespace

namespace ServicePackageUseWrite {

QString target(const QString& contentId)
{
    return QStringLiteral("servicePackageContent:") + contentId;
}

WriteOrder order(const QString& customerId, const QString& contentId)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(ServicePackageUseWrite::kind);
    order.target = target(contentId);
    // The send needs the line's id alone; the customer's id is kept because the readings before
    // and after cannot fetch the packages without it.
    order.identity = rec::Json{{"customerId", customerId.toStdString()}, {"contentId", contentId.toStdString()}};
    order.send = [contentId](rec::Json) { return CatalogueRequests::sendServicePackageUse(contentId); };
    return order;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    // The evidence must be a whole number under "before". Otherwise there is nothing to compare
    // with, and the look-up ends without a request.
    const auto before = write.identity.find("before");
    if (before == write.identity.end() || !before->is_object() || !before->contains("usesLeft")
        || !(*before)["usesLeft"].is_number_integer())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const qint64 was = (*before)["usesLeft"].get<qint64>();
    const std::optional<qint64> now = co_await usesLeftNow(textIn(write.identity, "customerId"), textIn(write.identity, "contentId"));
    if (!now)
        co_return WriteLookUp<rec::Json>::noAnswer();
    // With 5 uses left before, 4 now means the use was taken, 5 means it is absent, and 3 or 6
    // means that something else changed the count.
    if (*now == was - 1)
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"usesLeft", *now}});
    if (*now == was)
        co_return WriteLookUp<rec::Json>::absent();
    co_return WriteLookUp<rec::Json>::noAnswer(); // another use meanwhile: no telling
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(ServicePackageUseWrite::kind, "La consommation", true, "The use");
    kind.readBefore = &usesLeftBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace ServicePackageUseWrite
