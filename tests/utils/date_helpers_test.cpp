#include "app/utils/date_helpers.h"

#include "app/data/models/record.h"

#include <QTimeZone>

#include <gtest/gtest.h>

TEST(DateHelpers, SameDayComparesEachDateTimeAsItStands)
{
    const QDateTime lateEvening(QDate(2024, 3, 5), QTime(23, 59));
    EXPECT_FALSE(isSameDay(lateEvening, QDateTime(QDate(2024, 3, 6), QTime(0, 1))));
    EXPECT_TRUE(isSameDay(lateEvening, QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    // No conversion between zones: 23:00 UTC and 01:00 at +02:00 are the same instant, other days.
    EXPECT_FALSE(isSameDay(QDateTime(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC),
                           QDateTime(QDate(2024, 3, 6), QTime(1, 0), QTimeZone(7200))));
}

TEST(DateHelpers, SameDayFromIsoTexts)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"2024-03-05", "2024-03-05T23:59:59", true},
        {"2024-03-05 08:00:00", "2024-03-05T18:30:00.250", true},
        {"2024-03-05T23:59:00", "2024-03-06T00:01:00", false},
        {"2024-03-05T10:00:00Z", "2024-03-05T22:00:00Z", true},
        {"2024-03-06T00:30:00+01:00", "2024-03-05T12:00:00Z", true}, // read in UTC
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSameDayFromString(QLatin1String(c.a), QLatin1String(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(DateHelpers, AnUnreadableTextFailsWithAFormatErrorNamingIt)
{
    try {
        (void)isSameDayFromString(QStringLiteral("2024-03-05"), QStringLiteral("05/03/2024"));
        FAIL() << "expected a format error";
    } catch (const rec::FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("05/03/2024"), std::string::npos);
    }
}

// What every screen shows of a moment follows its language: the day before the month in French,
// after it in English, and the hour as each language writes it.
TEST(DateHelpers, AMomentIsShownInTheOrderOfTheScreensLanguage)
{
    const struct {
        QDateTime moment;
        const char* french;
        const char* english;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(9, 7)), "16/12/2026 09:07", "12/16/2026 9:07\u202FAM"},
        {QDateTime(QDate(2024, 3, 5), QTime(21, 30)), "05/03/2024 21:30", "3/5/2024 9:30\u202FPM"},
        {QDateTime(), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownDateTime(c.moment, QStringLiteral("fr")), QString::fromUtf8(c.french));
        EXPECT_EQ(shownDateTime(c.moment, QStringLiteral("en")), QString::fromUtf8(c.english));
    }
}
