/*
 * Turns a service package summary into one call of the shared package card painter: the label, the
 * count line and the accent colour go in directly, while the symbol is drawn by a callback that
 * gets the painter and the symbol's box.
 */
#include "app/presentation/components/pos_service_package_tile.h"

#include "app/presentation/components/tile_painting.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/config/app_texts.h"

#include <QPainter>

QString PosServicePackageTile::countText(const ServicePackageSummary& summary)
{
    return Texts::servicesColon() + QString::number(summary.serviceCount);
}

void PosServicePackageTile::paint(QPainter& painter, const QRect& rect, const ServicePackageSummary& summary,
                                  const QPalette&, const QFont& font, bool hovered)
{
    TilePainting::packageCard(painter, rect, summary.label, countText(summary), kAccent, font, hovered,
                              [](QPainter& p, const QRectF& symbol) {
                                  // White at 80 % opacity lets some of the card's gradient show
                                  // through the symbol.
                                  ManagementTile::paintSymbol(p, ManagementIcon::spa, symbol,
                                                              TilePainting::withOpacity(Qt::white, 0.8));
                              });
}
