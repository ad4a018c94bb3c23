#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

// Why a message left the screen.
enum class SnackBarClosedReason { action, dismiss, swipe, remove, timeout };

// A transient message shown by the MessageHost: the host shows one at a time, times it and
// removes it. Subclasses say where they sit and how they enter.
class SnackBarBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // How long the message stays; ignored when persist() is true.
    virtual std::chrono::milliseconds displayDuration() const = 0;
    // A persistent message stays until closed by a tap, a swipe, an action or the host.
    virtual bool persist() const { return false; }
    // Where the message sits inside the host's area, once its entrance is over.
    virtual QRect placement(const QRect& area) const = 0;
    // Starts the entrance; the default shows the message in place at once.
    virtual void startEntrance(const QRect& area) { setGeometry(placement(area)); }
    // Called once the message is on screen.
    std::function<void()> onVisible;

signals:
    // The message asks the host to close it (its action, a tap, a swipe).
    void closeRequested(SnackBarClosedReason reason);
    // Emitted by the host when the message has left.
    void closed(SnackBarClosedReason reason);
};
