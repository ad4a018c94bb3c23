/*
 * Builds the orders that change catalogue and customer records, and later tells from a fresh read
 * whether such a change took place. An order builder notes in the identity what the record should
 * look like afterwards, under the same keys the matching reader gives its maps, and keeps the
 * request as a closure. lookUp picks the reader by kind, finds the record by id and has
 * holdsFields compare the two maps. Deletions turn that logic round, and unit creations compare
 * names against the ids noted before sending. A key renamed in a builder must be renamed in its
 * reader too, or the field counts as not carried and the outcome stays unknown.
 */
#include "app/data/writes/catalogue_update_write.h"

#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/field_values.h"
#include "app/data/writes/write_kinds.h"

#include <functional>
#include <vector>

namespace CatalogueUpdate {

namespace {

// The records as read, each a map whose "id" names it; none when the read did not come.
using Listed = std::optional<std::vector<rec::Json>>;
using Read = std::function<QCoro::Task<Listed>(rec::Json identity)>;

// Starts the key of a package line. A key with no dot holds the line's state, and a dot followed
// by a name holds one of its values.
constexpr const char* kLine = "line:";

// Both sides of the id comparison in lookUp pass through here, so spaces around an id cannot hide
// a match. Case still counts.
QString idOf(const rec::Json& identity)
{
    return rec::anyTextOr(rec::at(identity, "id")).trimmed();
}

// Makes unit names comparable the way unitCreationTarget does: " Kg " and "kg" both give "kg".
std::string key(const QString& text)
{
    return text.trimmed().toLower().toStdString();
}

// Sets "id" last, so it replaces an "id" the map already had. lookUp finds the record by this key.
rec::Json withId(rec::Json map, const QString& id)
{
    map["id"] = id.toStdString();
    return map;
}

// The lines of a package as read, by the keys an update sends them under: "line:<product id>" is
// "present" (or "absent" for a line the update takes out), with its quantity, price and uses.
void putLines(rec::Json& map, const std::vector<std::pair<QString, rec::Json>>& lines, const rec::Json& identity)
{
    // A product P1 with quantity 2 gives "line:P1" = "present" and "line:P1.quantity" = 2, the
    // same shape putSentLines writes.
    for (const auto& [productId, values] : lines) {
        const std::string line = kLine + productId.toStdString();
        map[line] = "present";
        for (auto value = values.begin(); value != values.end(); ++value)
            map[line + "." + value.key()] = value.value();
    }
    // Lines the update names but the package lacks are written as "absent". Left out, they would
    // count as not carried, and a removal could never be confirmed. With the entry, a removed line
    // agrees, while an added line that is still missing contradicts its "present" and the update
    // is not done.
    const rec::Json fields = identity.value("fields", rec::Json::object());
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        // Takes the state keys only: "line:P1" passes, "line:P1.quantity" does not. A line already
        // put in the map as present is kept.
        if (field.key().rfind(kLine, 0) == 0 && field.key().find('.') == std::string::npos && !map.contains(field.key()))
            map[field.key()] = "absent";
    }
}

// Reads the whole list whatever the identity says; lookUp then picks the category by its code,
// which serves as the id.
QCoro::Task<Listed> readCategories(rec::Json)
{
    // Sub-categories must be in the list as well, or an update of one would find no record and get
    // no answer. A list that did not come stays none through this call.
    const std::optional<std::vector<ProductCategoryModel>> all = CatalogueCreation::withSubCategories(co_await CatalogueRequests::getAllCategories());
    if (!all)
        co_return std::nullopt;
    std::vector<rec::Json> maps;
    for (const ProductCategoryModel& category : *all)
        maps.push_back(withId(category.toMap(), category.categoryCode));
    co_return maps;
}

// The customers with the fields an update sends; the address, e-mail and birth date only when the
// list carries them. The card an affiliation sends is "held" by its customer, or "none".
QCoro::Task<Listed> readCustomers(rec::Json identity)
{
    // Serves both customer updates and card affiliations; the identity is used only to learn which
    // card to look for.
    const std::optional<std::vector<CustomerModel>> customers = co_await CustomerRequests::getCustomers();
    if (!customers)
        co_return std::nullopt;
    // Empty for a plain customer update, whose identity has no "cardId"; the map then gets no card
    // key.
    const QString cardId = rec::anyTextOr(rec::at(identity, "cardId"));
    std::vector<rec::Json> maps;
    for (const CustomerModel& customer : *customers) {
        rec::Json map = rec::Json::object();
        map["Firstname"] = customer.firstname.toStdString();
        map["Name"] = customer.name.toStdString();
        map["Tel1"] = customer.tel1.toStdString();
        map["Gendercode"] = customer.gendercode.toStdString();
        map["Nationality"] = customer.nationality.toStdString();
        // A blank value is left out rather than written as empty, so holdsFields sees a field that
        // is not carried (unknown) and not a different value (not done).
        for (const auto& [name, value] : {std::pair{"Address", customer.address}, std::pair{"Email1", customer.email1},
                                          std::pair{"Dateofbirth", customer.dateofbirth}}) {
            if (value && !value->trimmed().isEmpty())
                map[name] = value->toStdString();
        }
        // Writes "none" explicitly when the customer lacks the card: the "held" that was sent is
        // then contradicted and the affiliation is not done, where a missing key would leave it
        // unknown.
        if (!cardId.isEmpty()) {
            bool held = false;
            // One matching assignment is enough, whatever other cards the customer has.
            for (const LoyaltyCardAssignment& assignment : customer.loyaltyCardAssignment)
                held = held || assignment.loyaltycard.loyaltycardid == cardId;
            map["card:" + cardId.toStdString()] = held ? "held" : "none";
        }
        maps.push_back(withId(std::move(map), customer.customerid));
    }
    co_return maps;
}

// Gives a list of one record, named by the code that was asked for, so the id comparison in lookUp
// matches it.
QCoro::Task<Listed> readPackage(rec::Json identity)
{
    const QString code = idOf(identity);
    const std::optional<PackageDetails> details = co_await CatalogueRequests::getPackageDetails(code);
    if (!details)
        co_return std::nullopt;
    rec::Json map = rec::Json::object();
    map["label"] = details->label.toStdString();
    std::vector<std::pair<QString, rec::Json>> lines;
    // These value names must stay those packageOrder records for a line.
    for (const PackageProductView& line : details->contents)
        lines.emplace_back(line.productId, rec::Json{{"quantity", line.quantity}, {"sellingPrice", line.sellingPrice}});
    // Needs the identity as well, to mark as absent the lines the update names and the package
    // does not have.
    putLines(map, lines, identity);
    co_return std::vector<rec::Json>{withId(std::move(map), code)};
}

// Works as readPackage does, but a line's count is "totalConsumptions", as servicePackageOrder
// records it.
QCoro::Task<Listed> readServicePackage(rec::Json identity)
{
    const QString id = idOf(identity);
    const std::optional<ServicePackageDetails> details = co_await CatalogueRequests::getServicePackageDetails(id);
    if (!details)
        co_return std::nullopt;
    rec::Json map = rec::Json::object();
    map["label"] = details->label.toStdString();
    // Without a description the key is left out, so an update that sent one stays unknown instead
    // of being judged not done.
    if (details->description)
        map["description"] = details->description->toStdString();
    std::vector<std::pair<QString, rec::Json>> lines;
    for (const ServicePackageProductView& line : details->contents)
        lines.emplace_back(line.productId, rec::Json{{"totalConsumptions", line.totalConsumptions}, {"sellingPrice", line.sellingPrice}});
    putLines(map, lines, identity);
    co_return std::vector<rec::Json>{withId(std::move(map), id)};
}

// Used for deletions, which are proved by an id missing from a list that did come. A failed read
// of one package's details could not prove that.
QCoro::Task<Listed> readServicePackages(rec::Json)
{
    const std::optional<std::vector<ServicePackageSummary>> packages = co_await CatalogueRequests::getAllServicePackages();
    if (!packages)
        co_return std::nullopt;
    std::vector<rec::Json> maps;
    for (const ServicePackageSummary& package : *packages)
        maps.push_back(withId(package.toJson(), package.id));
    co_return maps;
}

// Serves the three unit kinds and the reading made before a creation. A unit's name is looked up
// in these maps under "value".
QCoro::Task<Listed> readUnits(rec::Json)
{
    const ReadResult<std::vector<BeneficiaryUnitModel>> units = co_await CatalogueRequests::readBeneficiaryUnits();
    if (!units.value)
        co_return std::nullopt;
    std::vector<rec::Json> maps;
    for (const BeneficiaryUnitModel& unit : *units.value)
        maps.push_back(withId(unit.toMap(), unit.id));
    co_return maps;
}

// The returned function is empty for a kind not handled here, and lookUp must test it before
// calling. A new kind needs its reader added here, or its look-ups get no answer.
Read readerOf(const QString& kind)
{
    if (kind == QLatin1String(CatalogueUpdate::categoryUpdate))
        return &readCategories;
    if (kind == QLatin1String(CatalogueUpdate::customerUpdate) || kind == QLatin1String(CatalogueUpdate::cardAffiliation))
        return &readCustomers;
    if (kind == QLatin1String(CatalogueUpdate::packageUpdate))
        return &readPackage;
    if (kind == QLatin1String(CatalogueUpdate::servicePackageUpdate))
        return &readServicePackage;
    if (kind == QLatin1String(CatalogueUpdate::servicePackageDeletion))
        return &readServicePackages;
    if (kind == QLatin1String(CatalogueUpdate::unitCreation) || kind == QLatin1String(CatalogueUpdate::unitUpdate)
        || kind == QLatin1String(CatalogueUpdate::unitDeletion))
        return &readUnits;
    return {};
}

// The units already named as the one created, read just before it is sent (the pipeline's
// "before"); none when the list does not come.
QCoro::Task<std::optional<rec::Json>> unitsNamedBefore(rec::Json identity)
{
    // No list gives none, while a list without that name gives an empty array. The two must stay
    // distinct: the empty array says that a unit found later under the name is new.
    const Listed units = co_await readUnits(identity);
    if (!units)
        co_return std::nullopt;
    const std::string name = key(rec::anyTextOr(rec::at(identity, "name")));
    rec::Json ids = rec::Json::array();
    for (const rec::Json& unit : *units) {
        // Names are compared through key, so units differing only in case or outer spaces are
        // noted too.
        if (key(rec::anyTextOr(rec::at(unit, "value"))) == name)
            ids.push_back(unit.value("id", std::string()));
    }
    co_return ids;
}

// A unit of the name sent that was not listed under it before: found.
WriteLookUp<rec::Json> createdUnit(const std::vector<rec::Json>& units, const rec::Json& identity)
{
    // With "before" holding "4" and units "4" and "9" both named "kg", unit "4" is skipped and "9"
    // is returned as the new one. If only "4" is listed, the creation is absent.
    const std::string name = key(rec::anyTextOr(rec::at(identity, "name")));
    const rec::Json before = identity.value("before", rec::Json::array());
    for (const rec::Json& unit : units) {
        if (key(rec::anyTextOr(rec::at(unit, "value"))) != name)
            continue;
        const std::string id = unit.value("id", std::string());
        // The id is wrapped as a JSON value because the elements of "before" are JSON values.
        if (std::find(before.begin(), before.end(), rec::Json(id)) == before.end())
            return WriteLookUp<rec::Json>::found(unit);
    }
    return WriteLookUp<rec::Json>::absent();
}

// Takes the write by value because it is still needed after the read suspends the coroutine.
QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const Read read = readerOf(write.kind);
    if (!read)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const Listed listed = co_await read(write.identity);
    // This return must come before the deletion logic: a read that failed would otherwise look
    // like a list without the record, and the deletion would count as done.
    if (!listed)
        co_return WriteLookUp<rec::Json>::noAnswer();
    // A creation has no id to search by, so it leaves before the id loop. Without "before", an
    // older unit of the same name could not be told from the new one, hence no answer.
    if (write.kind == QLatin1String(CatalogueUpdate::unitCreation))
        co_return write.identity.contains("before") ? createdUnit(*listed, write.identity) : WriteLookUp<rec::Json>::noAnswer();
    const QString id = idOf(write.identity);
    // Deletion identities carry "gone" and no fields; for the others it defaults to false.
    const bool deletion = write.identity.value("gone", false);
    const rec::Json fields = write.identity.value("fields", rec::Json::object());
    for (const rec::Json& record : *listed) {
        if (idOf(record) != id)
            continue;
        if (deletion)
            co_return WriteLookUp<rec::Json>::absent(); // still listed: not deleted (yet)
        // The first record with the id settles the answer, since each outcome returns.
        switch (holdsFields(record, fields)) {
        case WriteOutcome::done:
            co_return WriteLookUp<rec::Json>::found(record);
        case WriteOutcome::notDone:
            co_return WriteLookUp<rec::Json>::absent();
        case WriteOutcome::unknown:
            co_return WriteLookUp<rec::Json>::noAnswer();
        }
    }
    // Reached only when the list came and does not have the id, which is what proves a deletion.
    // There is no record left to return, so the result carries just the id.
    if (deletion)
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"id", id.toStdString()}});
    // The record is no longer there: nothing tells what became of the change.
    co_return WriteLookUp<rec::Json>::noAnswer();
}

