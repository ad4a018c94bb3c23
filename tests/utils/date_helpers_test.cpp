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
