// The amounts of a sale on the selling screen: what the seller is shown when they press Sell is
// what the sale sends. The taxes must be known for that (read, or the last list kept); a sale
// waits for them while none is, and one whose cart or taxes changed after they were shown is not
// sent: the cart shows the new total and the seller confirms again.
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/presentation/state/pos_cart_notifier.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"

#include <utility>

namespace {

QString taxesBeingRead()
{
    return AppLocalizations::of().choose(
        QStringLiteral("Lecture des taxes en cours : la vente continue dès qu'elles sont connues."),
        QStringLiteral("Reading the taxes: the sale goes on as soon as they are known."));
}

QString taxesNotRead()
{
    return AppLocalizations::of().choose(QStringLiteral("Les taxes n'ont pas pu être lues : la vente attend."),
                                         QStringLiteral("The taxes could not be read: the sale waits."));
}

QString totalChanged(double total)
{
    return AppLocalizations::of().choose(QStringLiteral("Le total a changé (taxes ou prix mis à jour) : "),
                                         QStringLiteral("The total changed (taxes or prices updated): "))
        + NumFormat::money(total)
        + AppLocalizations::of().choose(QStringLiteral(". La vente n'est pas envoyée : vérifiez le panier et vendez à nouveau."),
                                        QStringLiteral(". The sale was not sent: check the cart and sell again."));
}

QString taxesUnknown()
{
    return AppLocalizations::of().choose(
        QStringLiteral("Les taxes ne sont pas connues : la vente n'est pas envoyée. Vendez à nouveau une fois les taxes lues."),
        QStringLiteral("The taxes are not known: the sale was not sent. Sell again once the taxes are read."));
}

} // namespace

bool SellProductsScreenState::_showSale(const PosCartNotifier& cart)
{
    const std::optional<std::vector<TaxModel>>& taxes = PosTaxes::instance().appliedTaxes();
    if (!taxes)
        return false;
    ShownSale shown;
    shown.subtotal = cart.totalPrice();
    shown.taxes = *taxes;
    shown.total = shown.subtotal + TaxModel::totalFor(shown.taxes, shown.subtotal);
    setState([this, &shown] { m_saleInProgress.showSale(std::move(shown)); });
    return true;
}

QCoro::Task<bool> SellProductsScreenState::_waitForTaxes()
{
    QPointer<SellProductsScreenState> self(this);
    PosTaxes& taxes = PosTaxes::instance();
    if (taxes.appliedTaxes())
        co_return true;
    setState([this] { m_paymentProgress.setWaitingForTaxes(true); });
    tell(taxesBeingRead(), MessageKind::standard);
    // The kept list, when this shop has one, is enough; else a read, the one on its way if any.
    co_await taxes.showKept();
    if (self && !taxes.appliedTaxes())
        co_await taxes.read();
    if (!self)
        co_return false;
    setState([this] { m_paymentProgress.setWaitingForTaxes(false); });
    if (!taxes.appliedTaxes())
        tell(taxesNotRead(), MessageKind::failure);
    co_return taxes.appliedTaxes().has_value();
}

void SellProductsScreenState::_readAgainWhatFailed()
{
    PosTaxes& taxes = PosTaxes::instance();
    if (!taxes.readThisSession() && !taxes.isReading())
        unawaited(taxes.read());
    if (!m_paymentProgress.activeProviders() && m_providerReads == 0)
        unawaited(_getActiveProviders());
}

std::optional<SellProductsScreenState::ShownSale> SellProductsScreenState::_takeSaleAsShown(const std::vector<SaleProduct>& cartLines)
{
    std::optional<ShownSale> shown = m_saleInProgress.takeShownSale();
    const double subtotal = PosCartNotifier::totalPriceOf(cartLines);
    const std::optional<std::vector<TaxModel>>& taxes = PosTaxes::instance().appliedTaxes();
    if (shown && taxes && shown->subtotal == subtotal && shown->taxes == *taxes)
        return shown;
    tell(taxes ? totalChanged(subtotal + TaxModel::totalFor(*taxes, subtotal)) : taxesUnknown(), MessageKind::failure);
    setState();
    return std::nullopt;
}
