/*
 * Decides whether a toggle took effect by comparing the state stored before the send with the one
 * read now. before writes the evidence, activeBefore reads it back and judge compares.
 */
#include "app/data/writes/toggle_evidence.h"

namespace ToggleEvidence {

std::optional<rec::Json> before(std::optional<bool> active)
{
    if (!active)
        return std::nullopt;
    return rec::Json{{"active", *active}};
}

std::optional<bool> activeBefore(const UnsettledWrite& write)
{
    if (!write.identity.is_object())
        return std::nullopt;
    const auto before = write.identity.find("before");
    if (before == write.identity.end() || !before->is_object())
        return std::nullopt;
    const auto active = before->find("active");
    // Anything but a real boolean counts as no evidence, not as false.
    if (active == before->end() || !active->is_boolean())
        return std::nullopt;
    return active->get<bool>();
}

WriteLookUp<rec::Json> judge(const UnsettledWrite& write, std::optional<bool> activeNow, rec::Json record)
{
    const std::optional<bool> was = activeBefore(write);
    if (!was || !activeNow)
        return WriteLookUp<rec::Json>::noAnswer();
    if (*activeNow == *was)
        return WriteLookUp<rec::Json>::absent();
    // Stored false and now true gives found, with the record's "active" set to true over any value
    // it held.
    record["active"] = *activeNow;
    return WriteLookUp<rec::Json>::found(std::move(record));
}

} // namespace ToggleEvidence
