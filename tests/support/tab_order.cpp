/*
 * Follows Qt's circular focus chain once round from screen, leaving out widgets outside it and
 * those that are hidden, disabled or without Tab focus.
 */
#include "support/tab_order.h"

#include <QWidget>

QStringList tabOrder(const QWidget* screen)
{
    QStringList names;
    for (QWidget* next = screen->nextInFocusChain(); next && next != screen; next = next->nextInFocusChain()) {
        if (!screen->isAncestorOf(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(screen) && next->isEnabled())
            names << next->objectName();
    }
    return names;
}
