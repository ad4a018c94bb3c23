/*
 * Tells whether a creation sent to the backend took effect by listing the records of its kind and
 * comparing those that match the item with the ones that matched before the send. What was sent
 * becomes a target and a JSON identity in the order. Just before the send the ids of matching
 * records are read as evidence; after a lost reply the identity is read back, the same list is
 * fetched again and the same matching rule applied. The reading before and the look-up must
 * therefore use the same list, id and rule for a kind.
 */
#include "app/data/writes/catalogue_creation_write.h"

#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/writes/creation_look_up.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/data/writes/write_reply.h"

#include <vector>

namespace CatalogueCreation {

namespace {

// Spaces around a text and its case do not make another target: " Cola " and "cola" both give
// "cola".
QString key(const QString& text)
{
    return text.trimmed().toLower();
}

// The digits of a phone number: "+228 90-00" and "+2289000" are the same number.
QString digitsOf(const QString& phone)
{
    // A country prefix still counts: "90-00" gives "9000", which differs from the "2289000" of
    // "+228 90-00".
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

// Name and reference must both match, which is stricter than the target, made from the name alone.
// Two products of one name with different references share a target but are not the same item
// here.
bool isProduct(const Sent& sent, const ProductModel& product)
{
    return CreationLookUp::sameText(product.name, sent.name) && CreationLookUp::sameText(product.reference, sent.reference);
}

bool isPackage(const Sent& sent, const PackageSummary& package)
{
    return CreationLookUp::sameText(package.label, sent.name);
}

// A phone without digits matches nobody; otherwise it would equal that of every customer recorded
// without one, and the name alone would decide.
bool isCustomer(const Sent& sent, const CustomerModel& customer)
{
    const QString phone = digitsOf(sent.phone);
    return !phone.isEmpty() && digitsOf(customer.tel1) == phone && CreationLookUp::sameText(customer.name, sent.name);
}

// The ids of the records of listed that are the item.
template <typename T, typename IdOf, typename Is>
std::optional<QSet<QString>> matchingIds(const std::optional<std::vector<T>>& listed, const Sent& sent, IdOf idOf, Is is)
{
    // None (the list did not come) is kept apart from an empty set (it came and holds no such
    // item).
    if (!listed)
        return std::nullopt;
    QSet<QString> ids;
    for (const T& record : *listed) {
        if (is(sent, record))
            ids.insert(idOf(record));
    }
    return ids;
}

// Passes the fresh list and the ids known from before to the shared search, then turns the record
// it settles on, if there is one, into JSON. The outcome is passed on unchanged.
template <typename T, typename IdOf, typename Is, typename ToJson>
WriteLookUp<rec::Json> found(const std::optional<std::vector<T>>& listed, const Sent& sent, IdOf idOf, Is is, ToJson toJson)
{
    const WriteLookUp<T> held = CreationLookUp::find(listed, sent.matchingBefore, idOf, [&sent, is](const T& record) { return is(sent, record); });
    return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(toJson(*held.record)) : std::nullopt};
}

// The same id function serves the reading before the send and the look-up. Ids of two different
// sorts would never meet, and an old record would pass for a new one.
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

// The code alone identifies a category: one listed under the same code with another name is still
// taken as the item.
bool isCategory(const Sent& sent, const ProductCategoryModel& category)
{
    return CreationLookUp::sameText(category.categoryCode, sent.reference);
}

// The code is the id as well as the matching text, so a category that already had this code before
// the send is in the earlier set under that same code.
QString categoryCode(const ProductCategoryModel& category)
{
    return category.categoryCode;
}

bool isServicePackage(const Sent& sent, const ServicePackageSummary& package)
{
    return CreationLookUp::sameText(package.reference, sent.reference) && CreationLookUp::sameText(package.label, sent.name);
}

QString servicePackageId(const ServicePackageSummary& package)
{
    return package.id;
}

// A missing list would come out as an empty array here, the same as a list without a match, so
// callers must check that the list came first.
template <typename T, typename IdOf, typename Is>
rec::Json idsJson(const std::optional<std::vector<T>>& listed, const Sent& sent, IdOf idOf, Is is)
{
    rec::Json ids = rec::Json::array();
    const std::optional<QSet<QString>> matching = matchingIds(listed, sent, idOf, is);
    for (const QString& id : matching.value_or(QSet<QString>()))
        ids.push_back(rec::toStd(id));
    return ids;
}

// The pipeline's evidence: the ids of the records that already are the item, read just before the
// send; none when the list does not come.
QCoro::Task<std::optional<rec::Json>> readMatchingBefore(rec::Json identity)
{
    // Only the identity is handed over at this point, which is why the kind is stored inside it
    // too.
    const QString kind = rec::anyTextOr(rec::at(identity, "kind"));
    const Sent sent = Sent::fromIdentity(kind, identity);
    rec::Json ids;
    if (kind == QLatin1String(CatalogueCreation::customerCreation)) {
        const auto listed = co_await CustomerRequests::getCustomers();
        // Returning an empty set here would claim that no such customer existed, and one recorded
        // long ago could then be taken for the new one. The other kinds below follow the same
        // rule.
        if (!listed)
            co_return std::nullopt;
        ids = idsJson(listed, sent, &customerId, &isCustomer);
    } else if (kind == QLatin1String(CatalogueCreation::packageCreation)) {
        const auto listed = co_await CatalogueRequests::getAllPackages();
        if (!listed)
            co_return std::nullopt;
        ids = idsJson(listed, sent, &packageCode, &isPackage);
    } else if (kind == QLatin1String(CatalogueCreation::categoryCreation)) {
        // Flattened first, because a category nested under another would otherwise be missed by
        // the match.
        const auto listed = withSubCategories(co_await CatalogueRequests::GetAllCategoryForProductCreation());
        if (!listed)
            co_return std::nullopt;
        ids = idsJson(listed, sent, &categoryCode, &isCategory);
    } else if (kind == QLatin1String(CatalogueCreation::servicePackageCreation)) {
        const auto listed = co_await CatalogueRequests::getAllServicePackages();
        if (!listed)
            co_return std::nullopt;
        ids = idsJson(listed, sent, &servicePackageId, &isServicePackage);
    } else {
        // Any kind not named above is treated as a product, as in the target and the look-up; a
        // new kind needs its own branch in all three.
        const auto listed = co_await CatalogueRequests::getAllProducts();
        if (!listed)
            co_return std::nullopt;
        ids = idsJson(listed, sent, &productId, &isProduct);
    }
    // This key must stay the one that fromIdentity looks for under "before".
    co_return rec::Json{{"matchingBefore", std::move(ids)}};
}

} // namespace

// The builders trim what was typed and leave the earlier matches as none, since nothing has been
// listed yet.
Sent Sent::product(const QString& name, const QString& reference)
{
    return Sent{CatalogueCreation::productCreation, name.trimmed(), reference.trimmed(), {}, std::nullopt};
}

Sent Sent::package(const QString& label)
{
    return Sent{CatalogueCreation::packageCreation, label.trimmed(), {}, {}, std::nullopt};
}

Sent Sent::customer(const QString& name, const QString& phone)
{
    return Sent{CatalogueCreation::customerCreation, name.trimmed(), {}, phone.trimmed(), std::nullopt};
}

Sent Sent::category(const QString& name, const QString& code)
{
    return Sent{CatalogueCreation::categoryCreation, name.trimmed(), code.trimmed(), {}, std::nullopt};
}

Sent Sent::servicePackage(const QString& label, const QString& reference)
{
    return Sent{CatalogueCreation::servicePackageCreation, label.trimmed(), reference.trimmed(), {}, std::nullopt};
}

// Each kind has its own prefix, so a product and a package of the same name do not block each
// other. A customer with phone "+228 90-00" gives "customer:new:2289000", whatever the name.
QString Sent::target() const
{
    if (kind == QLatin1String(CatalogueCreation::customerCreation))
        return QStringLiteral("customer:new:") + digitsOf(phone);
    if (kind == QLatin1String(CatalogueCreation::packageCreation))
        return QStringLiteral("package:new:") + key(name);
    if (kind == QLatin1String(CatalogueCreation::categoryCreation))
        return QStringLiteral("category:new:") + key(reference);
    // Built from the reference alone, although the match also asks for the label: two labels under
    // one reference share a target.
    if (kind == QLatin1String(CatalogueCreation::servicePackageCreation))
        return QStringLiteral("servicePackage:new:") + key(reference);
    return QStringLiteral("product:new:") + key(name);
}

rec::Json Sent::toIdentity() const
{
    rec::Json identity{{"kind", rec::toStd(kind)}, {"name", rec::toStd(name)}, {"reference", rec::toStd(reference)}, {"phone", rec::toStd(phone)}};
    // The key is written only when the matches are known: an empty array says there were none, a
    // missing key that nobody looked.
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
    // Read by the pipeline just before the send ("before"), or kept by an older till beside the rest.
    const rec::Json* listed = nullptr;
    // The reading made just before the send wins over ids stored beside the other fields, being
    // closer to the moment of the creation.
    if (const auto before = identity.find("before"); before != identity.end() && before->is_object() && before->contains("matchingBefore"))
        listed = &(*before)["matchingBefore"];
    else if (identity.contains("matchingBefore"))
        listed = &identity["matchingBefore"];
    // An empty array still sets the field, to an empty set. Anything that is not an array leaves
    // it none, and entries that are not text are skipped.
    if (listed && listed->is_array()) {
        QSet<QString> ids;
        for (const rec::Json& id : *listed) {
            if (id.is_string())
                ids.insert(QString::fromStdString(id.get<std::string>()));
        }
        sent.matchingBefore = std::move(ids);
    }
    return sent;
}

// Takes its own copy of what was sent, because the coroutine goes on after the caller's temporary
// is gone. Each branch must mirror the one in readMatchingBefore.
QCoro::Task<WriteLookUp<rec::Json>> lookUp(Sent sent)
{
    if (sent.kind == QLatin1String(CatalogueCreation::customerCreation))
        co_return found(co_await CustomerRequests::getCustomers(), sent, &customerId, &isCustomer,
                        [](const CustomerModel& customer) { return customer.toMap(); });
    if (sent.kind == QLatin1String(CatalogueCreation::packageCreation))
        co_return found(co_await CatalogueRequests::getAllPackages(), sent, &packageCode, &isPackage,
                        [](const PackageSummary& package) { return package.toJson(); });
    if (sent.kind == QLatin1String(CatalogueCreation::categoryCreation))
        co_return found(withSubCategories(co_await CatalogueRequests::GetAllCategoryForProductCreation()), sent, &categoryCode, &isCategory,
                        [](const ProductCategoryModel& category) { return category.toMap(); });
    if (sent.kind == QLatin1String(CatalogueCreation::servicePackageCreation))
        co_return found(co_await CatalogueRequests::getAllServicePackages(), sent, &servicePackageId, &isServicePackage,
                        [](const ServicePackageSummary& package) { return package.toJson(); });
    co_return found(co_await CatalogueRequests::getAllProducts(), sent, &productId, &isProduct,
                    [](const ProductModel& product) { return product.toMap(); });
}

WriteOrder order(const Sent& sent, std::function<QCoro::Task<SentWrite>()> request)
{
    WriteOrder write;
    write.kind = sent.kind;
    write.target = sent.target();
    write.identity = sent.toIdentity();
    // The identity passed at the send is not used: the request already carries its data. It is
    // called, not moved out, so the order can run it more than once.
    write.send = [request = std::move(request)](rec::Json) { return request(); };
    return write;
}

// Walks the tree with an explicit stack instead of recursion and returns copies, so the result
// outlives the list it came from.
std::optional<std::vector<ProductCategoryModel>> withSubCategories(const std::optional<std::vector<ProductCategoryModel>>& listed)
{
    if (!listed)
        return std::nullopt;
    std::vector<ProductCategoryModel> all;
    std::vector<const ProductCategoryModel*> open;
    // The stack points into the caller's list, which does not change during the walk; pointers
    // into the growing result would break when it reallocates.
    for (const ProductCategoryModel& category : *listed)
        open.push_back(&category);
    while (!open.empty()) {
        // The last one in comes out first: with A (child A1) and B listed, the result is B, A, A1.
        // The order is not the backend's, which does not matter for matching by code.
        const ProductCategoryModel* category = open.back();
        open.pop_back();
        all.push_back(*category);
        for (const ProductCategoryModel& child : category->childProductCategories)
            open.push_back(&child);
    }
    return all;
}

// One description serves the five creations: the name picks the wording, while the evidence and
// look-up functions are shared and branch on the kind themselves.
WriteKind writeKind(const char* name)
{
    WriteKind kind = WriteKind::namedAmong(name, {
        {productCreation, "La création du produit", true, "The product creation"},
        {packageCreation, "La création du package", true, "The package creation"},
        {customerCreation, "La création du client", true, "The customer creation"},
        {categoryCreation, "La création de la catégorie", true, "The category creation"},
        {servicePackageCreation, "La création du package de service", true, "The service package creation"},
    });
    kind.readBefore = &readMatchingBefore;
    // The kind comes from the write itself here, not from the copy inside its identity.
    kind.lookUp = [](UnsettledWrite write) { return lookUp(Sent::fromIdentity(write.kind, write.identity)); };
    kind.askedByItsScreen = true;
    return kind;
}

} // namespace CatalogueCreation
