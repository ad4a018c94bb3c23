/*
 * Turns receipt strings into bytes for a single-byte code table, and formats the figures and dates
 * printed beside them. encodeCP850 and encodeForCodeTable both run sanitizeReceiptText first,
 * which trims, leaves plain text alone, and otherwise recomposes accents, undoes a wrong decoding
 * and replaces typographic signs, in that order. Encoding comes last, because it works character
 * by character and could not see that two characters stand for one letter. Nothing is kept between
 * calls but constant tables and patterns.
 */
#include "app/services/printing/receipt_text_encoder.h"

#include "app/utils/num_format.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace receipt_text {
namespace {

constexpr char16_t kGrave = 0x0300;
constexpr char16_t kAcute = 0x0301;
constexpr char16_t kCircumflex = 0x0302;
constexpr char16_t kTilde = 0x0303;
constexpr char16_t kDiaeresis = 0x0308;
constexpr char16_t kCedilla = 0x0327;

// recomposeAccents looks for these marks before it looks at pairs, so a text holding only a mark
// missing from this list is returned before composes is asked. A pair added there needs its mark
// here too.
bool isCombiningMark(char16_t ch)
{
    switch (ch) {
    case kGrave:
    case kAcute:
    case kCircumflex:
    case kTilde:
    case kDiaeresis:
    case kCedilla:
        return true;
    default:
        return false;
    }
}

// Whether base + mark is one of the pairs that compose into a Latin-1 letter here.
bool composes(char16_t base, char16_t mark)
{
    switch (base) {
    case u'a': case u'o': case u'A': case u'O':
        return mark == kGrave || mark == kAcute || mark == kCircumflex || mark == kTilde || mark == kDiaeresis;
    case u'e': case u'i': case u'u': case u'E': case u'I': case u'U':
        return mark == kGrave || mark == kAcute || mark == kCircumflex || mark == kDiaeresis;
    case u'y':
        return mark == kAcute || mark == kDiaeresis;
    case u'c': case u'C':
        return mark == kCedilla;
    case u'n': case u'N':
        return mark == kTilde;
    default:
        return false;
    }
}

bool holdsCombiningMark(const QString& text)
{
    for (const QChar ch : text) {
        if (isCombiningMark(ch.unicode()))
            return true;
    }
    return false;
}

// UTF-8 bytes that were read as Latin-1 ("CafÃ©") are read again as UTF-8; the repair is kept
// only when it gives a clean text.
QString repairDoubleDecoding(const QString& text)
{
    constexpr char16_t kReplacement = 0xFFFD;
    if (!text.contains(QChar(0x00C3)) && !text.contains(QChar(kReplacement)))
        return text;
    // Latin-1 holds nothing above U+00FF, so a text with such a character was not made of misread
    // bytes alone and is left as it is.
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF)
            return text;
    }
    // "Ã©" gives the bytes C3 A9, which read as UTF-8 are "é". A genuine "Ã", as in "SÃO", gives
    // C3 4F, which is not valid UTF-8; the replacement character that results makes the next check
    // keep the original.
    const QString decoded = QString::fromUtf8(text.toLatin1());
    if (decoded.isEmpty() || decoded.contains(QChar(0x00C3)) || decoded.contains(QChar(kReplacement)))
        return text;
    return decoded;
}

// Whether any of the repairs below can change the text: most receipt texts are plain.
bool needsRepair(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'`' || c == 0x00A0 || c == 0x00C3 || c == 0x2013 || c == 0x2014 || c == 0x2019 || c == 0xFFFD
            || isCombiningMark(c))
            return true;
    }
    return false;
}

} // namespace

