#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One upload at a time for each queued sale. Everything that posts a sale of the offline queue
// (the selling side's uploader, the history's retry) claims the sale first and posts only when
// the claim is granted, so that the same sale is never sent twice at once. The claim is released
// when the OfflineSaleUploadClaim goes, whatever the outcome. UI thread only.
//
//   OfflineSaleUploadClaim claim(OfflineSaleUploadGuard::keyOf(row));
//   if (!claim.granted()) co_return;   // another upload of this sale is under way
//   ... co_await pipeline.send(OfflineSaleWrite::order(...));
class OfflineSaleUploadGuard {
public:
    // The key of a queued sale: "queue:" + its "__queueId" when it has one, else "sale:" + its
    // transaction's "SalesId", else "ref:" + its "Reference"; none when the row has none of them.
    static std::optional<QString> keyOf(const rec::Json& queuedSale);
    // Whether an upload of that sale is under way.
    static bool isInFlight(const QString& key);
};

class OfflineSaleUploadClaim {
public:
    // Claims the sale; a key that is already claimed (or none) is not granted.
    explicit OfflineSaleUploadClaim(std::optional<QString> key);
    ~OfflineSaleUploadClaim();
    OfflineSaleUploadClaim(const OfflineSaleUploadClaim&) = delete;
    OfflineSaleUploadClaim& operator=(const OfflineSaleUploadClaim&) = delete;

    bool granted() const { return m_granted; }

private:
    std::optional<QString> m_key;
    bool m_granted = false;
};
