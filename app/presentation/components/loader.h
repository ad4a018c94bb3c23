#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

inline const QColor kLoaderColor = QColor::fromRgba(0xFFFFAE00);

// The wave loading indicator: five vertical bars that rise and fall one after the other,
// starting from the first, one cycle every 700 ms, in a square box. It only animates while
// it is visible.
class WaveLoader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBars = 5;
    static constexpr int kCycleMs = 700;

    WaveLoader(const QColor& color, int size, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    bool isAnimating() const { return m_cycle.state() == QAbstractAnimation::Running; }
    // Height of bar (0 to 4) as a share of the box, at phase (0 to 1) of the cycle.
    static qreal barHeight(int bar, qreal phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    int m_size;
    QVariantAnimation m_cycle;
};

WaveLoader* loader(const QColor& color = kLoaderColor, int size = 35);