// Common end of the order builders. The closure must own copies of what it sends, since it may run
// after the builder's arguments are gone.
WriteOrder orderOf(const char* kind, const QString& target, rec::Json identity, std::function<QCoro::Task<SentWrite>()> send)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = target;
    order.identity = std::move(identity);
    // The pipeline hands an argument to send, but the requests here are already complete, so it is
    // ignored.
    order.send = [send = std::move(send)](rec::Json) { return send(); };
    return order;
}

// The lines an update of a package sends: each one added or changed with its values, each one
// taken out as "absent".
template <typename Item, typename Values>
void putSentLines(rec::Json& fields, const std::optional<std::vector<Item>>& changed, const std::optional<QStringList>& removed,
                  Values values)
{
    // A missing list counts as an empty one. The keys follow the form putLines writes, so both
    // sides can be compared key by key.
    for (const Item& item : changed.value_or(std::vector<Item>())) {
        const std::string line = kLine + item.productId.toStdString();
        fields[line] = "present";
        const rec::Json sent = values(item);
        for (auto value = sent.begin(); value != sent.end(); ++value)
            fields[line + "." + value.key()] = value.value();
    }
    // Written after the changed lines, so a product named in both lists ends as "absent".
    for (const QString& productId : removed.value_or(QStringList()))
        fields[kLine + productId.toStdString()] = "absent";
}

} // namespace