QString recomposeAccents(const QString& text)
{
    if (!holdsCombiningMark(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        // Only the pair is normalised, so the rest of the text keeps its form. "Cafe" followed by
        // U+0301 goes from five characters to the four of "Café", and the extra ++i skips the
        // mark. A mark that composes with nothing is copied as it stands.
        if (i + 1 < text.size() && composes(ch, text[i + 1].unicode())) {
            out += (QString(QChar(ch)) + text[i + 1]).normalized(QString::NormalizationForm_C);
            ++i;
        } else {
            out += QChar(ch);
        }
    }
    return out;
}

QString sanitizeReceiptText(const QString& text)
{
    QString out = text.trimmed();
    if (out.isEmpty() || !needsRepair(out))
        return out;
    // Marks are joined before the repair because they lie above U+00FF, and one left over would
    // make repairDoubleDecoding give up on the whole text.
    out = recomposeAccents(out);
    out = repairDoubleDecoding(out);
    // These replacements must follow the repair: in a misread "à" the second character is itself
    // U+00A0, and making it a space earlier would destroy the letter. The repair can also bring
    // out signs that are replaced here.
    out.replace(QChar(0x00A0), QLatin1Char(' '));
    out.replace(QChar(0x2019), QLatin1Char('\''));
    out.replace(QLatin1Char('`'), QLatin1Char('\''));
    out.replace(QChar(0x2013), QLatin1Char('-'));
    out.replace(QChar(0x2014), QLatin1Char('-'));
    return out;
}

QString stripUppercaseAccents(const QString& text)
{
    static const std::pair<QString, QString> kPlain[] = {
        {QStringLiteral("ÀÁÂÃÄÅ"), QStringLiteral("A")}, {QStringLiteral("ÈÉÊË"), QStringLiteral("E")},
        {QStringLiteral("ÌÍÎÏ"), QStringLiteral("I")},   {QStringLiteral("ÒÓÔÕÖ"), QStringLiteral("O")},
        {QStringLiteral("ÙÚÛÜ"), QStringLiteral("U")},   {QStringLiteral("Ç"), QStringLiteral("C")},
        {QStringLiteral("Ñ"), QStringLiteral("N")},      {QStringLiteral("Ý"), QStringLiteral("Y")},
        {QStringLiteral("Œ"), QStringLiteral("OE")},     {QStringLiteral("Æ"), QStringLiteral("AE")},
    };
    QString out = text;
    for (const auto& [accented, plain] : kPlain) {
        // Œ and Æ grow into two letters, so the result can be longer than the input; column widths
        // have to be measured after this call.
        for (const QChar letter : accented)
            out.replace(letter, plain);
    }
    return out;
}

QString remapToCP850(const QString& text)
{
    const CodeTable& table = CodeTable::cp850();
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // The byte is stored as the character of the same number: "é" is 0x82 in code page 850 and
        // becomes U+0082. The result is no longer readable Unicode and must not be encoded for a
        // code table again.
        const auto byte = table.byteFor(ch.unicode());
        out += byte ? QChar(char16_t(*byte)) : QLatin1Char('?');
    }
    return out;
}

QByteArray encodeCP850(const QString& text)
{
    return CodeTable::cp850().encodeOrMark(sanitizeReceiptText(text));
}

QByteArray encodeForCodeTable(const QString& text, const QString& codeTable, std::optional<int> maxLength)
{
    const QString clean = sanitizeReceiptText(text);
    const CodeTable* table = CodeTable::byName(codeTable);
    QByteArray bytes = (table ? *table : CodeTable::latin1()).encodeOrMark(clean);
    // These tables use one byte per character, so cutting bytes cannot split a letter. A negative
    // limit counts as 0 and gives an empty result.
    if (maxLength && bytes.size() > *maxLength)
        bytes.truncate(std::max(0, *maxLength));
    return bytes;
}

QStringList wrapReceiptText(const QString& text, int width)
{
    static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"));
    const QStringList words = text.split(kWhiteSpace, Qt::SkipEmptyParts);
    QStringList lines;
    if (words.isEmpty() || width < 1)
        return lines;
    // At width 10, "Pain au lait" gives "Pain au" (4 + 1 + 2 = 7) and then "lait", since 7 + 1 + 4
    // = 12. current is empty only before the first word, so an overlong first word puts no blank
    // line ahead of itself.
    QString current;
    for (const QString& word : words) {
        if (current.isEmpty())
            current = word;
        else if (current.size() + 1 + word.size() <= width)
            current += QLatin1Char(' ') + word;
        else {
            lines << current;
            current = word;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

QString fmtAmount(double amount)
{
    return NumFormat::printable(amount);
}

QString fmtAmount(double amount, int maxCharacters)
{
    QString text = fmtAmount(amount);
    // "1 250 000" has 9 characters, so a limit of 8 gives "1250000". A figure still too wide
    // without its blanks is returned whole, as dropping a digit would change the amount.
    if (text.size() > maxCharacters)
        text.remove(QLatin1Char(' '));
    return text;
}

QString quantityText(double quantity)
{
    // The finite test is needed because infinity equals its own trunc, and casting it to qint64 is
    // undefined.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(qint64(quantity));
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

QString dateText(const QDateTime& date, ReceiptLanguage language)
{
    // M and d take no leading zero: 5 March 2026 starts with 3/5/2026 in English and 05/03/2026 in
    // French. An invalid date gives an empty text.
    return date.toString(language == ReceiptLanguage::french ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                             : QStringLiteral("M/d/yyyy HH:mm:ss"));
}

} // namespace receipt_text
