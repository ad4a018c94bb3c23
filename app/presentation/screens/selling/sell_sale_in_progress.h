#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/models/pos/tax_model.h"
#include "app/utils/enums.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// The sale the seller is making on the selling screen: the customer it is for, with their loyalty
// card, what the payment dialogs leave for it (the amount handed over, the kind of sale, the card
// and gift texts), the contents of the packages its cart holds and the change to credit to a card
// once it is recorded. Each value has one
// writer here; the screen's parts reach them through these methods and redraw through the
// screen's state.
//
// The dialogs read what the seller types through the one amount reader and hand over an amount:
// the sale, its receipt and a balance payment take that amount and never read text again.
class SellSaleInProgress {
public:
    // The change the payment dialog chose to credit to a loyalty card: sent once, only after the
    // sale is recorded, so that a sale that fails credits nothing.
    struct PendingChangeCredit {
        QString cardReference;
        double amount = 0;
    };

    // What the seller was shown for the sale being made, set by the Sell action: the cart's
    // subtotal, the tax list its taxes were computed with, and the grand total. A sale is sent
    // only with these.
    struct ShownSale {
        double subtotal = 0;
        std::vector<TaxModel> taxes;
        double total = 0;
    };

    // ---- what is due ----------------------------------------------------------------------------
    // The amount due the payment dialog shows: the grand total shown for the cart's sale, or at
    // the cashier desk what is still due.
    double totalAmount() const { return m_totalAmount; }
    // The seller is shown this sale of the cart: its total is the amount due.
    void showSale(ShownSale shown);
    // An amount due without a cart's sale behind it (the cashier desk's remainder).
    void setAmountDue(double amount) { m_totalAmount = amount; }
    const std::optional<ShownSale>& shownSale() const { return m_shownSale; }
    // The shown sale, taken: it serves one sale.
    std::optional<ShownSale> takeShownSale();

    // ---- the amount handed over and the kind of sale -----------------------------------------
    // The amount handed over; none while nothing was typed or the field refuses what was typed
    // (the field says why).
    std::optional<double> amountGiven() const { return m_amountGiven; }
    void setAmountGiven(std::optional<double> amount) { m_amountGiven = amount; }
    // The amount handed over, 0 when there is none.
    double amountGivenOrZero() const { return m_amountGiven.value_or(0.0); }
    // What a payment carries: the amount handed over, lowered to what is due; what is due when
    // no amount was handed over. The sale request and the mobile-money page both take this one.
    static double carried(std::optional<double> given, double due);
    double carriedTowards(double due) const { return carried(m_amountGiven, due); }

    PosSaleType saleType() const { return m_saleType; }
    void setSaleType(PosSaleType type) { m_saleType = type; }

    // ---- the customer ------------------------------------------------------------------------
    const std::optional<CustomerModel>& customer() const { return m_customer; }
    bool hasCustomer() const { return m_customer.has_value(); }
    // The customer picked: their name (first name, a blank and name) and the first loyalty card
    // they hold with its points ("12.0"), or none.
    void chooseCustomer(const CustomerModel& customer);
    // No customer: their name, card and points go with them.
    void forgetCustomer();
    // The chosen customer's name as the screen keeps it; empty: none.
    const QString& customerName() const { return m_customerName; }
    const std::optional<QString>& customerLoyaltyCard() const { return m_customerLoyaltyCard; }
    const std::optional<QString>& customerLoyaltyPoints() const { return m_customerLoyaltyPoints; }
    // The payment dialog was closed: its customer's card is offered no more (no change credited
    // to it) until the customer is picked again.
    void forgetCustomerLoyaltyCard() { m_customerLoyaltyCard.reset(); }

    // ---- texts of the forms -------------------------------------------------------------------
    // The loyalty card a sale is paid with or credited to (the payment dialog's card field).
    const QString& loyaltyCardText() const { return m_loyaltyCardText; }
    void setLoyaltyCardText(const QString& text) { m_loyaltyCardText = text; }
    // The card field takes the chosen customer's card, when they hold one; otherwise it stays.
    void offerCustomerCard();
    const QString& giftReason() const { return m_giftReason; }
    void setGiftReason(const QString& text) { m_giftReason = text; }
    // The name the active cart is saved under (the save dialog's field).
    const QString& cartName() const { return m_cartName; }
    void setCartName(const QString& text) { m_cartName = text; }

    // ---- contents of the packages in the cart ----------------------------------------------------
    // What a package or service package of the cart holds, by its code (the line's product id);
    // none while it is not known. Kept from the moment it is put in the cart (or read for the
    // sale) until its last line leaves the cart, for the sale's lines, the cart and the receipt.
    const PackageDetails* packageDetails(const QString& code) const;
    const ServicePackageDetails* servicePackageDetails(const QString& code) const;
    void keepPackageDetails(const QString& code, PackageDetails details) { m_packageDetails[code] = std::move(details); }
    void keepServicePackageDetails(const QString& code, ServicePackageDetails details)
    {
        m_servicePackageDetails[code] = std::move(details);
    }
    // The last line of code left the cart: its contents are no longer kept.
    void forgetPackageDetails(const QString& code);

    // ---- change credited to a loyalty card ------------------------------------------------------
    const std::optional<PendingChangeCredit>& pendingChangeCredit() const { return m_pendingChangeCredit; }
    void setPendingChangeCredit(std::optional<PendingChangeCredit> credit) { m_pendingChangeCredit = std::move(credit); }
    // The pending credit, taken: it is sent once.
    std::optional<PendingChangeCredit> takePendingChangeCredit();
    // The change reached the card, worth these points: the receipt says so.
    void changeCredited(int points);
    bool changeCreditedToCard() const { return m_changeCreditedToCard; }
    int loyaltyPointsAdded() const { return m_loyaltyPointsAdded; }

    // The sale sold to soldTo is recorded: that customer leaves with their card (one picked while
    // it was recorded stays, with theirs), the form texts empty, the next sale is a normal one and
    // nothing is credited yet. The amount handed over stays for the next sale's dialog to preset.
    void resetAfterSale(const std::optional<CustomerModel>& soldTo);

private:
    double m_totalAmount = 0;
    std::optional<ShownSale> m_shownSale;
    std::optional<double> m_amountGiven;
    PosSaleType m_saleType = PosSaleType::normal;
    std::optional<CustomerModel> m_customer;
    QString m_customerName;
    std::optional<QString> m_customerLoyaltyCard;
    std::optional<QString> m_customerLoyaltyPoints;
    QString m_loyaltyCardText;
    QString m_giftReason;
    QString m_cartName;
    std::map<QString, PackageDetails> m_packageDetails;               // by package code
    std::map<QString, ServicePackageDetails> m_servicePackageDetails; // by service-package code
    std::optional<PendingChangeCredit> m_pendingChangeCredit;
    bool m_changeCreditedToCard = false;
    int m_loyaltyPointsAdded = 0;
};

// Loyalty points as this screen keeps them: the shortest decimals, with ".0" on a whole number.
QString keptLoyaltyPoints(double points);
