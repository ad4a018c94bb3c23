/*
 * Checks that new identifiers are lower-case version 1 UUIDs, distinct over a thousand quick
 * calls, and that they carry the time of the call.
 */
#include "app/utils/time_uuid.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

TEST(TimeUuid, IsAVersionOneUuidOfTheCurrentTimeAndNeverRepeats)
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString text = newTimeUuid();
        const QUuid uuid(text);
        ASSERT_FALSE(uuid.isNull()) << text.toStdString();
        EXPECT_EQ(uuid.version(), QUuid::Time);
        EXPECT_EQ(uuid.variant(), QUuid::DCE);
        EXPECT_EQ(text, text.toLower());
        EXPECT_FALSE(seen.contains(text)) << "repeated " << text.toStdString();
        seen.insert(text);
    }

    // The timestamp fields give back the time of the call.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QUuid uuid(newTimeUuid());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // The 60-bit time is split low part first: 32 bits in data1, 16 in data2, the top 12 in data3,
    // whose upper four bits hold the version and are masked off.
    const quint64 time = (quint64(uuid.data3 & 0x0FFF) << 48) | (quint64(uuid.data2) << 32) | uuid.data1;
    // The time counts steps of 100 ns, so 10000 of them make a millisecond.
    const qint64 msecs = qint64((time - 0x01B21DD213814000ULL) / 10000);
    EXPECT_GE(msecs, before);
    EXPECT_LE(msecs, after + 1) << "successive calls may run a tick ahead of the clock";
}