// The id is stored as given and trimmed by idOf when read back. "fields" is the part holdsFields
// compares.
rec::Json identity(const QString& id, rec::Json fields)
{
    return rec::Json{{"id", id.toStdString()}, {"fields", std::move(fields)}};
}

// "gone" makes lookUp read the result the other way round: still listed means absent, no longer
// listed means found.
rec::Json deletionIdentity(const QString& id)
{
    return rec::Json{{"id", id.toStdString()}, {"gone", true}};
}

// With Name "Ann" and an Address sent, a record with Name "Bob" and no Address is not done; with
// Name "Ann" and no Address it is unknown; with both equal it is done. No fields at all gives
// done.
WriteOutcome holdsFields(const rec::Json& listed, const rec::Json& fields)
{
    if (!listed.is_object() || !fields.is_object())
        return WriteOutcome::unknown;
    bool carried = true;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        const auto held = listed.find(field.key());
        if (held == listed.end()) {
            // The loop goes on after a missing field, because a later one may still hold another
            // value, and that outweighs the doubt.
            carried = false;
            continue;
        }
        if (!sameFieldValue(*held, field.value()))
            return WriteOutcome::notDone;
    }
    return carried ? WriteOutcome::done : WriteOutcome::unknown;
}

// Lower case makes "ABC" and "abc" one target, so two changes of the same category meet under one
// name.
QString categoryTarget(const QString& code)
{
    return QStringLiteral("category:") + code.trimmed().toLower();
}

