#pragma once

#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <vector>

// What a large list freed may go back to the system at once (a list that only one screen shows),
// or be left to the allocator (a list that comes back at each sign-in).
enum class FreedList { keep, giveBack };

// A read-only list of records shared by its readers. Once its last reader lets it go, a large one
// (thousands of records take longer than a frame to free) is freed on the work pool, wherever
// that last reader was, and with FreedList::giveBack the memory freed goes back to the system
// there. Once the application object is gone (a process-wide list let go as the process ends) the
// list is freed at once: the pool is no longer there to take it.
template <typename Record>
std::shared_ptr<const std::vector<Record>> makeSharedList(std::vector<Record> records, FreedList freed = FreedList::keep)
{
    constexpr size_t kFreedInBackgroundFrom = 2000; // below this a list frees within a fraction of a frame
    return std::shared_ptr<const std::vector<Record>>(new const std::vector<Record>(std::move(records)), [freed](const std::vector<Record>* list) {
        const bool applicationRuns = QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown();
        QThreadPool* pool = list->size() >= kFreedInBackgroundFrom && applicationRuns ? &workPool() : nullptr;
        if (!pool) {
            delete list;
            return;
        }
        pool->start([list, freed] {
            delete list;
            if (freed == FreedList::giveBack)
                platform::returnFreedMemory();
        });
    });
}
