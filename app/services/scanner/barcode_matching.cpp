/*
 * Prepares the forms of the scanned code once, then compares them with the references, which are
 * normalised at each comparison. An empty exact form ends the search before the catalogue is
 * touched.
 */
#include "app/services/scanner/barcode_matching.h"

#include <QRegularExpression>

namespace BarcodeMatching {

namespace {

QString withoutSeparators(QString text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-./]"));
    return text.remove(separators);
}

// Accepts ASCII digits only, and refuses an empty text.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

Candidates _barcodeCandidates(const QString& code)
{
    Candidates candidates;
    candidates.exact = code.trimmed().toLower();
    if (candidates.exact.isEmpty())
        return candidates;
    // "0012345678905" (13 digits) gives "012345678905", and those 12 digits give the 13 back. A
    // 13-digit code that starts with another digit has no second form.
    if (allDigits(candidates.exact)) {
        if (candidates.exact.size() == 13 && candidates.exact.startsWith(QLatin1Char('0')))
            candidates.eanForms << candidates.exact.mid(1);
        else if (candidates.exact.size() == 12)
            candidates.eanForms << QLatin1Char('0') + candidates.exact;
    }
    candidates.compact = withoutSeparators(candidates.exact);
    return candidates;
}

bool _matchesReference(const ProductModel& product, const Candidates& candidates, Pass pass)
{
    const QString reference = product.reference.trimmed().toLower();
    if (reference.isEmpty() || candidates.exact.isEmpty())
        return false;
    switch (pass) {
    case Pass::exact:
        return reference == candidates.exact;
    case Pass::ean:
        return candidates.eanForms.contains(reference);
    case Pass::compact:
        // A code made only of separators, such as "--", has an empty compact form; without the
        // guard it would match a reference like "-".
        return !candidates.compact.isEmpty() && withoutSeparators(reference) == candidates.compact;
    }
    return false;
}

std::optional<ProductModel> findProduct(const std::vector<ProductModel>& catalogue, const QString& code)
{
    const Candidates candidates = _barcodeCandidates(code);
    if (candidates.exact.isEmpty())
        return std::nullopt;
    // The passes must be the outer loop. For code "1234" and references "12-34", then "1234", the
    // exact pass finds the second product; with the loops swapped, the first would win through its
    // compact form.
    for (const Pass pass : {Pass::exact, Pass::ean, Pass::compact})
        for (const ProductModel& product : catalogue)
            if (_matchesReference(product, candidates, pass))
                return product;
    return std::nullopt;
}

} // namespace BarcodeMatching
