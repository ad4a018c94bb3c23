#include "app/utils/sale_status_label.h"

#include "app/config/app_localizations.h"

namespace {

const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kAmber = QColor::fromRgba(0xFFFF8F00);
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);

} // namespace

QString saleStatusLabel(SaleDisplayStatus status)
{
    const AppLocalizations& l = AppLocalizations::of();
    switch (status) {
    case SaleDisplayStatus::notSynced: return l.choose(QStringLiteral("Non synchronisée"), QStringLiteral("Not synced"));
    case SaleDisplayStatus::canceled: return l.choose(QStringLiteral("Annulée"), QStringLiteral("Canceled"));
    case SaleDisplayStatus::pendingCashIn:
        return l.choose(QStringLiteral("En attente d'encaissement"), QStringLiteral("Awaiting cash-in"));
    case SaleDisplayStatus::paymentPending:
        return l.choose(QStringLiteral("En attente de validation"), QStringLiteral("Awaiting validation"));
    case SaleDisplayStatus::failed:
        return l.choose(QStringLiteral("Echec de la transaction"), QStringLiteral("Transaction failed"));
    case SaleDisplayStatus::credit: return l.choose(QStringLiteral("A crédit"), QStringLiteral("On credit"));
    case SaleDisplayStatus::validated: return l.choose(QStringLiteral("Validé(e)"), QStringLiteral("Validated"));
    }
    return {};
}

QColor saleStatusColor(SaleDisplayStatus status)
{
    switch (status) {
    case SaleDisplayStatus::notSynced:
    case SaleDisplayStatus::pendingCashIn:
    case SaleDisplayStatus::paymentPending: return kOrange;
    case SaleDisplayStatus::canceled:
    case SaleDisplayStatus::failed: return kRed;
    case SaleDisplayStatus::credit: return kAmber;
    case SaleDisplayStatus::validated: return kGreen;
    }
    return kGreen;
}
