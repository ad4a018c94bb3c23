#pragma once

#include <QString>

class QListView;

// A list view for painted tiles: no frame, no selection, transparent, hover tracked, rows of one
// height across the whole width. A list that does not scroll itself (it sits in a scrolling
// panel and is given the height of its rows) shows no scroll bar.
QListView* tileListView(const QString& objectName, bool scrolls = true);
