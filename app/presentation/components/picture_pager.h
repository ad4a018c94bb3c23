#pragma once

#include <QStringList>
#include <QWidget>

class NetworkImageView;
class QLabel;
class QStackedWidget;

// A row of picture pages, one per address, shown one at a time: each page loads its picture
// through the network picture view (the application's picture, 250 × 250 in the middle, when it
// cannot be had). Dragging
// the picture sideways, the arrow keys or the side buttons turn the pages. The bottom-right
// counter tells "<page shown, from 1> / <pages>".
class PicturePager : public QWidget {
    Q_OBJECT
public:
    explicit PicturePager(const QStringList& addresses, QWidget* parent = nullptr);

    int currentIndex() const { return m_index; }
    int count() const { return int(m_addresses.size()); }
    void setCurrentIndex(int index);
    QString counterText() const;
    NetworkImageView* page(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    QStringList m_addresses;
    int m_index = 0;
    int m_pressX = -1;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_previous = nullptr;
    QWidget* m_next = nullptr;
};
