/*
 * Formats dates and decimals through ICU in two locales, fr_FR and en_US. A date skeleton is first
 * resolved to the locale's own pattern, which is cached for the process, and then applied to the
 * moment; decimals use number formats cached per thread. Overloads without a language take the one
 * AppLocalizations reports. When ICU fails, dates give an empty text and decimals a plain number.
 */
#include "app/utils/locale_format.h"

#include "app/config/app_localizations.h"

#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace LocaleFormat {

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// ICU's buffer need not end in a null, so the length is passed along.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Every code but "en" means French. The cache key in bestPattern makes the same choice, and the
// two must agree or a pattern would be kept under the wrong locale.
const char* localeName(const QString& language)
{
    return language == QLatin1String("en") ? "en_US" : "fr_FR";
}

// Pattern generators are costly to build: one per language, kept for the process.
QString bestPattern(const QString& skeleton, const QString& language)
{
    static std::mutex lock;
    static std::map<std::pair<QString, QString>, QString> patterns;
    // Held during the build too, so two threads asking for the same new pattern do not both make
    // it.
    const std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("fr"), skeleton);
    if (const auto found = patterns.find(key); found != patterns.end()) {
        return found->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName(language));
    // The generator lives for this call only; what stays cached is the pattern, so each new
    // skeleton costs one build.
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    QString result;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
        if (U_SUCCESS(status)) {
            result = fromIcu(best);
        }
    }
    // A failure is cached as an empty pattern and not tried again; date() then returns an empty
    // text.
    patterns.emplace(key, result);
    return result;
}

} // namespace

QString pattern(const QString& skeleton, const QString& language)
{
    return bestPattern(skeleton, language);
}

QString date(const QDateTime& moment, const QString& skeleton, const QString& language)
{
    if (!moment.isValid()) {
        return {};
    }
    const QString datePattern = bestPattern(skeleton, language);
    if (datePattern.isEmpty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(toIcu(datePattern), icu::Locale(localeName(language)), status);
    if (U_FAILURE(status)) {
        return {};
    }
    // Show the moment in its own offset from UTC, as it was given.
    const int offsetMs = moment.offsetFromUtc() * 1000;
    // The format takes ownership of the zone, so it is not deleted here. A moment at +01:00 has an
    // offset of 3600000 ms and shows its own clock time whatever the machine's zone.
    format.adoptTimeZone(new icu::SimpleTimeZone(offsetMs, icu::UnicodeString(u"moment")));
    icu::UnicodeString out;
    format.format(UDate(moment.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString date(const QDateTime& moment, const QString& skeleton)
{
    return date(moment, skeleton, AppLocalizations::of().languageCode());
}

QString dateTime(const QDateTime& moment, const QString& dateSkeleton, const QString& timeSkeleton,
                 const QString& language)
{
    if (!moment.isValid()) {
        return {};
    }
    // The halves are formatted apart and joined by one space, because a combined skeleton would
    // bring the locale's own joiner, a comma in en_US.
    return date(moment, dateSkeleton, language) + QLatin1Char(' ') + date(moment, timeSkeleton, language);
}

QString dateTime(const QDateTime& moment, const QString& dateSkeleton, const QString& timeSkeleton)
{
    return dateTime(moment, dateSkeleton, timeSkeleton, AppLocalizations::of().languageCode());
}

namespace {

// The number format of a language and a number of decimals, made once per thread (a format is
// not shared between threads): making one loads its symbols and patterns, which cost many times
// a formatting, and the tiles of the grid format a price each as they are painted. Null when the
// language has no format.
const icu::NumberFormat* decimalFormat(const QString& language, int maximumDecimals)
{
    thread_local std::map<std::pair<QString, int>, std::unique_ptr<icu::NumberFormat>> made;
    const std::pair<QString, int> key(language, maximumDecimals);
    const auto found = made.find(key);
    if (found != made.end()) {
        return found->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale(localeName(language)), status));
    // Unlike a failed pattern, a failed format is not cached, so the next call tries again.
    if (U_FAILURE(status)) {
        return nullptr;
    }
    format->setMinimumFractionDigits(0);
    format->setMaximumFractionDigits(maximumDecimals);
    // Halves go away from zero, where ICU's default is to the even digit: 0.125 to two decimals
    // ends in 13, not 12.
    format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    // The pointer stays good for the life of the thread: the map owns the format and nothing
    // erases it.
    return made.emplace(key, std::move(format)).first->second.get();
}

} // namespace

QString decimal(double value, const QString& language, int maximumDecimals)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("-");
    }
    const icu::NumberFormat* format = decimalFormat(language, maximumDecimals);
    if (!format) {
        // This fallback has a decimal point in either language and no grouping, and it keeps
        // trailing zeros.
        return QString::number(value, 'f', maximumDecimals);
    }
    icu::UnicodeString out;
    format->format(value, out);
    QString text = fromIcu(out);
    // -0.001 to two decimals comes out as "-0", and the sign would mean nothing to a reader.
    if (text == QStringLiteral("-0")) {
        text = QStringLiteral("0");
    }
    return text;
}

QString decimal(double value, int maximumDecimals)
{
    return decimal(value, AppLocalizations::of().languageCode(), maximumDecimals);
}

// Fills the caches ahead of first use. Patterns then serve the whole process, but number formats
// serve only the calling thread, so this helps painting only when called on the thread that
// paints.
void prepare()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
        // The skeletons of the history's rows and of its period.
        (void)dateTime(now, QStringLiteral("yMd"), QStringLiteral("jm"), language);
        (void)decimal(0.5, language, 2);
    }
}

} // namespace LocaleFormat