// The keys are compared with those of the category's toMap as read. The identity keeps the code's
// case, since lookUp compares ids with case.
WriteOrder categoryOrder(const QString& code, const CreateCategoryModel& model)
{
    rec::Json fields = rec::Json::object();
    fields["name"] = model.name.toStdString();
    fields["description"] = rec::json(model.description);
    fields["istop"] = model.istop;
    fields["isActive"] = model.isActive;
    fields["productcategoryparentcode"] = rec::json(model.parentCategoryCode);
    return orderOf(CatalogueUpdate::categoryUpdate, categoryTarget(code), identity(code, std::move(fields)),
                   [code, model] { return CatalogueRequests::sendCategoryUpdate(code, model); });
}

// Only trimmed: unlike a category code, the id keeps its case.
QString customerTarget(const QString& customerId)
{
    return QStringLiteral("customer:") + customerId.trimmed();
}

WriteOrder customerOrder(const QString& customerId, const CreateCustomerModel& model, const std::optional<CustomerModel>& shown)
{
    // A missing value counts as empty, so an absent address and an empty one are no difference.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    // Each row pairs the value sent with the value shown. The names must be those readCustomers
    // puts in its maps.
    const std::pair<const char*, std::pair<std::optional<QString>, std::optional<QString>>> sent[] = {
        {"Firstname", {model.firstname, shown ? std::optional<QString>(shown->firstname) : std::nullopt}},
        {"Name", {model.name, shown ? std::optional<QString>(shown->name) : std::nullopt}},
        {"Tel1", {model.tel1, shown ? std::optional<QString>(shown->tel1) : std::nullopt}},
        {"Gendercode", {model.gendercode, shown ? std::optional<QString>(shown->gendercode) : std::nullopt}},
        {"Nationality", {model.nationality, shown ? std::optional<QString>(shown->nationality) : std::nullopt}},
        {"Address", {model.address, shown ? shown->address : std::nullopt}},
        {"Email1", {model.email1, shown ? shown->email1 : std::nullopt}},
        {"Dateofbirth", {model.dateofbirth, shown ? shown->dateofbirth : std::nullopt}},
    };
    rec::Json fields = rec::Json::object();
    // If Tel1 was shown as "0600 " and "0600" is sent, it is left out. When nothing differs the
    // fields stay empty, and the customer merely being listed counts as found. The request still
    // sends the whole model.
    for (const auto& [name, values] : sent) {
        // What the update changes tells it; what it sends unchanged tells nothing more.
        if (!shown || text(values.first).trimmed() != text(values.second).trimmed())
            fields[name] = rec::json(values.first);
    }
    return orderOf(CatalogueUpdate::customerUpdate, customerTarget(customerId), identity(customerId, std::move(fields)),
                   [customerId, model] { return CustomerRequests::sendCustomerUpdate(customerId, model); });
}

