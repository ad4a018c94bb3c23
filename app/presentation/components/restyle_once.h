#pragma once

#include <functional>

class QEvent;
class QWidget;

// Redraws a screen once, on the next event-loop turn, after its theme or language changed:
// several change events in a row give one redraw. The screen forwards its changeEvent here.
class RestyleOnce {
public:
    RestyleOnce(QWidget* owner, std::function<void()> redraw);

    void changed(const QEvent* event);

private:
    QWidget* m_owner;
    std::function<void()> m_redraw;
    bool m_pending = false;
};
