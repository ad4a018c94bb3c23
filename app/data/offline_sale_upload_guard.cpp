/*
 * Keeps one process-wide set of the sale keys whose upload is under way: a claim enters its key,
 * and a second claim on the same key is turned down until the first is destroyed. The set has no
 * lock, so claims must be made and dropped on one thread.
 */
#include "app/data/offline_sale_upload_guard.h"

#include <QSet>

namespace {

QSet<QString>& claimedKeys()
{
    static QSet<QString> keys;
    return keys;
}

QString trimmedText(const rec::Json& map, const char* key)
{
    return rec::anyTextOr(rec::at(map, key)).trimmed();
}

} // namespace

std::optional<QString> OfflineSaleUploadGuard::keyOf(const rec::Json& queuedSale)
{
    // The prefixes keep the kinds of id apart: queue id 7 gives "queue:7", a SalesId of 7 gives
    // "sale:7".
    const QString queueId = trimmedText(queuedSale, "__queueId");
    if (!queueId.isEmpty())
        return QStringLiteral("queue:") + queueId;
    const rec::Json transaction = queuedSale.is_object() ? queuedSale.value("transaction", rec::Json()) : rec::Json();
    const QString salesId = trimmedText(transaction, "SalesId");
    if (!salesId.isEmpty())
        return QStringLiteral("sale:") + salesId;
    const QString reference = trimmedText(transaction, "Reference");
    if (!reference.isEmpty())
        return QStringLiteral("ref:") + reference;
    return std::nullopt;
}

bool OfflineSaleUploadGuard::isInFlight(const QString& key)
{
    return claimedKeys().contains(key);
}

OfflineSaleUploadClaim::OfflineSaleUploadClaim(std::optional<QString> key) : m_key(std::move(key))
{
    if (m_key && !claimedKeys().contains(*m_key)) {
        claimedKeys().insert(*m_key);
        m_granted = true;
    }
}

OfflineSaleUploadClaim::~OfflineSaleUploadClaim()
{
    // A claim that was turned down must leave the key alone, or the sale would be free while the
    // granted upload still runs.
    if (m_granted)
        claimedKeys().remove(*m_key);
}
