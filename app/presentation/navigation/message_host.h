#pragma once

#include "app/presentation/navigation/snack_bar_base.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QWidget;

// Shows the window's transient messages over the current page, one at a time, and queues the
// rest. It belongs to the navigator; find it with MessageHost::of(context).
class MessageHost : public QObject {
    Q_OBJECT
public:
    explicit MessageHost(QWidget* area);

    // The host of the navigator that holds context; nullptr when none.
    static MessageHost* of(const QWidget* context);

    // Queues bar behind the visible message (shows it at once when there is none). The host
    // takes ownership.
    void showSnackBar(SnackBarBase* bar);
    // Removes the visible message at once; the queue moves on.
    void removeCurrentSnackBar(SnackBarClosedReason reason = SnackBarClosedReason::remove);

    SnackBarBase* current() const { return m_current; }
    int queuedCount() const { return int(m_queue.size()); }

    // Keeps the visible message on top of the current page (the navigator calls it).
    void raiseLayer();
    // Places the visible message again after the area changed size.
    void relayout();

private:
    QRect area() const;
    void showNext();
    void close(SnackBarBase* bar, SnackBarClosedReason reason);

    QWidget* m_area;
    QPointer<SnackBarBase> m_current;
    std::deque<QPointer<SnackBarBase>> m_queue;
    QTimer m_timer;
};
