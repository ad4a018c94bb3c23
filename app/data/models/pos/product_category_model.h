#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// A product category of the merchant with its sub-categories to any depth, in the backend's
// order; also the element of the offline category cache (a JSON array of the categories' texts).
class ProductCategoryModel {
public:
    QString categoryCode; // identity in the category requests; the products' productCategoryCode
    std::optional<QString> parentName;
    std::optional<QString> productcategoryparentcode;
    std::optional<QString> createdby;
    std::optional<QString> creationdate; // as the backend wrote it
    std::optional<QString> updatedby;
    std::optional<QString> updatedate; // as the backend wrote it
    std::optional<QString> beneficiaryId;
    std::optional<bool> istop;
    std::optional<bool> isActive;
    std::optional<QString> image;
    std::optional<bool> isOnPromo;
    std::optional<double> promoRate; // any JSON number is accepted, written as a real
    std::optional<QString> promoDateEnd;
    std::optional<QString> promoDateStart;
    QString name;
    std::optional<QString> description;
    std::vector<ProductCategoryModel> childProductCategories;

    static ProductCategoryModel fromMap(const rec::Json& map);
    RECORD_READER(ProductCategoryModel::fromMap(json))
    // The text must hold a JSON object (rec::FormatError otherwise).
    static ProductCategoryModel fromJson(const QString& text);
    RECORD_READER(ProductCategoryModel::fromJson(text))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const ProductCategoryModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;

    // The offline cache form: a JSON array of the top-level categories' JSON texts.
    static QString toCacheText(const std::vector<ProductCategoryModel>& categories);
    static std::vector<ProductCategoryModel> fromCacheText(const QString& text);
    RECORD_READER(ProductCategoryModel::fromCacheText(text))
};

// The body of the requests that create and change a category.
class CreateCategoryModel {
public:
    QString productcategorycode;
    QString name;
    std::optional<QString> description;
    bool istop = false;
    bool isActive = false;
    std::optional<QString> parentCategoryCode;
    std::optional<QString> image;

    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const CreateCategoryModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
