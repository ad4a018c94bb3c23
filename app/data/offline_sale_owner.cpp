/*
 * Ties a queued sale to the shop it was made under. stamped() writes the shop and seller given by
 * ofSession() into the sale's JSON, and shopOf() reads that shop back, turning to shopNamedBy()
 * when the sale carries no text stamp. The session's and the request's ids are both trimmed, so
 * stray blanks cannot make one shop look like two.
 */
#include "app/data/offline_sale_owner.h"

#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

std::optional<OfflineSaleOwner> OfflineSaleOwner::ofSession()
{
    // A record without a token, or with an empty one, counts as no one signed in.
    if (!signedInRecord() || !signedInRecord()->token || signedInRecord()->token->isEmpty())
        return std::nullopt;
    OfflineSaleOwner owner;
    // The shop's id as the sale's request carries it; the account's other names only for a
    // session that gives no id.
    owner.shop = signedInRecord()->beneficiaryId.value_or(
                                               signedInRecord()->beneficiaryAccountId.value_or(signedInRecord()->login.value_or(QString())))
                     .trimmed();
    owner.seller = signedInRecord()->login.value_or(QString()).trimmed();
    return owner;
}

std::optional<QString> OfflineSaleOwner::shopNamedBy(const rec::Json& queuedSale)
{
    if (!queuedSale.is_object())
        return std::nullopt;
    const auto transaction = queuedSale.find("transaction");
    if (transaction == queuedSale.end() || !transaction->is_object())
        return std::nullopt;
    const QString named = rec::anyTextOr(rec::at(*transaction, "BeneficiaryId")).trimmed();
    if (named.isEmpty())
        return std::nullopt;
    return named;
}

std::optional<QString> OfflineSaleOwner::shopOf(const rec::Json& queuedSale)
{
    if (queuedSale.is_object()) {
        const auto stampedShop = queuedSale.find(shopKey);
        if (stampedShop != queuedSale.end() && stampedShop->is_string())
            return rec::fromStd(stampedShop->get<std::string>());
    }
    return shopNamedBy(queuedSale);
}

rec::Json OfflineSaleOwner::stamped(rec::Json queuedSale)
{
    // The first stamp stays: stamping again under another shop's session must not move the sale to
    // that shop.
    if (!queuedSale.is_object() || queuedSale.contains(shopKey))
        return queuedSale;
    if (const std::optional<OfflineSaleOwner> owner = ofSession()) {
        queuedSale[shopKey] = rec::toStd(owner->shop);
        queuedSale[sellerKey] = rec::toStd(owner->seller);
    }
    return queuedSale;
}
