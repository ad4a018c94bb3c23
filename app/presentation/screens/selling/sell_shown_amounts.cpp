// The amounts of a sale on the selling screen: what the seller is shown when they press Sell is
// what the sale sends. The taxes must be known for that (read, or the last list kept); a sale
// waits for them while none is, reads them again before it is sent unless the backend has just
// given them, and one whose cart or taxes changed after they were shown is not sent: the cart
// shows the new total and the seller confirms again. What the backend then records is held
// against what was shown: another total is told at once, and an unpaid remainder offered.
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/state/pos_cart_notifier.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/offline_sales_uploader.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/num_format.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <utility>

namespace {

QString taxesBeingRead()
{
    return Texts::readingTheTaxesTheSaleGoes();
}

QString taxesNotRead()
{
    return Texts::theTaxesCouldNotBeRead();
}

QString totalChanged(double total)
{
    return Texts::theTotalChangedTaxesOrPrices()
        + NumFormat::money(total)
        + Texts::theSaleWasNotSentCheck();
}

QString recordedAt(double recorded, double shown)
{
    return Texts::theSaleWasRecordedAtInstead()
        .arg(NumFormat::money(recorded, NumFormat::Rounding::up), NumFormat::money(shown, NumFormat::Rounding::up));
}

QString leftToPay(double remaining)
{
    return Texts::isLeftToPay()
        .arg(NumFormat::money(remaining, NumFormat::Rounding::up));
}

QString taxesUnknown()
{
    return Texts::theTaxesAreNotKnownThe();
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
    unawaited(PosTaxes::instance().readUnlessFresh());
    if (!m_paymentProgress.activeProviders() && m_providerReads == 0)
        unawaited(_getActiveProviders());
    if (m_catalogueReadFailed && !m_refreshing) {
        m_catalogueReadFailed = false;
        unawaited(reloadCatalogue(false));
    }
}

QCoro::Task<> SellProductsScreenState::_readTaxesOfTheMoment()
{
    if (!isOnline())
        co_return;
    // A read of a silent backend goes on past the limit and changes the list when it answers.
    (void)co_await withTimeLimit(PosTaxes::instance().readUnlessFresh(), taxesOfTheMomentLimit, m_clock);
}

std::optional<double> SellProductsScreenState::_totalChangedSinceShown(const std::vector<SaleProduct>& cartLines) const
{
    const std::optional<ShownSale>& shown = m_saleInProgress.shownSale();
    const double subtotal = PosCartNotifier::totalPriceOf(cartLines);
    const std::optional<std::vector<TaxModel>>& taxes = PosTaxes::instance().appliedTaxes();
    if (shown && taxes && shown->subtotal == subtotal && shown->taxes == *taxes)
        return std::nullopt;
    return taxes ? subtotal + TaxModel::totalFor(*taxes, subtotal) : subtotal;
}

std::optional<SellProductsScreenState::ShownSale> SellProductsScreenState::_takeSaleAsShown(const std::vector<SaleProduct>& cartLines)
{
    if (const std::optional<double> total = _totalChangedSinceShown(cartLines)) {
        _tellTotalChanged(*total);
        return std::nullopt;
    }
    return m_saleInProgress.takeShownSale();
}

void SellProductsScreenState::_tellTotalChanged(double total)
{
    (void)m_saleInProgress.takeShownSale();
    tell(PosTaxes::instance().appliedTaxes() ? totalChanged(total) : taxesUnknown(), MessageKind::failure);
    setState();
}

bool SellProductsScreenState::_tellRecordedTotal(double shownTotal, double carried, const SaleHistoryModel& recorded,
                                                 const QString& salesId, bool offerRemainder)
{
    const double total = recorded.totalAmount.toDouble();
    // Whole francs, as the seller was shown them: a fraction the two ways of rounding leave apart
    // is no other total.
    if (!recorded.totalAmount.isPositive() || wholeFrancsUp(total) == wholeFrancsUp(shownTotal))
        return false;
    // What the seller left to pay on purpose (a sale on credit, a first payment of several).
    const double leftOnPurpose = std::max(0.0, shownTotal - carried);
    const double remaining = recorded.isFullyPaid ? 0.0 : recorded.remainingAmount.toDouble();
    const bool unpaid = wholeFrancsUp(remaining) > wholeFrancsUp(leftOnPurpose);
    tell(recordedAt(total, shownTotal) + (unpaid ? leftToPay(remaining) : QStringLiteral(".")), MessageKind::failure);
    if (unpaid && offerRemainder && !salesId.isEmpty())
        continueMultiPayment(remaining, salesId);
    return true;
}

void SellProductsScreenState::followUploads()
{
    OfflineSalesUploader* uploader = saleUploader();
    if (!uploader)
        return;
    if (!m_followsUploads) {
        m_followsUploads = true;
        // Every queued sale the uploader confirms, made on this screen or before a restart, is
        // held against what its seller was shown.
        connect(uploader, &OfflineSalesUploader::saleConfirmed, this,
                [this](const QString&, const std::optional<SaleHistoryModel>& recorded, const std::optional<QueuedSaleShown>& shown) {
                    if (recorded && shown && mounted())
                        _tellRecordedTotal(shown->total, shown->carried, *recorded, recorded->saleId);
                });
    }
    // Those confirmed before this screen followed them (a run at sign-in), once it is shown.
    if (!mounted())
        return;
    for (const OfflineSalesUploader::Confirmation& confirmed : uploader->takeUnfollowedConfirmations())
        _tellRecordedTotal(confirmed.shown.total, confirmed.shown.carried, confirmed.recorded, confirmed.recorded.saleId);
}
