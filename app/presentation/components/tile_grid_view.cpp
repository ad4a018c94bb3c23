/*
 * Turns a list view into a wrapping grid whose tiles shrink to share each row. The constructor and
 * every resize end in placeTiles, which gets a column count from columnsFor and derives the tile
 * width. That width sets the grid cell and is what tileSize reports.
 */
#include "app/presentation/components/tile_grid_view.h"

#include <algorithm>

TileGridView::TileGridView(Geometry geometry, QWidget* parent)
    : QListView(parent), m_geometry(geometry), m_tileWidth(geometry.maxWidth)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    placeTiles();
}

int TileGridView::columnsFor(int width, const Geometry& geometry)
{
    // Rounds up, so tiles shrink rather than exceed maxWidth: with maxWidth 160 and gap 10, a
    // width of 350 gives (360 + 169) / 170 = 3 columns.
    const int step = geometry.maxWidth + geometry.columnGap;
    return std::max(1, (width + geometry.columnGap + step - 1) / step);
}

void TileGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    placeTiles();
}

void TileGridView::placeTiles()
{
    // One pixel short of the viewport, so that a row of tiles that fills it exactly never wraps.
    const int room = std::max(1, viewport()->width() - 1);
    const int columns = columnsFor(room, m_geometry);
    const int width = std::clamp((room - m_geometry.columnGap * (columns - 1)) / columns, 1, m_geometry.maxWidth);
    // m_tileWidth starts at maxWidth, so the still invalid grid size is what lets the first call
    // through.
    if (width == m_tileWidth && gridSize().isValid())
        return;
    m_tileWidth = width;
    setGridSize(QSize(width + m_geometry.columnGap, m_geometry.height + m_geometry.rowGap));
}
