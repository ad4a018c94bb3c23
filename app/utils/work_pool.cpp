#include "app/utils/work_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_registration;
// The application object whose end waits for the pool's jobs.
QCoreApplication* g_waitedBy = nullptr;

void finishWorkBeforeTheApplicationGoes()
{
    workPool().waitForDone();
    const std::lock_guard<std::mutex> guard(g_registration);
    g_waitedBy = nullptr;
}

} // namespace

QThreadPool& workPool()
{
    // Never destroyed: a job may still be handed over while the process ends.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("work pool"));
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return made;
    }();
    QCoreApplication* const application = QCoreApplication::instance();
    if (application && !QCoreApplication::closingDown()) {
        const std::lock_guard<std::mutex> guard(g_registration);
        if (g_waitedBy != application) {
            g_waitedBy = application;
            qAddPostRoutine(finishWorkBeforeTheApplicationGoes);
        }
    }
    return *pool;
}
