/*
 * Builds version 1 UUIDs from a strictly rising timestamp and an identity drawn at random once per
 * process. The last timestamp given out is shared by all threads through an atomic, and the
 * identity is a function-local static, so calls may come from several threads.
 */
#include "app/utils/time_uuid.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <atomic>

namespace {

// 100-nanosecond intervals between the Gregorian reform (1582-10-15) and the Unix epoch.
constexpr quint64 kGregorianOffset = 0x01B21DD213814000ULL;

quint64 nextTimestamp()
{
    static std::atomic<quint64> last{0};
    // Milliseconds times 10000 gives units of 100 nanoseconds.
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch()) * 10000 + kGregorianOffset;
    quint64 previous = last.load();
    quint64 next = 0;
    do {
        // Calls within one millisecond, or after the clock was set back, count up by one from the
        // last value. A failed exchange reloads previous, so next is worked out again.
        next = now > previous ? now : previous + 1;
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

struct ProcessIdentity {
    quint16 clockSequence;
    std::array<uchar, 6> node;
};

const ProcessIdentity& processIdentity()
{
    static const ProcessIdentity identity = [] {
        ProcessIdentity id{};
        QRandomGenerator* random = QRandomGenerator::system();
        // The clock sequence has 14 bits; the two above them hold the variant.
        id.clockSequence = quint16(random->bounded(0x4000));
        for (uchar& byte : id.node)
            byte = uchar(random->bounded(256));
        id.node[0] |= 0x01; // multicast bit: a random node, not a hardware address
        return id;
    }();
    return identity;
}

} // namespace

QString newTimeUuid()
{
    const quint64 time = nextTimestamp();
    const ProcessIdentity& id = processIdentity();
    // The low bits come first: time 0x1EED7A15B6F3C2E gives 5b6f3c2e, d7a1 and 11ee, the leading 1
    // being the version.
    const uint timeLow = uint(time & 0xFFFFFFFFULL);
    const ushort timeMid = ushort((time >> 32) & 0xFFFF);
    const ushort timeHighAndVersion = ushort(((time >> 48) & 0x0FFF) | 0x1000);
    const uchar clockHigh = uchar(((id.clockSequence >> 8) & 0x3F) | 0x80); // RFC 4122 variant
    const uchar clockLow = uchar(id.clockSequence & 0xFF);
    const QUuid uuid(timeLow, timeMid, timeHighAndVersion, clockHigh, clockLow, id.node[0], id.node[1], id.node[2],
                     id.node[3], id.node[4], id.node[5]);
    return uuid.toString(QUuid::WithoutBraces);
}
