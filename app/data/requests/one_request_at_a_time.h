#pragma once

#include "app/data/signed_in_session.h"
#include "app/utils/unawaited.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// One request of a path on its way at a time, whoever asks for it (a screen's poll, a
// background poll, a button). Asked for while it runs, the request is sent again once it has
// ended, once for everyone who asked meanwhile, and they all get that later answer: an answer to
// a request sent before they asked (which may predate what they want to see) is never theirs.
//
//   static OneRequestAtATime<std::optional<List>> lane([] { return fetchList(); });
//   std::optional<List> list = co_await lane.run();
//
// A poll, which wants a recent answer rather than one to a request sent after it asked, joins the
// request on its way instead (join()): it adds no request.
//
// A lane serves one signed-in session (SignedInSession::scope()): a request of an ended session
// answers only those who asked in it (its reply is dropped on the way), and the next session's
// first call sends its own request at once, neither waiting for nor joining the earlier one.
template <typename T>
class OneRequestAtATime {
public:
    using Send = std::function<QCoro::Task<T>()>;

    explicit OneRequestAtATime(Send send) : m_send(std::move(send)) {}

    // The answer of the request sent for this call (now, or once the one on its way has ended).
    QCoro::Task<T> run()
    {
        QFuture<T> answer = ask();
        co_return co_await answer;
    }

    // The answer of the request on its way, when there is one, else of one sent now.
    QCoro::Task<T> join()
    {
        leaveAnEndedSession();
        QFuture<T> answer = m_lane->running ? m_lane->current : ask();
        co_return co_await answer;
    }

    // A request of the path is on its way.
    bool isRunning() const { return m_lane->running; }

private:
    struct Lane {
        quint64 scope = SignedInSession::instance().scope();
        bool running = false;
        QFuture<T> current; // the answer of the request on its way
        std::shared_ptr<QPromise<T>> next; // the request asked for while one runs, shared by all who asked
    };

    static std::shared_ptr<QPromise<T>> promised()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        return promise;
    }

    // The lane's requests were asked in another session than the one signed in now: the next
    // ones go on a lane of their own (the earlier one ends by itself).
    void leaveAnEndedSession()
    {
        if (m_lane->scope != SignedInSession::instance().scope())
            m_lane = std::make_shared<Lane>();
    }

    QFuture<T> ask()
    {
        leaveAnEndedSession();
        if (m_lane->running) {
            if (!m_lane->next)
                m_lane->next = promised();
            return m_lane->next->future();
        }
        m_lane->running = true;
        std::shared_ptr<QPromise<T>> promise = promised();
        QFuture<T> answer = promise->future();
        unawaited(carryOut(m_send, m_lane, std::move(promise)));
        return answer;
    }

    // Sends the request, then the one asked for meanwhile, until none is asked for.
    static QCoro::Task<> carryOut(Send send, std::shared_ptr<Lane> lane, std::shared_ptr<QPromise<T>> promise)
    {
        while (promise) {
            lane->current = promise->future();
            try {
                promise->addResult(co_await send());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
            promise = std::exchange(lane->next, nullptr);
        }
        lane->running = false;
        lane->current = QFuture<T>();
    }

    Send m_send;
    std::shared_ptr<Lane> m_lane = std::make_shared<Lane>();
};
