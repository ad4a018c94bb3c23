/*
 * Checks the label of each listed sale status in French and English, and its colour, which is the
 * same for both languages.
 */
#include "app/utils/sale_status_label.h"

#include "app/config/app_localizations.h"

#include <gtest/gtest.h>

TEST(SaleStatusLabel, EveryStatusHasItsLabelInBothLanguagesAndItsColour)
{
    const struct {
        SaleDisplayStatus status;
        const char* french;
        const char* english;
        // Written as 0xAARRGGBB: in 0xFFF44336 the leading FF is full opacity, then come red F4,
        // green 43 and blue 36.
        QRgb colour;
    } cases[] = {
        {SaleDisplayStatus::notSynced, "Non synchronisée", "Not synced", 0xFFFF9800},
        {SaleDisplayStatus::canceled, "Annulée", "Canceled", 0xFFF44336},
        {SaleDisplayStatus::pendingCashIn, "En attente d'encaissement", "Awaiting cash-in", 0xFFFF9800},
        {SaleDisplayStatus::paymentPending, "En attente de validation", "Awaiting validation", 0xFFFF9800},
        {SaleDisplayStatus::failed, "Echec de la transaction", "Transaction failed", 0xFFF44336},
        {SaleDisplayStatus::credit, "A crédit", "On credit", 0xFFFF8F00},
        {SaleDisplayStatus::validated, "Validé(e)", "Validated", 0xFF4CAF50},
    };
    for (const auto& c : cases) {
        // saleStatusLabel() takes no language and follows the active one, so the language must be
        // set just before each reading.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        EXPECT_EQ(saleStatusLabel(c.status), QString::fromUtf8(c.french));
        AppLocalizations::setActiveLanguage(QStringLiteral("en"));
        EXPECT_EQ(saleStatusLabel(c.status), QString::fromUtf8(c.english));
        EXPECT_EQ(saleStatusColor(c.status).rgba(), c.colour) << c.english;
    }
}
