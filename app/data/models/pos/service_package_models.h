#pragma once

#include "app/data/models/pos/package_line.h"
#include "app/data/models/record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A service package bundles services of the catalogue, each with a number of uses and a price.
// Readers are named fromJson(map) and writers toJson() give the map. Dates are parsed (the
// current time when missing or not a date) and written back as ISO-8601 text.

// One service package in the list.
class ServicePackageSummary {
public:
    QString id;
    QString reference;
    QString label;
    QDateTime dateCreation;
    QDateTime dateUpdate;
    qint64 serviceCount = 0;
    QString createdBy;
    bool isActive = true;

    static ServicePackageSummary fromJson(const rec::Json& map);
    RECORD_READER(ServicePackageSummary::fromJson(json))
    rec::Json toJson() const;
    QString toString() const;

    // The same package whatever the other fields say.
    bool operator==(const ServicePackageSummary& other) const { return id == other.id; }
};

// One service line of a service package.
class ServicePackageProductView : public PackageLine {
public:
    qint64 totalConsumptions = 0; // uses of the service included

    static ServicePackageProductView fromJson(const rec::Json& map);
    RECORD_READER(ServicePackageProductView::fromJson(json))
    rec::Json toJson() const;
    QString toString() const;
};

// A service package with its service lines.
class ServicePackageDetails {
public:
    QString id;
    QString reference;
    QString label;
    std::optional<QString> description; // written only when present
    QDateTime dateCreation;
    QDateTime dateUpdate;
    QString createdBy;
    QString updatedBy;
    bool isActive = true;
    std::vector<ServicePackageProductView> contents;

    static ServicePackageDetails fromJson(const rec::Json& map);
    RECORD_READER(ServicePackageDetails::fromJson(json))
    rec::Json toJson() const;

    // The package's price as one cart line: the sum of its lines' prices.
    double totalPrice() const;
};

// One service of a package a customer bought, with the uses left.
class CustomerServicePackageContentModel {
public:
    QString id; // sent to take one use
    QString serviceName;
    qint64 totalConsumptions = 0;
    qint64 remainingConsumptions = 0;

    static CustomerServicePackageContentModel fromJson(const rec::Json& map);
    RECORD_READER(CustomerServicePackageContentModel::fromJson(json))
};

// A service package a customer bought.
class CustomerServicePackageModel {
public:
    QString saleReference;
    QDateTime saleDate;
    QString packageLabel;
    std::vector<CustomerServicePackageContentModel> services;

    static CustomerServicePackageModel fromJson(const rec::Json& map);
    RECORD_READER(CustomerServicePackageModel::fromJson(json))
};

// The body of the service-package creation request; the three lists run in parallel.
class CreateServicePackageRequest {
public:
    QString reference;
    QString label;
    std::optional<QString> description; // written only when present
    QStringList productIds;
    std::vector<qint64> totalConsumptions;
    std::vector<double> sellingPrices;

    rec::Json toJson() const;
};

// A service line to add or change.
class UpdateServicePackageItem {
public:
    QString productId;
    double sellingPrice = 0;
    qint64 totalConsumptions = 1;

    rec::Json toJson() const;
};

// The body of the service-package update request: only what changed is written.
class UpdateServicePackageRequest {
public:
    std::optional<QString> label;       // written trimmed, when not blank
    std::optional<QString> description; // written as held when present: the empty text clears it
    std::optional<std::vector<UpdateServicePackageItem>> addOrUpdateItems; // written when not empty
    std::optional<QStringList> removeProductIds;                           // written when not empty

    rec::Json toJson() const;
};
