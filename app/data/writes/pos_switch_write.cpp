/*
 * Builds the point of sale's toggle as a pipeline order and tells afterwards whether it took
 * effect. The active state is read once before the send and once in the look-up, both times
 * through the same request, and ToggleEvidence compares the two.
 */
#include "app/data/writes/pos_switch_write.h"

#include "app/data/requests/order_requests.h"
#include "app/data/writes/toggle_evidence.h"
#include "app/data/writes/write_kinds.h"

namespace {

QCoro::Task<std::optional<rec::Json>> activeBefore(rec::Json)
{
    const std::optional<bool> active = co_await OrderRequests::getActivePOSRequest();
    co_return ToggleEvidence::before(active);
}

} // namespace

namespace PosSwitchWrite {

QString target()
{
    return QStringLiteral("pos");
}

WriteOrder order()
{
    WriteOrder order;
    order.kind = QString::fromLatin1(PosSwitchWrite::kind);
    order.target = target();
    order.send = [](rec::Json) { return OrderRequests::sendPosSwitch(); };
    return order;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    // Without a state read before the send, the present one has nothing to be compared with, so
    // the look-up gives up before asking the backend.
    if (!ToggleEvidence::activeBefore(write))
        co_return WriteLookUp<rec::Json>::noAnswer();
    const std::optional<bool> now = co_await OrderRequests::getActivePOSRequest();
    co_return ToggleEvidence::judge(write, now, rec::Json::object());
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(PosSwitchWrite::kind, "Le changement d'état du point de vente", false, "The point of sale's state change");
    kind.readBefore = &activeBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace PosSwitchWrite
