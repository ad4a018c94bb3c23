#pragma once

#include "app/services/printing/code_table.h"
#include "app/services/printing/receipt_language.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Prepares the variable texts of a receipt (merchant data, names, references, product names,
// footer) for a ticket printer that works in one single-byte code table. Pure functions.
namespace receipt_text {

// Trims, joins decomposed accents, repairs UTF-8 that was read as Latin-1, and turns the
// no-break space, typographic apostrophes and dashes into their plain forms.
QString sanitizeReceiptText(const QString& text);
// Joins a base letter and a following combining grave, acute, circumflex, tilde, diaeresis or
// cedilla into the precomposed letter, for the Latin-1 letters that have one.
QString recomposeAccents(const QString& text);
// Replaces the accented capitals (and Œ, Æ) by plain capitals; lower case stays.
QString stripUppercaseAccents(const QString& text);
// Each character becomes the character whose code is its code page 850 byte; a character that
// code page 850 cannot show becomes '?'.
QString remapToCP850(const QString& text);
// Sanitises, remaps to code page 850 and gives one byte per character. Never fails.
QByteArray encodeCP850(const QString& text);
// Sanitises and encodes for the named code table: CP850, CP437 and CP1252 by their own tables,
// any other name as Latin-1. A character the table lacks prints as '?', so that one letter never
// stops a receipt. With maxLength, only the first maxLength bytes are kept.
QByteArray encodeForCodeTable(const QString& text, const QString& codeTable,
                              std::optional<int> maxLength = std::nullopt);
// Greedy word wrap at `width` characters; a longer word stands alone on its line, uncut.
QStringList wrapReceiptText(const QString& text, int width);
// Whole francs (halves away from zero) grouped by thousands with a plain space, no currency:
// the one money form in the blank every code table holds (NumFormat::printable).
QString fmtAmount(double amount);
// The same for a column of `maxCharacters`: a figure too wide for it with its blanks is printed
// without them (1250000 rather than spilling over its neighbour as "1 250 000").
QString fmtAmount(double amount, int maxCharacters);
// A quantity as a whole number when it has no fraction (2), else in its shortest decimal form (1.5).
QString quantityText(double quantity);
// The numeric date of the language and the 24-hour time with seconds: 13/12/2026 20:07:33 in
// French, 12/13/2026 20:07:33 in English.
QString dateText(const QDateTime& date, ReceiptLanguage language);

} // namespace receipt_text
