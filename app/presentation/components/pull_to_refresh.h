#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Pull to refresh on a desktop: pressing the left button on a watched widget and dragging
// down by kDistance pixels or more, while that widget's list (if it scrolls) is at its top,
// runs the action once when the button is released. F5 on a watched widget runs it too.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kDistance = 60;

    // Watches each of widgets (a scroll area is watched through its viewport).
    PullToRefresh(std::initializer_list<QWidget*> widgets, std::function<void()> action, QObject* parent);

    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
    int m_pressY = -1;
    bool m_pulled = false;
};
