#pragma once

#include "app/data/models/record.h"
#include "app/data/models/record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <vector>

// One variant axis of a product, for example a size with its values.
class VariantModel {
public:
    QString type;
    QStringList values; // travels as one text joined with ","
    QString text;

    static VariantModel fromMap(const rec::Json& map);
    RECORD_READER(VariantModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const VariantModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};

// A product of the merchant's catalogue as the backend lists it; also the element of the
// offline product cache (a JSON array of the products' JSON texts).
class ProductModel {
public:
    QString reference; // bar codes are matched against it
    QString name;
    std::optional<QString> description;
    QString productId;
    bool isService = false;
    rec::Number loyalityPoint;
    rec::Number sellingPrice;
    rec::Number coastPrice;
    rec::Number quantity;
    std::optional<QString> code;
    std::optional<QString> productCategoryCode;
    rec::Number productContenanceCode;
    QString storageLocationId;
    std::optional<QString> file;
    std::optional<QString> fileAvant;
    std::optional<rec::Number> townId;
    std::optional<std::vector<VariantModel>> variant;
    QStringList keyFeatures;
    bool isNew = false;
    bool isUpdate = false;
    bool isSupplement = false;
    bool isSellable = true;
    std::optional<QString> imageUrl;
    bool hasDiscount = false;
    std::optional<QString> discountLabel;
    bool isFixAmount = false;
    rec::Number discountValue;
    rec::Number discountPrice; // the line's promo price when above 0
    std::optional<rec::Number> minimumPrice;
    std::optional<QString> beneficiaryUnitId;
    std::optional<QString> beneficiaryUnitCode;
    std::optional<QString> beneficiaryUnitValue;
    bool isDecimal = false;
    bool isConsigne = false; // a returnable container sold on deposit
    std::optional<rec::Number> consigneAmount;
    std::optional<QString> containerProductId;
    std::optional<QString> containerProductName;
    std::optional<rec::Number> containerConsigneAmount;
    std::optional<QString> parentProductId;
    bool hasVariants = false;

    static ProductModel fromMap(const rec::Json& map);
    RECORD_READER(ProductModel::fromMap(json))
    // The same reader over the members gathered from a text (rec/record_stream.h), with every key
    // it looks up.
    static ProductModel fromFields(const rec::RecordFields& fields);
    static const rec::FieldKeys& fieldKeys();
    // The text must hold a JSON object (rec::FormatError otherwise).
    static ProductModel fromJson(const QString& text);
    RECORD_READER(ProductModel::fromJson(text))
    rec::Json toMap() const;
    QString toJson() const;

    struct Changes {
        std::optional<bool> isSellable;
    };
    ProductModel copyWith(const Changes& changes) const;

    // The unit, deposit and variant-link fields take no part in equality and hash.
    bool operator==(const ProductModel& other) const;
    size_t hashCode() const;
    QString toString() const;

    // The offline cache form: a JSON array of the products' JSON texts. Read in one pass, without
    // the tree of the whole catalogue; the same products and the same errors as a tree reader.
    static QString toCacheText(const std::vector<ProductModel>& products);
    static std::vector<ProductModel> fromCacheText(const QString& text);
    RECORD_READER(ProductModel::fromCacheText(text))
    // The same from the text's UTF-8 bytes, as the cache store keeps it.
    static std::vector<ProductModel> fromCacheText(const QByteArray& utf8);
    RECORD_READER(ProductModel::fromCacheText(bytes))
    // The same products in the parts they were read in, in order: for a reader that moves them
    // into an order of its own, once.
    static std::vector<std::vector<ProductModel>> fromCacheTextInParts(const QByteArray& utf8);
    RECORD_READER(ProductModel::fromCacheTextInParts(bytes))

private:
    auto comparedFields() const
    {
        return std::tie(reference, name, description, productId, isService, loyalityPoint, sellingPrice, coastPrice,
                        quantity, code, productCategoryCode, productContenanceCode, storageLocationId, file, fileAvant,
                        townId, variant, keyFeatures, isNew, isUpdate, isSupplement, isSellable, imageUrl,
                        hasDiscount, discountLabel, isFixAmount, discountValue, discountPrice, minimumPrice);
    }
};
