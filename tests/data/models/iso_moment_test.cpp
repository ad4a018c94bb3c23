#include "app/data/models/iso_moment.h"
#include "app/data/models/record.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace iso_moment_test {

// The computer's zone for one test, given as a rule (no zone files needed), and back after it.
class ZoneRule {
public:
    explicit ZoneRule(const char* rule)
    {
        if (const char* before = std::getenv("TZ"))
            m_before = before;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~ZoneRule()
    {
        if (m_before)
            setenv("TZ", m_before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_before;
};

// The instant and the day read without the zone look-up of each date are those of the full
// reading, around changes of the offset too: a skipped hour, a repeated one, a half-hour change.
TEST(IsoMoment, IsTheInstantAndDayOfTheFullReadingInEveryZone)
{
    // Each zone with its own year: the offsets of an hour are kept a while once looked up.
    struct Case {
        const char* zone;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"UTC0", {"2030-06-15T12:00:00", "2030-06-15T00:00:00Z", "2030-06-15T23:30:00-05:00", "2030-06-15"}},
        // Central Europe: 02:00 to 03:00 skipped in March, 02:00 to 03:00 twice in October.
        {"CET-1CEST,M3.5.0,M10.5.0/3",
         {"2031-03-30T01:59:59.999", "2031-03-30T02:30:00", "2031-03-30T03:00:00", "2031-10-26T01:15:00",
          "2031-10-26T02:30:00", "2031-10-26T03:00:00", "2031-06-15T23:59:59", "2031-06-15",
          "2031-06-15T23:30:00-05:00", "2031-06-15T00:30:00+02:00"}},
        // Half an hour on at 02:00 in October, back at 02:00 in April.
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
         {"2032-10-03T01:59:00", "2032-10-03T02:10:00", "2032-10-03T02:40:00", "2032-04-04T01:15:00",
          "2032-04-04T01:45:00", "2032-04-04T02:00:00"}},
        // A fixed offset west of UTC.
        {"<-03>3",
         {"2033-06-15T22:30:00", "2033-06-15T23:59:59", "20330615T1200", "2033-06-15 12:00:00.5",
          "2033-06-15T00:30:00+02:00", "not a date", "2033-02-30T10:00:00"}},
    };
    for (const Case& c : cases) {
        const ZoneRule rule(c.zone);
        for (const char* text : c.texts) {
            const QString date = QString::fromLatin1(text);
            const std::optional<QDateTime> full = rec::parseIsoDate(date);
            const std::optional<qint64> moment = rec::isoMoment(date);
            const std::optional<QDate> day = rec::isoDay(date);
            ASSERT_EQ(moment.has_value(), full.has_value()) << c.zone << " " << text;
            if (!full) {
                EXPECT_FALSE(day) << c.zone << " " << text;
                continue;
            }
            EXPECT_EQ(*moment, full->toMSecsSinceEpoch()) << c.zone << " " << text;
            const QDateTime named = full->timeSpec() == Qt::LocalTime ? *full : full->toUTC();
            if (named.isValid())
                EXPECT_EQ(day, named.date()) << c.zone << " " << text;
            else
                EXPECT_FALSE(day) << c.zone << " " << text;
        }
    }
}

} // namespace iso_moment_test
