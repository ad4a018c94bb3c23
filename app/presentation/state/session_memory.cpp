#include "app/presentation/state/session_memory.h"

#include "app/data/requests/http_transport.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QThreadPool>
#include <QTimer>

namespace {

// The session's screens go at the next turns of the event loop, and their large lists are freed
// on the work pool after them: the freed memory is handed back to the system once that is done.
constexpr int kReturnFreedMemoryAfterMs = 200;

} // namespace

void releaseSessionMemory()
{
    PosCatalogue::instance().clear();
    PosTaxes::instance().clear(); // the next session starts from this shop's kept list
    AccountBalanceHolder::instance().clear(); // the merchant's balance is never shown to the next session
    ImageCache::instance().clear();
    QPixmapCache::clear();
    HttpTransport::closeConnections(); // the next session opens its own
    QTimer::singleShot(kReturnFreedMemoryAfterMs, QCoreApplication::instance(),
                       [] { workPool().start([] { platform::returnFreedMemory(); }); });
}
