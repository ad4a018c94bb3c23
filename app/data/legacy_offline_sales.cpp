/*
 * Turns a stored preference value into sale objects, choosing the decoding by the value's type.
 * Unreadable elements are dropped singly, while an unreadable whole gives nullopt, so callers can
 * tell an empty list from no list.
 */
#include "app/data/legacy_offline_sales.h"

namespace {

std::optional<rec::Json> saleFromText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        rec::Json decoded = rec::parse(text);
        if (decoded.is_object())
            return decoded;
    } catch (const rec::FormatError&) {
    }
    return std::nullopt;
}

void takeSale(std::vector<rec::Json>& sales, const rec::Json& element)
{
    if (element.is_object()) {
        sales.push_back(element);
    } else if (element.is_string()) {
        // A text element is decoded a second time: an array of one object, one text holding an
        // object and the number 3 gives two sales.
        if (auto sale = saleFromText(rec::fromStd(element.get_ref<const std::string&>())))
            sales.push_back(std::move(*sale));
    }
}

} // namespace

std::optional<std::vector<rec::Json>> readLegacyOfflineSales(const QVariant& stored)
{
    std::vector<rec::Json> sales;
    switch (stored.metaType().id()) {
    case QMetaType::QString: {
        const QString text = stored.toString();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        rec::Json decoded;
        try {
            decoded = rec::parse(text);
        } catch (const rec::FormatError&) {
            return std::nullopt;
        }
        if (!decoded.is_array())
            return std::nullopt;
        for (const rec::Json& element : decoded)
            takeSale(sales, element);
        return sales;
    }
    // The list itself needs no parsing, only its texts; an empty one gives an empty vector, not
    // nullopt.
    case QMetaType::QStringList:
        for (const QString& element : stored.toStringList())
            if (auto sale = saleFromText(element))
                sales.push_back(std::move(*sale));
        return sales;
    default:
        return std::nullopt;
    }
}
