#pragma once

#include "app/data/models/pos/package_line.h"
#include "app/data/models/record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A package bundles catalogue products that are sold as one cart line. Readers are named
// fromJson(map) and writers toJson() give the map. Dates are parsed (the current time when
// missing or not a date) and written back as ISO-8601 text.

// One package in the package list; the offline package list keeps the summaries' maps.
class PackageSummary {
public:
    QString code; // path of the details request, id of the cart line
    QString label;
    QDateTime dateCreation;
    QDateTime dateUpdate;
    qint64 productCount = 0; // a JSON integer; a real fails the read

    static PackageSummary fromJson(const rec::Json& map);
    RECORD_READER(PackageSummary::fromJson(json))
    rec::Json toJson() const;
    QString toString() const;

    // The offline list form: the JSON text of the array of the summaries' maps.
    static QString toCacheText(const std::vector<PackageSummary>& packages);
    static std::vector<PackageSummary> fromCacheText(const QString& text);
    RECORD_READER(PackageSummary::fromCacheText(text))
};

// One product line of a package.
class PackageProductView : public PackageLine {
public:
    double quantity = 1; // units of the product in the package

    static PackageProductView fromJson(const rec::Json& map);
    RECORD_READER(PackageProductView::fromJson(json))
    rec::Json toJson() const;
    QString toString() const;
};

// A package with its product lines; kept offline as the JSON text of its map.
class PackageDetails {
public:
    QString code;
    QString label;
    QDateTime dateCreation;
    QDateTime dateUpdate;
    QString createdBy;
    QString updatedBy;
    std::vector<PackageProductView> contents;

    static PackageDetails fromJson(const rec::Json& map);
    RECORD_READER(PackageDetails::fromJson(json))
    rec::Json toJson() const;

    // The package's price as one cart line: the sum of its lines' prices.
    double totalPrice() const;

    static QString toCacheText(const PackageDetails& details);
    static PackageDetails fromCacheText(const QString& text);
    RECORD_READER(PackageDetails::fromCacheText(text))
};

// The body of the package creation request; the three lists run in parallel.
class CreatePackageRequest {
public:
    QString label;
    QString storageLocationId;
    QStringList productIds;
    std::vector<rec::Number> quantities;
    std::vector<double> sellingPrices;

    rec::Json toJson() const;
};

// A line to add or change in a package.
class UpdatePackageItem {
public:
    QString productId;
    double sellingPrice = 0;
    rec::Number quantity;

    rec::Json toJson() const;
};

// The body of the package update request: only what changed is written.
class UpdatePackageRequest {
public:
    std::optional<QString> label; // written trimmed, when not blank
    std::optional<std::vector<UpdatePackageItem>> addOrUpdateItems; // written when not empty
    std::optional<QStringList> removeProductIds;                    // written when not empty

    rec::Json toJson() const;
};
