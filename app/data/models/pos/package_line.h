#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// What a product line of a package and a service line of a service package share: the
// catalogue item, its price inside the package, its picture and category. Each line kind adds
// its own count (units or uses).
class PackageLine {
public:
    QString productId;
    QString reference;
    QString name;
    double sellingPrice = 0;             // price of the line inside the package
    std::optional<QString> imageUrl;     // written only when present
    std::optional<QString> categoryCode; // written only when present

protected:
    void readShared(const rec::Json& map);
    // The line's map with its own count under countKey, after the price.
    rec::Json writeWithCount(const char* countKey, const rec::Json& count) const;
};
