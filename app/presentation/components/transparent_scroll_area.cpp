#include "app/presentation/components/transparent_scroll_area.h"

#include <QScrollArea>

void makeTransparent(QScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport { background: transparent; }"));
    if (QWidget* content = area->widget()) {
        content->setAutoFillBackground(false);
        content->setStyleSheet(QStringLiteral("QWidget#%1 { background: transparent; }").arg(content->objectName()));
    }
}
