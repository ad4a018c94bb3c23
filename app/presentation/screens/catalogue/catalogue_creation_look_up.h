#pragma once

// A catalogue item (a product, a package, a service package) sent for creation without an answer
// that tells what became of it (the reply was lost to a time-out or a closed connection, or did
// not read): the backend may have made it, and a second send would make it twice. Before the item
// is sent, the ids of the catalogue list are kept; after a lost reply the list is asked again and
// the item is looked for by what it is (its name, and its reference where it has one) among the
// records that were not listed before it was sent. "Créer" is offered again only once that
// look-up has answered that the backend does not hold it.

#include "app/data/writes/write_outcome.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace CreationLookUp {

// The same text as the backend may hold it: trimmed, in any letter case.
inline bool sameText(const QString& held, const QString& sent)
{
    return held.trimmed().compare(sent.trimmed(), Qt::CaseInsensitive) == 0;
}

// The ids of a list asked just before a creation is sent; none when the list did not come.
template <typename T, typename IdOf>
std::optional<QSet<QString>> idsOf(const std::optional<std::vector<T>>& listed, IdOf idOf)
{
    if (!listed)
        return std::nullopt;
    QSet<QString> ids;
    for (const T& record : *listed)
        ids.insert(idOf(record));
    return ids;
}

// The item in listed, the list asked after the reply was lost: found with a record that is the
// item (matches) and was not listed before it was sent; absent when the list came and holds no
// such record; unknown when the list did not come, or when a record that is the item cannot be
// told from one listed before (that list did not come, or the record has no id).
template <typename T, typename IdOf, typename Matches>
WriteLookUp<T> find(const std::optional<std::vector<T>>& listed, const std::optional<QSet<QString>>& knownBefore,
                    IdOf idOf, Matches matches)
{
    if (!listed)
        return WriteLookUp<T>::noAnswer();
    bool untold = false;
    for (const T& record : *listed) {
        if (!matches(record))
            continue;
        const QString id = idOf(record);
        if (!knownBefore || id.isEmpty())
            untold = true;
        else if (!knownBefore->contains(id))
            return WriteLookUp<T>::found(record);
    }
    return untold ? WriteLookUp<T>::noAnswer() : WriteLookUp<T>::absent();
}

} // namespace CreationLookUp