QString packageTarget(const QString& code)
{
    return QStringLiteral("package:") + code.trimmed();
}

WriteOrder packageOrder(const QString& code, const UpdatePackageRequest& request)
{
    rec::Json fields = rec::Json::object();
    // A blank label is not recorded as something to check; the request itself goes out unchanged.
    if (request.label && !request.label->trimmed().isEmpty())
        fields["label"] = request.label->trimmed().toStdString();
    // The quantity is recorded as a number, to be compared with the quantity of the line as read.
    putSentLines(fields, request.addOrUpdateItems, request.removeProductIds, [](const UpdatePackageItem& item) {
        return rec::Json{{"quantity", item.quantity.toDouble()}, {"sellingPrice", item.sellingPrice}};
    });
    return orderOf(CatalogueUpdate::packageUpdate, packageTarget(code), identity(code, std::move(fields)),
                   [code, request] { return CatalogueRequests::sendPackageUpdate(code, request); });
}

// Shared by the update and the deletion, so both writes on one service package carry the same
// target.
QString servicePackageTarget(const QString& id)
{
    return QStringLiteral("servicePackage:") + id.trimmed();
}

WriteOrder servicePackageOrder(const QString& id, const UpdateServicePackageRequest& request)
{
    rec::Json fields = rec::Json::object();
    if (request.label && !request.label->trimmed().isEmpty())
        fields["label"] = request.label->trimmed().toStdString();
    // Unlike the label, an empty description is recorded, and without trimming: only a missing one
    // is skipped.
    if (request.description)
        fields["description"] = request.description->toStdString();
    putSentLines(fields, request.addOrUpdateItems, request.removeProductIds, [](const UpdateServicePackageItem& item) {
        return rec::Json{{"totalConsumptions", item.totalConsumptions}, {"sellingPrice", item.sellingPrice}};
    });
    return orderOf(CatalogueUpdate::servicePackageUpdate, servicePackageTarget(id), identity(id, std::move(fields)),
                   [id, request] { return CatalogueRequests::sendServicePackageUpdate(id, request); });
}

// Carries no fields: the outcome rests on the id leaving the list of service packages.
WriteOrder servicePackageDeletionOrder(const QString& id)
{
    return orderOf(CatalogueUpdate::servicePackageDeletion, servicePackageTarget(id), deletionIdentity(id),
                   [id] { return CatalogueRequests::sendServicePackageDeletion(id); });
}

