#pragma once

// A product, package, customer, category or service package creation (kinds "productCreation",
// "packageCreation", "customerCreation", "categoryCreation", "servicePackageCreation"). A second
// identical creation would make the item twice, so while one whose outcome is not known is
// recorded, no screen sends another of the same item. The target is what a second creation would
// duplicate: "product:new:<name>", "package:new:<label>", "customer:new:<phone digits>",
// "category:new:<code>", "servicePackage:new:<reference>" (names and codes in lower case, trimmed).
//
// Just before the creation is sent, its list is read and the records that already are such an
// item are kept by id (the pipeline's "before"): the list that does not come leaves nothing sent.
// A look-up finds the item in a fresh list among the records that were not such an item before:
// a product by its name and reference, a package by its label, a customer by phone and name, a
// category by its code, a service package by its reference and label.

#include "app/data/models/pos/product_category_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_reply.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

struct WriteKind;
struct WriteOrder;

namespace CatalogueCreation {

// The kinds' names, as stored in the record of unsettled writes.
inline constexpr const char* productCreation = "productCreation";
inline constexpr const char* packageCreation = "packageCreation";
inline constexpr const char* customerCreation = "customerCreation";
inline constexpr const char* categoryCreation = "categoryCreation";
inline constexpr const char* servicePackageCreation = "servicePackageCreation";

// What identifies the item sent.
struct Sent {
    QString kind;      // CatalogueCreation::productCreation, packageCreation, customerCreation, categoryCreation or servicePackageCreation
    QString name;      // the product's name, the package's label, the customer's family name, the category's name
    QString reference; // the product's or service package's reference, the category's code (empty for the others)
    QString phone;     // the customer's phone as sent (empty for the others)
    // The ids of the listed records that already were such an item before it was sent; none when
    // that list was not read (then a record found cannot be told from an earlier one).
    std::optional<QSet<QString>> matchingBefore;

    static Sent product(const QString& name, const QString& reference);
    static Sent package(const QString& label);
    static Sent customer(const QString& name, const QString& phone);
    static Sent category(const QString& name, const QString& code);
    static Sent servicePackage(const QString& label, const QString& reference);

    // The record's target of the creation.
    QString target() const;

    rec::Json toIdentity() const;
    static Sent fromIdentity(const QString& kind, const rec::Json& identity);
};

// The creation as the pipeline sends it: its kind, target and identity, and its request.
WriteOrder order(const Sent& sent, std::function<QCoro::Task<SentWrite>()> request);

// Looks the item up in a fresh list: found with the new record, absent, or no answer.
QCoro::Task<WriteLookUp<rec::Json>> lookUp(Sent sent);

// The categories listed, their sub-categories with them; none when the list did not come.
std::optional<std::vector<ProductCategoryModel>> withSubCategories(const std::optional<std::vector<ProductCategoryModel>>& listed);

// The kind of a creation (one of the five names above).
WriteKind writeKind(const char* kind);

} // namespace CatalogueCreation
