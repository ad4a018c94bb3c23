#pragma once

#include <QWidget>

class QAbstractButton;

// Covers the whole window while a newer Windows version is announced: black at 45 % that takes
// every tap, and a card (at most 560 wide) with the badge "Mise a jour disponible", the message
// and the update button. There is no way to close it.
class UpdateCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumCardWidth = 560;
    static constexpr int kSideMargin = 20;

    explicit UpdateCard(QWidget* parent);

    QAbstractButton* updateButton() const { return m_button; }

signals:
    void updateRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_card;
    QAbstractButton* m_button;
};
