/*
 * Flows child widgets from left to right at their size hints and starts a new row when the next
 * one would pass the width. Measuring and placing share one routine, so the height reported to the
 * parent layout agrees with what resizeEvent then lays out.
 */
#include "app/presentation/components/chip_wrap.h"

#include <algorithm>

ChipWrap::ChipWrap(int gap, QWidget* parent) : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipWrap::addChip(QWidget* chip)
{
    chip->setParent(this);
    m_chips.append(chip);
    updateGeometry();
}

int ChipWrap::layoutChips(int width, bool place) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* chip : m_chips) {
        const QSize size = chip->sizeHint();
        // The test x > 0 keeps a chip wider than the whole row from leaving an empty row above it.
        // With width 100, gap 8 and chips 50 and 45 wide, the second would end at 58 + 45 = 103,
        // so it wraps.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (place)
            chip->setGeometry(x, y, std::min(size.width(), width), size.height());
        x += size.width() + m_gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

int ChipWrap::heightForWidth(int width) const
{
    return layoutChips(width, false);
}

QSize ChipWrap::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

QSize ChipWrap::minimumSizeHint() const
{
    return QSize(100, 0);
}

void ChipWrap::resizeEvent(QResizeEvent*)
{
    layoutChips(width(), true);
}
