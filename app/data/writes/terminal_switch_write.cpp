/*
 * Toggles a terminal's activation and tells afterwards whether the toggle took effect.
 * `activeBefore` records the state ahead of the send, and `lookUp` reads it again through the same
 * `activeNow` and leaves the comparison to `ToggleEvidence`. The id that `order` puts in the
 * identity is what both readings search the list for.
 */
#include "app/data/writes/terminal_switch_write.h"

#include "app/data/requests/customer_requests.h"
#include "app/data/writes/toggle_evidence.h"
#include "app/data/writes/write_kinds.h"

namespace {

QString idIn(const rec::Json& identity)
{
    // The identity must be a JSON object, as `value` throws on other types. A missing "id" gives
    // empty text, for which `activeNow` answers none.
    return QString::fromStdString(identity.value("id", std::string()));
}

// The terminal's activation in the list now; none without the list or the terminal.
QCoro::Task<std::optional<bool>> activeNow(QString terminalId)
{
    const std::optional<std::vector<TpeModel>> terminals = co_await CustomerRequests::getAllTpe();
    if (!terminals || terminalId.isEmpty())
        co_return std::nullopt;
    for (const TpeModel& terminal : *terminals) {
        if (terminal.id == terminalId)
            co_return terminal.isActive;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<rec::Json>> activeBefore(rec::Json identity)
{
    const std::optional<bool> active = co_await activeNow(idIn(identity));
    co_return ToggleEvidence::before(active);
}

} // namespace

namespace TerminalSwitchWrite {

QString target(const QString& terminalId)
{
    return QStringLiteral("terminal:") + terminalId;
}

WriteOrder order(const QString& terminalId)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(TerminalSwitchWrite::kind);
    order.target = target(terminalId);
    order.identity = rec::Json{{"id", terminalId.toStdString()}};
    // The id is captured by value because the send may run after the caller's string is gone.
    order.send = [terminalId](rec::Json) { return CustomerRequests::sendTerminalToggle(terminalId); };
    return order;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    // A toggle can only be judged against the state it started from, so without that state the
    // list is not read.
    if (!ToggleEvidence::activeBefore(write))
        co_return WriteLookUp<rec::Json>::noAnswer();
    const QString id = idIn(write.identity);
    const std::optional<bool> now = co_await activeNow(id);
    co_return ToggleEvidence::judge(write, now, rec::Json{{"id", id.toStdString()}});
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(TerminalSwitchWrite::kind, "Le changement de statut du terminal", false, "The terminal's status change");
    kind.readBefore = &activeBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace TerminalSwitchWrite
