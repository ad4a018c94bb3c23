#pragma once

#include "support/test_backend.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The ways a backend action that must answer the JSON value true can fail, which a screen must
// report alike: false, the text "true", a server error, a time-out (set the action's time limit
// low) and no network.
struct FailureReply {
    const char* what;
    int status; // -1: no answer at all; 0: the host refuses the connection
    QByteArray body;
};

inline const std::vector<FailureReply>& actionFailures()
{
    static const std::vector<FailureReply> failures = {
        {"false", 200, "false"},
        {"the text true", 200, "\"true\""},
        {"a server error", 500, "true"},
        {"a time-out", -1, ""},
        {"no network", 0, ""},
    };
    return failures;
}

// Makes the backend fail the request to address that way.
inline void arm(TestBackend& backend, const QByteArray& method, const QString& address, const FailureReply& failure)
{
    if (failure.status == 0)
        backend.refuse(QUrl(address).host());
    else if (failure.status < 0)
        backend.on(method, address).hang();
    else
        backend.on(method, address).reply(failure.status, failure.body);
}

// The ways the reply to a write can be lost, after which the backend may hold the write: none
// comes (set the time limit low), the connection closes without a word, or a proxy's page stands
// in for it.
struct LostReply {
    const char* name;
    std::function<void(Route&)> lose;
};

inline const std::vector<LostReply>& lostReplies()
{
    static const std::vector<LostReply> losses = {
        {"no reply", [](Route& route) { route.hang(); }},
        {"connection closed", [](Route& route) { route.closeWithoutAnswer(); }},
        {"a proxy's page", [](Route& route) { route.reply(200, "<html>Proxy</html>", "text/html"); }},
    };
    return losses;
}

// For looking a creation up after its reply was lost: the list at listAddress answers `before`
// until one more request has gone to createAddress than had when this was called, then *after;
// a list of none is a server error. The test may change *after meanwhile.
inline void listBeforeAndAfterCreation(TestBackend& backend, const QString& listAddress, const QString& createAddress,
                                       std::optional<QByteArray> before, std::shared_ptr<std::optional<QByteArray>> after)
{
    const auto creationsSent = [&backend, createAddress] {
        return std::count_if(backend.requests().begin(), backend.requests().end(),
                             [&](const RecordedRequest& r) { return r.method == "POST" && r.address == createAddress; });
    };
    const auto sentBefore = creationsSent();
    backend.on("GET", listAddress).answerWith([creationsSent, sentBefore, before, after](const RecordedRequest&) {
        const std::optional<QByteArray>& listed = creationsSent() > sentBefore ? *after : before;
        return listed ? Route().reply(200, *listed) : Route().reply(500, "{}");
    });
}
