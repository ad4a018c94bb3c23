#pragma once

#include <QList>
#include <QWidget>

// A fixed set of chips laid out in rows, wrapped over as many rows as the width needs.
class ChipWrap : public QWidget {
    Q_OBJECT
public:
    explicit ChipWrap(int gap = 8, QWidget* parent = nullptr);

    void addChip(QWidget* chip);
    const QList<QWidget*>& chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the chips for width (only when place is true); gives the height they take.
    int layoutChips(int width, bool place) const;

    int m_gap;
    QList<QWidget*> m_chips;
};
