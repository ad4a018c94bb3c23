/*
 * Searches the test backend's request log and reads the message on display. Nothing here waits:
 * each call looks at the state of the moment, so a test has to let the requests or the message
 * arrive first.
 */
#include "support/recorded_requests.h"

#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"

int requestCount(const TestBackend& backend, const QByteArray& method, const QString& address)
{
    int n = 0;
    // Method and address must both match in full; an address that differs only by its query is not
    // counted.
    for (const RecordedRequest& request : backend.requests())
        n += request.method == method && request.address == address ? 1 : 0;
    return n;
}

RecordedRequest lastRequestOf(const TestBackend& backend, const QByteArray& method)
{
    RecordedRequest found;
    // Each later match replaces the earlier one, which leaves the last; without a match the
    // default-built request is returned.
    for (const RecordedRequest& request : backend.requests())
        if (request.method == method)
            found = request;
    return found;
}

RecordedRequest lastRequestTo(const TestBackend& backend, const QByteArray& method, const QString& address)
{
    RecordedRequest found;
    for (const RecordedRequest& request : backend.requests())
        if (request.method == method && request.address == address)
            found = request;
    return found;
}

QString shownMessage(Navigator& navigator)
{
    // The cast gives null both when no message is current and when it is of another kind.
    auto* bar = qobject_cast<SnackBarMessage*>(navigator.messages().current());
    return bar ? bar->text() : QString();
}