// The unit has no id yet, so its name stands in, in lower case: "Kg" and "kg " both give
// "unit:new:kg".
QString unitCreationTarget(const QString& name)
{
    return QStringLiteral("unit:new:") + name.trimmed().toLower();
}

QString unitTarget(const QString& unitId)
{
    return QStringLiteral("unit:") + unitId.trimmed();
}

// This identity has neither "id" nor "fields"; lookUp relies on the name and on the ids that
// unitsNamedBefore supplies. "isDecimal" is recorded but plays no part in finding the unit.
WriteOrder unitCreationOrder(const QString& name, bool isDecimal)
{
    return orderOf(CatalogueUpdate::unitCreation, unitCreationTarget(name),
                   rec::Json{{"name", name.trimmed().toStdString()}, {"isDecimal", isDecimal}},
                   [name, isDecimal] { return CatalogueRequests::sendUnitCreation(name, isDecimal); });
}

WriteOrder unitUpdateOrder(const QString& unitId, const QString& name, bool isDecimal)
{
    // The name goes under "value", the key readUnits gives it, and not under "name" as in a
    // creation's identity.
    rec::Json fields{{"value", name.toStdString()}, {"isDecimal", isDecimal}};
    // sendUnitUpdate takes the decimal flag before the name, the reverse of this function's order.
    return orderOf(CatalogueUpdate::unitUpdate, unitTarget(unitId), identity(unitId, std::move(fields)),
                   [unitId, name, isDecimal] { return CatalogueRequests::sendUnitUpdate(unitId, isDecimal, name); });
}

WriteOrder unitDeletionOrder(const QString& unitId)
{
    return orderOf(CatalogueUpdate::unitDeletion, unitTarget(unitId), deletionIdentity(unitId),
                   [unitId] { return CatalogueRequests::sendUnitDeletion(unitId); });
}

// The target names the card and not the customer, so affiliating one card to two customers gives
// the same target twice.
QString cardTarget(const QString& loyaltyCardId)
{
    return QStringLiteral("card:") + loyaltyCardId.trimmed();
}

WriteOrder cardAffiliationOrder(const QString& cardReference, const QString& loyaltyCardId, const QString& customerId)
{
    // The key must be spelled as readCustomers builds it, "card:" and the card's id, with "held"
    // as the value that proves the affiliation.
    rec::Json fields{{"card:" + loyaltyCardId.toStdString(), "held"}};
    // The record read back is the customer, so the identity's id is the customer's although the
    // target is the card's.
    rec::Json affiliation = identity(customerId, std::move(fields));
    // readCustomers adds the card key only when it finds "cardId" here; without it the field would
    // never be carried and the outcome would stay unknown.
    affiliation["cardId"] = loyaltyCardId.toStdString();
    affiliation["cardReference"] = cardReference.toStdString();
    return orderOf(CatalogueUpdate::cardAffiliation, cardTarget(loyaltyCardId), std::move(affiliation),
                   [cardReference, loyaltyCardId, customerId] {
                       return CustomerRequests::sendCardAffiliation(cardReference, loyaltyCardId, customerId);
                   });
}

WriteKind writeKind(const char* kind)
{
    WriteKind declared = WriteKind::namedAmong(kind, {
        {categoryUpdate, "La modification de la catégorie", true, "The category's change"},
        {customerUpdate, "La modification du client", true, "The customer's change"},
        {packageUpdate, "La modification du package", true, "The package's change"},
        {servicePackageUpdate, "La modification du package de service", true, "The service package's change"},
        {servicePackageDeletion, "La suppression du package de service", true, "The service package's deletion"},
        {unitCreation, "La création de l'unité", true, "The unit's creation"},
        {unitUpdate, "La modification de l'unité", true, "The unit's change"},
        {unitDeletion, "La suppression de l'unité", true, "The unit's deletion"},
        {cardAffiliation, "L'affiliation de la carte", true, "The card's affiliation"},
    });
    // The kinds share one look-up, which branches on the kind stored with the write.
    declared.lookUp = &lookUp;
    // Only a unit's creation needs a reading before it is sent; the other kinds are checked by the
    // id of a record that already exists.
    if (declared.name == QLatin1String(CatalogueUpdate::unitCreation))
        declared.readBefore = &unitsNamedBefore;
    return declared;
}

} // namespace CatalogueUpdate
