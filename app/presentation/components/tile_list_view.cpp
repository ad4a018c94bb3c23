/*
 * Builds a list view set up for rows that a delegate paints, and returns it without a parent, so
 * the caller must give it one or delete it.
 */
#include "app/presentation/components/tile_list_view.h"

#include <QListView>

QListView* tileListView(const QString& objectName, bool scrolls)
{
    auto* list = new QListView;
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setUniformItemSizes(true);
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!scrolls)
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport fill and style sheet background both go, so what lies behind shows between the
    // tiles.
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return list;
}
