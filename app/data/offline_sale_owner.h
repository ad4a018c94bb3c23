#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The shop (and seller) a queued offline sale was made under. A queued sale is uploaded only
// under a signed-in session of its own shop: the backend records a sale as sold by the session
// that sends it, so a sale of one shop must never leave with another shop's token.
//
// A sale queued by this version carries both, stamped when it is queued. A sale queued before
// the queue kept them belongs to the shop its own request names ("BeneficiaryId", set from the
// session that made it); one whose request names none belongs to no shop known and is never sent.
struct OfflineSaleOwner {
    // Keys of a queue entry (beside "__queueId") holding the shop and the seller.
    static constexpr const char* shopKey = "__shop";
    static constexpr const char* sellerKey = "__seller";

    QString shop;
    QString seller; // the seller's login; empty when unknown

    // The signed-in session's shop and seller; none when no one is signed in with a token.
    static std::optional<OfflineSaleOwner> ofSession();
    // The shop of a queued sale: its stamped shop, else the shop its request names; none when
    // neither tells.
    static std::optional<QString> shopOf(const rec::Json& queuedSale);
    // The shop a sale's request names ("BeneficiaryId" of its "transaction"); none when blank.
    static std::optional<QString> shopNamedBy(const rec::Json& queuedSale);
    // The sale stamped with the signed-in session's shop and seller, unless it carries a shop
    // already or no one is signed in.
    static rec::Json stamped(rec::Json queuedSale);
};
