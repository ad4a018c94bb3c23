/*
 * Sizes each tab for its bold label even while it is not selected, and gives that size as the
 * minimum too, so tabs are not squeezed below it.
 */
#include "app/presentation/components/steady_tab_bar.h"

#include <QFontMetrics>

SteadyTabBar::SteadyTabBar(int labelPixelSize, int sidePadding, QWidget* parent)
    : QTabBar(parent), m_labelPixelSize(labelPixelSize), m_sidePadding(sidePadding)
{
    setElideMode(Qt::ElideNone);
}

QSize SteadyTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    QFont bold = font();
    bold.setPixelSize(m_labelPixelSize);
    bold.setBold(true);
    // A label 80 wide with a side padding of 12 asks for 80 + 24 + 6 = 110.
    const int wanted = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 2 * m_sidePadding + 6;
    size.setWidth(std::max(size.width(), wanted));
    return size;
}

QSize SteadyTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}
