/*
 * Reads back the effects of a screen's action, counting recorded requests whose method and address
 * both match exactly.
 */
#include "support/screen_probes.h"

#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "support/test_backend.h"

int requestCount(const TestBackend& backend, const QByteArray& method, const QString& address)
{
    int n = 0;
    for (const RecordedRequest& request : backend.requests())
        n += request.method == method && request.address == address ? 1 : 0;
    return n;
}

QString shownMessage(Navigator& navigator)
{
    // The cast gives null both without a message and for one of another kind.
    auto* bar = qobject_cast<SnackBarMessage*>(navigator.messages().current());
    return bar ? bar->text() : QString();
}
