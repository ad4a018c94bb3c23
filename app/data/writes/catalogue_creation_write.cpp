#include "app/data/writes/catalogue_creation_write.h"

#include "app/data/requests/api_requests.h"
#include "app/presentation/screens/catalogue/catalogue_creation_look_up.h"
#include "app/utils/app_log.h"


namespace CatalogueCreation {

namespace {

QString key(const QString& text)
{
    return text.trimmed().toLower();
}

// The digits of a phone number: "+228 90-00" and "+2289000" are the same number.
QString digitsOf(const QString& phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

bool isProduct(const Sent& sent, const ProductModel& product)
{
    return CreationLookUp::sameText(product.name, sent.name) && CreationLookUp::sameText(product.reference, sent.reference);
}

bool isPackage(const Sent& sent, const PackageSummary& package)
{
    return CreationLookUp::sameText(package.label, sent.name);
}

bool isCustomer(const Sent& sent, const CustomerModel& customer)
{
    const QString phone = digitsOf(sent.phone);
    return !phone.isEmpty() && digitsOf(customer.tel1) == phone && CreationLookUp::sameText(customer.name, sent.name);
}

// The ids of the records of listed that are the item.
template <typename T, typename IdOf, typename Is>
std::optional<QSet<QString>> matchingIds(const std::optional<std::vector<T>>& listed, const Sent& sent, IdOf idOf, Is is)
{
    if (!listed)
        return std::nullopt;
    QSet<QString> ids;
    for (const T& record : *listed) {
        if (is(sent, record))
            ids.insert(idOf(record));
    }
    return ids;
}

template <typename T, typename IdOf, typename Is, typename ToJson>
WriteLookUp<rec::Json> found(const std::optional<std::vector<T>>& listed, const Sent& sent, IdOf idOf, Is is, ToJson toJson)
{
    const WriteLookUp<T> held = CreationLookUp::find(listed, sent.matchingBefore, idOf, [&sent, is](const T& record) { return is(sent, record); });
    return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(toJson(*held.record)) : std::nullopt};
}

QString productId(const ProductModel& product)
{
    return product.productId;
}

QString packageCode(const PackageSummary& package)
{
    return package.code;
}

QString customerId(const CustomerModel& customer)
{
    return customer.customerid;
}

} // namespace

Sent Sent::product(const QString& name, const QString& reference)
{
    return Sent{UnsettledKind::productCreation, name.trimmed(), reference.trimmed(), {}, std::nullopt};
}

Sent Sent::package(const QString& label)
{
    return Sent{UnsettledKind::packageCreation, label.trimmed(), {}, {}, std::nullopt};
}

Sent Sent::customer(const QString& name, const QString& phone)
{
    return Sent{UnsettledKind::customerCreation, name.trimmed(), {}, phone.trimmed(), std::nullopt};
}

QString Sent::target() const
{
    if (kind == QLatin1String(UnsettledKind::customerCreation))
        return QStringLiteral("customer:new:") + digitsOf(phone);
    if (kind == QLatin1String(UnsettledKind::packageCreation))
        return QStringLiteral("package:new:") + key(name);
    return QStringLiteral("product:new:") + key(name);
}

rec::Json Sent::toIdentity() const
{
    rec::Json identity{{"name", rec::toStd(name)}, {"reference", rec::toStd(reference)}, {"phone", rec::toStd(phone)}};
    if (matchingBefore) {
        rec::Json ids = rec::Json::array();
        for (const QString& id : *matchingBefore)
            ids.push_back(rec::toStd(id));
        identity["matchingBefore"] = std::move(ids);
    }
    return identity;
}

Sent Sent::fromIdentity(const QString& kind, const rec::Json& identity)
{
    Sent sent;
    sent.kind = kind;
    if (!identity.is_object())
        return sent;
    sent.name = rec::anyTextOr(rec::at(identity, "name"));
    sent.reference = rec::anyTextOr(rec::at(identity, "reference"));
    sent.phone = rec::anyTextOr(rec::at(identity, "phone"));
    if (identity.contains("matchingBefore") && identity["matchingBefore"].is_array()) {
        QSet<QString> ids;
        for (const rec::Json& id : identity["matchingBefore"]) {
            if (id.is_string())
                ids.insert(QString::fromStdString(id.get<std::string>()));
        }
        sent.matchingBefore = std::move(ids);
    }
    return sent;
}

QCoro::Task<Sent> withListBefore(Sent sent)
{
    if (sent.kind == QLatin1String(UnsettledKind::customerCreation))
        sent.matchingBefore = matchingIds(co_await ApiRequests::getCustomers(), sent, &customerId, &isCustomer);
    else if (sent.kind == QLatin1String(UnsettledKind::packageCreation))
        sent.matchingBefore = matchingIds(co_await ApiRequests::getAllPackages(), sent, &packageCode, &isPackage);
    else
        sent.matchingBefore = matchingIds(co_await ApiRequests::getAllProducts(), sent, &productId, &isProduct);
    co_return sent;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(Sent sent)
{
    if (sent.kind == QLatin1String(UnsettledKind::customerCreation))
        co_return found(co_await ApiRequests::getCustomers(), sent, &customerId, &isCustomer,
                        [](const CustomerModel& customer) { return customer.toMap(); });
    if (sent.kind == QLatin1String(UnsettledKind::packageCreation))
        co_return found(co_await ApiRequests::getAllPackages(), sent, &packageCode, &isPackage,
                        [](const PackageSummary& package) { return package.toJson(); });
    co_return found(co_await ApiRequests::getAllProducts(), sent, &productId, &isProduct,
                    [](const ProductModel& product) { return product.toMap(); });
}

QCoro::Task<Result> send(Sent sent, Request request, Succeeded succeeded)
{
    Result result;
    UnsettledWrites* record = nullptr;
    try {
        record = &UnsettledWrites::instance();
        if (std::optional<UnsettledWrite> earlier = record->on(sent.target())) {
            result.earlier = std::move(earlier);
            co_return result;
        }
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A creation is not sent: the record of unsettled writes cannot be read:" << error.what();
        result.outcome = WriteOutcome::notDone;
        co_return result;
    }
    sent = co_await withListBefore(std::move(sent));
    std::optional<qint64> entry;
    try {
        entry = record->enter(sent.kind, sent.target(), sent.toIdentity());
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A creation is not sent: the record of unsettled writes cannot be written:" << error.what();
        result.outcome = WriteOutcome::notDone;
        co_return result;
    }
    if (!entry) {
        // Another screen sent the same item while its list was read.
        result.earlier = record->on(sent.target());
        co_return result;
    }
    const WriteLookUp<rec::Json> answer = co_await request();
    if (answer.known()) {
        result.reply = answer.record;
        result.outcome = answer.record && succeeded(*answer.record) ? WriteOutcome::done : WriteOutcome::notDone;
        record->settle(*entry, result.outcome, answer.record.value_or(rec::Json()));
        co_return result;
    }
    record->markUnknown(*entry);
    const WriteLookUp<rec::Json> held = co_await lookUp(sent);
    result.outcome = record->judge(*entry, held.outcome, held.record.value_or(rec::Json()));
    if (result.outcome == WriteOutcome::unknown)
        result.write = record->find(*entry);
    co_return result;
}

} // namespace CatalogueCreation
