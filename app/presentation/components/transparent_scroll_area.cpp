/*
 * Strips a scroll area of its frame and background, and builds one whose content sits between two
 * equal margins.
 */
#include "app/presentation/components/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QScrollArea>

void makeTransparent(QScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport { background: transparent; }"));
    if (QWidget* content = area->widget()) {
        // QScrollArea::setWidget turns this flag on for the widget it takes.
        content->setAutoFillBackground(false);
        // A content without a name has no selector of its own ("QWidget#" does not parse).
        if (!content->objectName().isEmpty())
            content->setStyleSheet(QStringLiteral("QWidget#%1 { background: transparent; }").arg(content->objectName()));
    }
}

QScrollArea* centredScrollArea(const QString& objectName, QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    makeTransparent(scroll);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The content takes nearly all the width until its maximum stops it, and the stretches share
    // the rest: capped at 600 in a 1020 wide page, it has 210 on either side.
    centre->addWidget(content, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);
    // Has no parent yet: the caller must give it one or delete it.
    return scroll;
}
