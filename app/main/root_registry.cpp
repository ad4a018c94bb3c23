/*
 * Keeps one entry per registered slot, makes a holder on the first obtain() and remembers the
 * making order for destruction. The templates in the header reduce each holder to a void pointer
 * and an optional destroy function, so the code here works by type_index alone. Live registries
 * also stand in a process-wide list, which of() falls back on when the widget tree gives no
 * answer.
 */
#include "app/main/root_registry.h"

#include <QWidget>

#include <algorithm>

namespace {

// The registries alive, most recent last: the fallback for views outside any root view.
std::vector<RootRegistry*>& liveRegistries()
{
    static std::vector<RootRegistry*> registries;
    return registries;
}

} // namespace

RootRegistry::RootRegistry(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("rootRegistry"));
    liveRegistries().push_back(this);
}

RootRegistry::~RootRegistry()
{
    // Leaves the list first, so that of() cannot fall back on this registry while its holders are
    // being destroyed.
    std::erase(liveRegistries(), this);
    // A holder may use one made before it, as the cash register holder uses connectivity, so the
    // last made goes first.
    for (auto index = m_madeOrder.rbegin(); index != m_madeOrder.rend(); ++index) {
        Entry& entry = m_entries[*index];
        // destroy is null for a holder that was registered as an existing instance.
        if (entry.destroy)
            entry.destroy(entry.holder);
        entry.holder = nullptr;
    }
}

void RootRegistry::add(RootHolder slot, std::type_index type, std::function<Made()> make)
{
    // Gaps are allowed, repeats and steps back are not: after slots 1, 2 and 4, adding 3 or 4
    // throws while 5 or 7 is accepted.
    if (!m_entries.empty() && int(slot) <= int(m_entries.back().slot))
        throw std::logic_error("root holders must be registered once each, in their fixed order");
    for (const Entry& entry : m_entries) {
        if (entry.type == type)
            throw std::logic_error("a root holder type may be registered only once");
    }
    m_entries.push_back({slot, type, std::move(make)});
}

void* RootRegistry::obtain(std::type_index type)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.type != type)
            continue;
        if (!entry.holder) {
            // make() may itself call obtain() for another type, which is then recorded in
            // m_madeOrder before this one. If make() throws, the entry stays unmade and the next
            // request tries again.
            const Made made = entry.make();
            entry.holder = made.holder;
            entry.destroy = made.destroy;
            m_madeOrder.push_back(i);
        }
        return entry.holder;
    }
    throw std::logic_error(std::string("no root holder of type ") + type.name());
}

bool RootRegistry::isRegistered(RootHolder slot) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [slot](const Entry& entry) { return entry.slot == slot; });
}

bool RootRegistry::isMade(RootHolder slot) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [slot](const Entry& entry) { return entry.slot == slot && entry.holder; });
}

std::vector<RootHolder> RootRegistry::registeredSlots() const
{
    std::vector<RootHolder> registered;
    for (const Entry& entry : m_entries)
        registered.push_back(entry.slot);
    return registered;
}

RootRegistry* RootRegistry::of(const QWidget* context)
{
    // Climbs from context towards the top and looks only at direct children on each level, so the
    // nearest registry wins. RootView makes its registry a direct child, which is where the climb
    // finds it.
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* registry = widget->findChild<RootRegistry*>(QString(), Qt::FindDirectChildrenOnly))
            return registry;
    }
    return liveRegistries().empty() ? nullptr : liveRegistries().back();
}
