/*
 * Keeps the values of the sale being made, from the choice of a customer to the clean-up once the
 * sale is recorded. The shown sale and the pending change credit are handed out by "take" methods
 * that empty their slot, so a second call gets nothing. Customer, name, card and points are set
 * together and dropped together, apart from the card, which can be dropped alone. The clean-up
 * compares customers first, since another one may have been picked in the meantime.
 */
#include "app/presentation/screens/selling/sell_sale_in_progress.h"

#include <algorithm>
#include <utility>

QString keptLoyaltyPoints(double points)
{
    QString text = QString::number(points, 'g', 15);
    // A whole number prints without a point, so 12 becomes "12.0"; 12.5 stays "12.5", and an
    // exponent form such as "1e+20" is left alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

double SellSaleInProgress::carried(std::optional<double> given, double due)
{
    // With 30 due, 50 given carries 30, 20 given carries 20, and nothing given carries 30.
    return given ? std::min(*given, due) : due;
}

void SellSaleInProgress::showSale(ShownSale shown)
{
    m_totalAmount = shown.total;
    m_shownSale = std::move(shown);
}

const PackageDetails* SellSaleInProgress::packageDetails(const QString& code) const
{
    // The pointer returned aims into the map: adding other codes leaves it valid, forgetting this
    // code does not.
    const auto known = m_packageDetails.find(code);
    return known == m_packageDetails.end() ? nullptr : &known->second;
}

const ServicePackageDetails* SellSaleInProgress::servicePackageDetails(const QString& code) const
{
    const auto known = m_servicePackageDetails.find(code);
    return known == m_servicePackageDetails.end() ? nullptr : &known->second;
}

void SellSaleInProgress::forgetPackageDetails(const QString& code)
{
    m_packageDetails.erase(code);
    m_servicePackageDetails.erase(code);
}

std::optional<SellSaleInProgress::ShownSale> SellSaleInProgress::takeShownSale()
{
    return std::exchange(m_shownSale, std::nullopt);
}

void SellSaleInProgress::chooseCustomer(const CustomerModel& customer)
{
    m_customer = customer;
    m_customerName = customer.firstname + QStringLiteral(" ") + customer.name;
    if (!customer.loyaltyCardAssignment.empty()) {
        const LoyaltyCardAssignment& first = customer.loyaltyCardAssignment.front();
        m_customerLoyaltyCard = first.loyaltycard.reference;
        m_customerLoyaltyPoints = keptLoyaltyPoints(first.points);
    } else {
        m_customerLoyaltyCard.reset();
        m_customerLoyaltyPoints.reset();
    }
}

void SellSaleInProgress::forgetCustomer()
{
    m_customer.reset();
    m_customerName.clear();
    m_customerLoyaltyCard.reset();
    m_customerLoyaltyPoints.reset();
}

void SellSaleInProgress::offerCustomerCard()
{
    if (m_customer && m_customerLoyaltyCard)
        m_loyaltyCardText = *m_customerLoyaltyCard;
}

std::optional<SellSaleInProgress::PendingChangeCredit> SellSaleInProgress::takePendingChangeCredit()
{
    std::optional<PendingChangeCredit> credit = std::move(m_pendingChangeCredit);
    // Moving from an optional leaves it engaged, so without this reset the credit could be taken
    // again.
    m_pendingChangeCredit.reset();
    return credit;
}

void SellSaleInProgress::changeCredited(int points)
{
    m_changeCreditedToCard = true;
    m_loyaltyPointsAdded = points;
}

void SellSaleInProgress::resetAfterSale(const std::optional<CustomerModel>& soldTo)
{
    // Two absent customers count as the same. If A was sold to and B is chosen by now, the ids
    // differ and B stays.
    const bool sameCustomer = m_customer.has_value() == soldTo.has_value()
                              && (!soldTo || m_customer->customerid == soldTo->customerid);
    if (sameCustomer)
        forgetCustomer();
    if (!m_customer) {
        m_customerLoyaltyCard.reset();
        m_customerLoyaltyPoints.reset();
    }
    m_giftReason.clear();
    m_loyaltyCardText.clear();
    m_saleType = PosSaleType::normal;
    m_loyaltyPointsAdded = 0;
    m_changeCreditedToCard = false;
}
