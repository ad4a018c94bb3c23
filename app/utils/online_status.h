#pragma once

#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <functional>

class QObject;

// Whether the backend can be reached, as the non-visual services need it: the last answer, a
// fresh probe, and a call at each change of the answer.
class OnlineStatus {
public:
    virtual ~OnlineStatus() = default;

    virtual bool isOnline() const = 0;
    // Probes once; the answer is isOnline() once it completes.
    virtual QCoro::Task<> probe() = 0;
    // Calls `changed` on the thread of `context` at each change of the answer, while `context` lives.
    virtual QMetaObject::Connection onChange(QObject* context, std::function<void()> changed) = 0;
};
