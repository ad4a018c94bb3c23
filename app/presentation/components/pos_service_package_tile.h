#pragma once

#include "app/data/models/pos/service_package_models.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QPainter;

// One service package of the service-packages management grid, painted by a grid delegate: a
// card with corners of radius 10 and a thin accent border, a diagonal accent gradient holding a
// large spa symbol, and a light footer with the label (at most two lines) and "Services: " with
// the service count (the same in both languages). The card as a whole is the tap target; the
// screen that shows it decides what a tap does.
class PosServicePackageTile {
public:
    static constexpr int kHeight = 150;
    static constexpr int kMaxWidth = 250;
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);

    static QString countText(const ServicePackageSummary& summary);
    static void paint(QPainter& painter, const QRect& rect, const ServicePackageSummary& summary, const QPalette& palette,
                      const QFont& font, bool hovered);
};
