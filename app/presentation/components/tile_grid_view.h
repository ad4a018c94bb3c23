#pragma once

#include "app/presentation/components/record_list_model.h"

#include <QListView>
#include <QStyledItemDelegate>

// A wrapping grid of painted tiles, as the package screens show them: the tiles of a row share
// its width equally, none wider than the tile's maximum, each exactly the tile's height tall,
// with fixed gaps between columns and rows. The screen keeps the model and decides what a tap
// does.
class TileGridView : public QListView {
public:
    struct Geometry {
        int maxWidth;
        int height;
        int columnGap;
        int rowGap;
    };

    explicit TileGridView(Geometry geometry, QWidget* parent = nullptr);

    QSize tileSize() const { return QSize(m_tileWidth, m_geometry.height); }
    // The columns of a grid whose viewport is width wide.
    static int columnsFor(int width, const Geometry& geometry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    Geometry m_geometry;
    int m_tileWidth;
};

// Paints the rows of a RecordListModel<Record> with Tile::paint(painter, rect, record, palette,
// font, hovered) at the grid's current tile size.
template <typename Tile, typename Record>
class GridTileDelegate : public QStyledItemDelegate {
public:
    explicit GridTileDelegate(TileGridView* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (const Record* record = RecordListModel<Record>::recordAt(index))
            Tile::paint(*painter, QRect(option.rect.topLeft(), m_grid->tileSize()), *record, option.palette, option.font,
                        option.state.testFlag(QStyle::State_MouseOver));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_grid->tileSize(); }

private:
    TileGridView* m_grid;
};

// A grid of Tile, painted from a RecordListModel<Record> the caller sets.
template <typename Tile, typename Record>
TileGridView* tileGrid(int columnGap, int rowGap)
{
    auto* grid = new TileGridView({Tile::kMaxWidth, Tile::kHeight, columnGap, rowGap});
    grid->setItemDelegate(new GridTileDelegate<Tile, Record>(grid));
    return grid;
}
