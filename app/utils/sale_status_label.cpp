/*
 * Maps a sale's display status to the text and the colour that show it. The two switches are
 * independent and have no default case, so a status added to the enum needs a case in both. The
 * texts are asked of Texts at each call, while the colours are constants built once.
 */
#include "app/utils/sale_status_label.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"

namespace {

const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kAmber = QColor::fromRgba(0xFFFF8F00);
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);

} // namespace

QString saleStatusLabel(SaleDisplayStatus status)
{
    switch (status) {
    case SaleDisplayStatus::notSynced: return Texts::notSynced();
    case SaleDisplayStatus::canceled: return Texts::canceled();
    case SaleDisplayStatus::pendingCashIn:
        return Texts::awaitingCashIn();
    case SaleDisplayStatus::paymentPending:
        return Texts::awaitingValidation();
    case SaleDisplayStatus::failed:
        return Texts::transactionFailed();
    case SaleDisplayStatus::credit: return Texts::onCredit();
    case SaleDisplayStatus::validated: return Texts::validated();
    }
    // Reached only by a value outside the cases above, which gets an empty label.
    return {};
}

QColor saleStatusColor(SaleDisplayStatus status)
{
    // Statuses share colours, so the colour alone does not identify one: the three waiting ones
    // are all orange.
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
