#pragma once

#include <QObject>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>

// The result of one route of the navigator: set once when the route leaves the stack, awaited
// by whoever opened the route.
class RouteResult : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    QVariant value() const { return m_value; }

    // Sets the result once; later calls change nothing.
    void complete(const QVariant& value)
    {
        if (m_done)
            return;
        m_done = true;
        m_value = value;
        emit completed();
    }

    // Completes when the route has left the stack, with its result (an invalid QVariant when
    // it left without one). The opener resumes right inside complete(), which the navigator
    // calls on the turn of the event loop after the route left: a sale chosen in a dialog starts
    // before the window is repainted without the dialog.
    static QCoro::Task<QVariant> wait(std::shared_ptr<RouteResult> result)
    {
        if (!result->isDone()) {
            Completion completion(result.get());
            co_await completion;
        }
        co_return result->value();
    }

signals:
    void completed();

private:
    // Resumes its coroutine from the completed() signal itself; a coroutine destroyed while it
    // waits leaves nothing connected.
    struct Completion {
        explicit Completion(RouteResult* of) : result(of) {}
        ~Completion() { QObject::disconnect(connection); }

        bool await_ready() const noexcept { return result->isDone(); }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            connection = QObject::connect(result, &RouteResult::completed, result, [this, waiting] {
                QObject::disconnect(connection);
                waiting.resume();
            });
        }
        void await_resume() const noexcept {}

        RouteResult* result;
        QMetaObject::Connection connection;
    };

    bool m_done = false;
    QVariant m_value;
};

// A route's result as T: nothing when the route gave no result or one of another kind.
template<typename T>
std::optional<T> routeValue(const QVariant& value)
{
    if (!value.isValid() || !value.canConvert<T>())
        return std::nullopt;
    return value.value<T>();
}
