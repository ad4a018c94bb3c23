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
// While the pool still works (a list still being freed, the next session's catalogue), the end
// of its threads is asked again this much later, at most this many times.
constexpr int kPoolRestTries = 25;

// Every thread keeps some of the small blocks it freed for its own next allocations (glibc's
// per-thread cache: up to seven of each size), in the pages of its arena, out of malloc_trim's
// reach; after each session they lie somewhere else, and the pages they hold stay resident. The
// work pool's threads are therefore ended once it rests (what each one kept goes back to its
// arena as it ends, with its thread-local caches; the pool starts threads again at its next
// job), and the freed memory is then given back from a new one.
void returnFreedMemoryOnceThePoolRests(int triesLeft)
{
    if (!workPool().waitForDone(0) && triesLeft > 0) {
        QTimer::singleShot(kReturnFreedMemoryAfterMs, QCoreApplication::instance(),
                           [triesLeft] { returnFreedMemoryOnceThePoolRests(triesLeft - 1); });
        return;
    }
    workPool().start([] { platform::returnFreedMemory(); });
}

} // namespace

void releaseSessionMemory()
{
    PosCatalogue::instance().clear();
    PosTaxes::instance().clear(); // the next session starts from this shop's kept list
    AccountBalanceHolder::instance().clear(); // the merchant's balance is never shown to the next session
    ImageCache::instance().clear();
    QPixmapCache::clear();
    HttpTransport::closeConnections(); // the next session opens its own
    returnFreedMemorySoon();
}

void returnFreedMemorySoon()
{
    QTimer::singleShot(kReturnFreedMemoryAfterMs, QCoreApplication::instance(),
                       [] { returnFreedMemoryOnceThePoolRests(kPoolRestTries); });
}
