#include "app/presentation/components/next_frame.h"

#include <QEvent>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace {

// Tells, once, the turn after its window's frame was drawn.
class FrameWatch final : public QObject {
    Q_OBJECT
public:
    explicit FrameWatch(QWidget* window) : QObject(window) { window->installEventFilter(this); }

signals:
    void drawn();

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A window's frame is drawn and flushed while it handles its update request.
        if (!m_seen && event->type() == QEvent::UpdateRequest) {
            m_seen = true;
            QTimer::singleShot(0, this, &FrameWatch::drawn);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

QCoro::Task<> afterNextFrame(QPointer<QWidget> widget, std::chrono::milliseconds atMost)
{
    if (!widget)
        co_return;
    const QPointer<FrameWatch> watch = new FrameWatch(widget->window());
    co_await qCoro(watch.data(), &FrameWatch::drawn, atMost);
    delete watch.data();
}

#include "next_frame.moc"
