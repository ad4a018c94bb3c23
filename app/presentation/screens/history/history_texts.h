#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Texts shared by the cash-in, subscription and seller views of the sales history.
namespace HistoryTexts {

// An ISO 8601 date-time text as the clock time written in it (a zone suffix is not converted);
// none when the text does not read.
std::optional<QDateTime> writtenDateTime(const QString& text);
// The date and time ("yMd" then "jm" of the active language); the text as received when it
// does not read.
QString when(const QString& text);
// The details page's date: "aujourd'hui à: " (lower case "Today at" in English) and the time for
// a moment of today, else the date and time as when(); the text as received when it does not read.
QString detailsWhen(const QString& text);
// The label of a transaction status code: "02", "03", "04", anything else validated.
QString transactionStatusLabel(const QString& code);
// "Une erreur est survenue. Veuillez réessayer plus tard." in the active language.
QString loadError();

} // namespace HistoryTexts
