#pragma once

#include <QObject>
#include <QVariant>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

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
    // it left without one).
    static QCoro::Task<QVariant> wait(std::shared_ptr<RouteResult> result)
    {
        if (!result->isDone())
            co_await qCoro(result.get(), &RouteResult::completed);
        co_return result->value();
    }

signals:
    void completed();

private:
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
