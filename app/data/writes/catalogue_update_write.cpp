#include "app/data/writes/catalogue_update_write.h"

#include "app/data/requests/api_requests.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/write_kinds.h"

#include <cmath>
#include <functional>
#include <vector>

namespace CatalogueUpdate {

namespace {

using Listed = std::optional<std::vector<rec::Json>>;

QString idOf(const rec::Json& identity)
{
    return rec::anyTextOr(rec::at(identity, "id"));
}

// A listed value and a sent one alike: texts trimmed, numbers to the cent, absent, null and an
// empty text alike, a number and its text alike.
bool same(const rec::Json& listed, const rec::Json& sent)
{
    const auto blank = [](const rec::Json& value) {
        return value.is_null() || (value.is_string() && QString::fromStdString(value.get<std::string>()).trimmed().isEmpty());
    };
    if (blank(listed) || blank(sent))
        return blank(listed) && blank(sent);
    if (sent.is_boolean() || listed.is_boolean())
        return sent.is_boolean() && listed.is_boolean() && sent.get<bool>() == listed.get<bool>();
    const auto number = [](const rec::Json& value) -> std::optional<double> {
        if (value.is_number())
            return value.get<double>();
        bool read = false;
        const double parsed = QString::fromStdString(value.is_string() ? value.get<std::string>() : std::string()).trimmed().toDouble(&read);
        return read ? std::optional<double>(parsed) : std::nullopt;
    };
    if (sent.is_number() || listed.is_number()) {
        const std::optional<double> a = number(listed);
        const std::optional<double> b = number(sent);
        return a && b && std::abs(*a - *b) < 0.005;
    }
    return rec::anyTextOr(rec::Value(listed)).trimmed() == rec::anyTextOr(rec::Value(sent)).trimmed();
}

// The categories listed, their sub-categories with them, as maps.
Listed categoriesOf(const std::optional<std::vector<ProductCategoryModel>>& listed)
{
    const std::optional<std::vector<ProductCategoryModel>> all = CatalogueCreation::withSubCategories(listed);
    if (!all)
        return std::nullopt;
    std::vector<rec::Json> maps;
    for (const ProductCategoryModel& category : *all)
        maps.push_back(category.toMap());
    return maps;
}

QCoro::Task<Listed> listCategories()
{
    const std::optional<std::vector<ProductCategoryModel>> listed = co_await ApiRequests::getAllCategories();
    co_return categoriesOf(listed);
}

// How a kind finds its record: the list it reads and the key of the id in each listed map.
struct Listing {
    std::function<QCoro::Task<Listed>()> read;
    const char* idKey;
};

Listing listingOf(const QString& kind)
{
    if (kind == QLatin1String(UnsettledKind::categoryUpdate))
        return {&listCategories, "productcategorycode"};
    return {};
}

// An update found once the record holds every field sent; a deletion once the record is gone.
QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const Listing listing = listingOf(write.kind);
    const QString id = idOf(write.identity);
    if (!listing.read || id.isEmpty())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const Listed listed = co_await listing.read();
    if (!listed)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const bool deletion = write.identity.value("gone", false);
    const rec::Json fields = write.identity.value("fields", rec::Json::object());
    for (const rec::Json& record : *listed) {
        if (rec::anyTextOr(rec::at(record, listing.idKey)).trimmed() != id.trimmed())
            continue;
        if (deletion)
            co_return WriteLookUp<rec::Json>::absent(); // still listed: not deleted yet
        co_return holdsFields(record, fields) ? WriteLookUp<rec::Json>::found(record) : WriteLookUp<rec::Json>::absent();
    }
    if (deletion)
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"id", id.toStdString()}});
    co_return WriteLookUp<rec::Json>::absent();
}

} // namespace

rec::Json identity(const QString& id, rec::Json fields)
{
    return rec::Json{{"id", id.toStdString()}, {"fields", std::move(fields)}};
}

rec::Json deletionIdentity(const QString& id)
{
    return rec::Json{{"id", id.toStdString()}, {"gone", true}};
}

bool holdsFields(const rec::Json& listed, const rec::Json& fields)
{
    if (!listed.is_object() || !fields.is_object())
        return false;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        const auto held = listed.find(field.key());
        if (!same(held == listed.end() ? rec::Json() : *held, field.value()))
            return false;
    }
    return true;
}

QString categoryTarget(const QString& code)
{
    return QStringLiteral("category:") + code.trimmed().toLower();
}

WriteOrder categoryOrder(const QString& code, const CreateCategoryModel& model)
{
    rec::Json fields = rec::Json::object();
    fields["name"] = model.name.toStdString();
    fields["description"] = rec::json(model.description);
    fields["istop"] = model.istop;
    fields["isActive"] = model.isActive;
    fields["productcategoryparentcode"] = rec::json(model.parentCategoryCode);
    WriteOrder order;
    order.kind = QString::fromLatin1(UnsettledKind::categoryUpdate);
    order.target = categoryTarget(code);
    order.identity = identity(code, std::move(fields));
    order.send = [code, model](rec::Json) { return ApiRequests::sendCategoryUpdate(code, model); };
    return order;
}

WriteKind writeKind(const char* kind)
{
    WriteKind declared;
    declared.name = QString::fromLatin1(kind);
    declared.lookUp = &lookUp;
    return declared;
}

} // namespace CatalogueUpdate
