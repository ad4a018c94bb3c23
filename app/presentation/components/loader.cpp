/*
 * Animates a row of bars from one looping value between 0 and 1. Each change of the value asks for
 * a repaint, which reads it back and works out every bar's height from it, so the bars keep no
 * state of their own. Showing the widget starts the loop and hiding it stops it.
 */
#include "app/presentation/components/loader.h"

#include <QPainter>

#include <cmath>

WaveLoader::WaveLoader(const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
{
    setObjectName(QStringLiteral("loader"));
    setFixedSize(size, size);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setDuration(kCycleMs);
    // A loop count of -1 repeats until stop() is called.
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

qreal WaveLoader::barHeight(int bar, qreal phase)
{
    // Each bar stretches for the first 40 % of its own turn; its turn starts a tenth of a
    // cycle after the bar before it.
    qreal local = phase - 0.1 * bar;
    // Wraps the value into 0 to 1, also when negative: bar 4 at phase 0.1 gives -0.3, which
    // becomes 0.7, so the bar rests at 0.4 of the box. Bar 0 at phase 0.2 is at the top of the
    // sine and fills the box.
    local -= std::floor(local);
    constexpr qreal kRise = 0.4;
    const qreal stretch = local < kRise ? std::sin(M_PI * local / kRise) : 0.0;
    return 0.4 + 0.6 * stretch;
}

void WaveLoader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal phase = m_cycle.currentValue().toReal();
    // At a size of 35 a slot is 7 wide and its bar 4.2, with 1.4 free on either side.
    const qreal slot = qreal(m_size) / kBars;
    const qreal barWidth = slot * 0.6;
    for (int bar = 0; bar < kBars; ++bar) {
        const qreal height = barHeight(bar, phase) * m_size;
        const QRectF shape(bar * slot + (slot - barWidth) / 2, (m_size - height) / 2, barWidth, height);
        painter.drawRoundedRect(shape, barWidth / 3, barWidth / 3);
    }
}

void WaveLoader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_cycle.start();
}

void WaveLoader::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_cycle.stop();
}

WaveLoader* loader(const QColor& color, int size)
{
    return new WaveLoader(color, size);
}
