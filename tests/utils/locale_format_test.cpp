/*
 * Checks how dates and numbers are written in French and English. A skeleton such as yMMMd names
 * the wanted fields, and the language decides their order, their separators and the hour form. The
 * moments are fixed and carry their own offset, so the results do not depend on the clock or zone
 * of the machine.
 */
#include "app/utils/locale_format.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected between French digit groups and before PM; it looks like a plain space in a failure
// message but does not compare equal to one.
const QChar kNarrowNoBreak(0x202F);

QDateTime moment()
{
    return QDateTime(QDate(2026, 12, 14), QTime(18, 5, 9), Qt::UTC);
}

struct DateCase {
    const char* skeleton;
    const char* language;
    QString expected;
};

TEST(LocaleFormatTest, DatesFollowTheSkeletonAndLanguage)
{
    // H asks for the 24-hour form, while j takes the one of the language: the same moment reads
    // 18:05:09 in French and 6:05 PM in English.
    const DateCase cases[] = {
        {"yMd", "fr", QStringLiteral("14/12/2026")},
        {"yMd", "en", QStringLiteral("12/14/2026")},
        {"yMMMd", "fr", QStringLiteral("14 déc. 2026")},
        {"yMMMd", "en", QStringLiteral("Dec 14, 2026")},
        {"Hm", "fr", QStringLiteral("18:05")},
        {"jms", "fr", QStringLiteral("18:05:09")},
        {"jm", "en", QStringLiteral("6:05") + kNarrowNoBreak + QStringLiteral("PM")},
        {"yMMMEd", "fr", QStringLiteral("lun. 14 déc. 2026")},
        {"yMMMEd", "en", QStringLiteral("Mon, Dec 14, 2026")},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(LocaleFormat::date(moment(), QString::fromLatin1(c.skeleton), QString::fromLatin1(c.language)), c.expected)
            << c.skeleton << " " << c.language;
    }
}

TEST(LocaleFormatTest, AnotherLanguageReadsAsFrenchAndAnInvalidMomentIsEmpty)
{
    EXPECT_EQ(LocaleFormat::date(moment(), QStringLiteral("yMMMd"), QStringLiteral("de")), QStringLiteral("14 déc. 2026"));
    EXPECT_EQ(LocaleFormat::date(QDateTime(), QStringLiteral("yMMMd"), QStringLiteral("fr")), QString());
    EXPECT_EQ(LocaleFormat::dateTime(moment(), QStringLiteral("yMMMd"), QStringLiteral("jms"), QStringLiteral("fr")),
              QStringLiteral("14 déc. 2026 18:05:09"));
}

TEST(LocaleFormatTest, TheMomentIsShownInItsOwnOffset)
{
    // This moment is 22:30 in UTC, so the expected 23:30 shows that nothing converts it.
    const QDateTime abidjanEvening(QDate(2026, 12, 14), QTime(23, 30), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(LocaleFormat::date(abidjanEvening, QStringLiteral("Hm"), QStringLiteral("fr")), QStringLiteral("23:30"));
}

TEST(LocaleFormatTest, NumbersAreGroupedByLanguage)
{
    EXPECT_EQ(LocaleFormat::decimal(1234567.5, QStringLiteral("fr")),
              QStringLiteral("1") + kNarrowNoBreak + QStringLiteral("234") + kNarrowNoBreak + QStringLiteral("567,5"));
    EXPECT_EQ(LocaleFormat::decimal(1234567.5, QStringLiteral("en")), QStringLiteral("1,234,567.5"));
    EXPECT_EQ(LocaleFormat::decimal(12500.0, QStringLiteral("en"), 0), QStringLiteral("12,500"));
    // The value rounds to zero and loses its sign with it: "0", not "-0".
    EXPECT_EQ(LocaleFormat::decimal(-0.001, QStringLiteral("en")), QStringLiteral("0"));
    EXPECT_EQ(LocaleFormat::decimal(std::nan(""), QStringLiteral("fr")), QStringLiteral("-"));
}

} // namespace
