#pragma once

#include "app/data/models/pos/package_models.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QRectF>

class QPainter;

// One product package of the packages management grid, painted by the grid's delegate: a card
// with corner radius 10 and a thin accent border, a diagonal accent gradient holding a large open
// box, and a white footer with the label (at most 2 lines) and "Produits: n" / "Products: n" in
// grey. The whole card is the tap target; the grid hands the tap to its screen.
struct PosPackageTile {
    static constexpr int kHeight = 150;
    static constexpr int kMaxWidth = 250;
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 7;
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);

    // "Produits: 4" in French, "Products: 4" otherwise.
    static QString countText(const PackageSummary& summary);
    static void paint(QPainter& painter, const QRect& rect, const PackageSummary& summary, const QPalette& palette,
                      const QFont& font, bool hovered);
    // The open box of a product package, in color, filling box.
    static void paintOpenBox(QPainter& painter, const QRectF& box, const QColor& color);
};
