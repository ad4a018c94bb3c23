#pragma once

#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_painting.h"

#include <QPainter>
#include <QStyledItemDelegate>

// Paints the rows of a RecordListModel<Record> with Tile::paint(painter, rect, record, palette,
// font, hovered), each row Tile::kHeight + Tile::kSpacing high across the whole view.
template <typename Tile, typename Record>
class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (const Record* record = RecordListModel<Record>::recordAt(index))
            Tile::paint(*painter, option.rect, *record, option.palette, option.font,
                        option.state.testFlag(QStyle::State_MouseOver));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(TilePainting::rowWidth(option), Tile::kHeight + Tile::kSpacing);
    }
};
