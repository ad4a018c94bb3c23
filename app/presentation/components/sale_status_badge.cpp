/*
 * Shows a sale status as a coloured pill whose text and style sheet are both rebuilt by
 * setStatus(), which the constructor also goes through.
 */
#include "app/presentation/components/sale_status_badge.h"

#include "app/utils/sale_status_label.h"

namespace {

QString rgba(const QColor& c, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(qRound(255 * opacity));
}

} // namespace

SaleStatusBadge::SaleStatusBadge(SaleDisplayStatus status, QWidget* parent) : QLabel(parent), m_status(status)
{
    setObjectName(QStringLiteral("saleStatusBadge"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setStatus(status);
}

void SaleStatusBadge::setStatus(SaleDisplayStatus status)
{
    m_status = status;
    const QColor color = saleStatusColor(status);
    setText(saleStatusLabel(status));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 12px;"
                                 " padding: 3px 8px; font-size: 11px; font-weight: 700; }")
                      .arg(rgba(color, 1.0), rgba(color, 0.1)));
}
