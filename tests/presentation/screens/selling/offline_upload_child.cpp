// A helper program for the offline upload tests: one upload run over the given preference folder
// and queue folder, as the application would do it after a restart, with the settings named by
// MERCHANT_CONFIG (the test backend and its authority). With a step name it stops itself with
// SIGKILL at that point of the first row, as a crash or a power cut would; "createSending" lets
// the create request leave first and stops the process 1.5 s later, while it waits for the answer.
//
//   offline_upload_child <preference folder> <queue folder> <step name | none>
#include "app/data/models/auth/result_model.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"
#include "app/data/requests/host_country.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/services/offline_sales_uploader.h"
#include "app/data/today_sales_cache.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <cstdio>

namespace {

class AlwaysOnline : public platform::NetworkConnections, public platform::HostLookup {
public:
    QList<platform::ConnectionKind> current() const override { return {platform::ConnectionKind::ethernet}; }
    QCoro::Task<bool> resolves(QString, std::chrono::milliseconds) override { co_return true; }
};

const char* stepName(OfflineSalesUploader::Step step)
{
    switch (step) {
    case OfflineSalesUploader::Step::beforeSend:
        return "beforeSend";
    case OfflineSalesUploader::Step::createSending:
        return "createSending";
    case OfflineSalesUploader::Step::answerReceived:
        return "answerReceived";
    case OfflineSalesUploader::Step::rowDeleted:
        return "rowDeleted";
    }
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: offline_upload_child <preference folder> <queue folder> <step | none>\n", stderr);
        return 2;
    }
    PreferenceStore::openAt(args[1]);
    HostCountry::use(QStringLiteral("tg"));
    ResultModel session;
    session.isSuccess = true;
    session.token = QStringLiteral("tok-SECRET-child");
    session.beneficiaryId = QStringLiteral("B-7"); // the shop the test's sales were queued under
    SignedInSession::instance().replace(session);

    AlwaysOnline network;
    ConnectivityCubit connectivity(network, network, {QStringLiteral("probe.merchant-services.test")});
    OfflineSalesQueueRepository repository({args[2], {}});
    PosOfflineCashSaleCubit queue(repository);
    OfflineSaleSendLog sendLog(repository.databasePath());
    UnsettledWrites record(repository.databasePath());
    TodaySalesCache todaySales;
    OfflineSalesUploader uploader({&queue, &connectivity, &sendLog, &todaySales, &Clock::system(), &record});

    const QString stopAt = args[3];
    uploader.setStepHook([stopAt](OfflineSalesUploader::Step step) {
        if (stopAt != QLatin1String(stepName(step)))
            return;
        if (step == OfflineSalesUploader::Step::createSending)
            QTimer::singleShot(1500, [] { std::raise(SIGKILL); });
        else
            std::raise(SIGKILL);
    });
    // As a session's start does: the checker looks up every write an earlier run left unknown
    // (a run asks nothing about them), then the queue is sent.
    UnsettledWriteChecker checker(record, Clock::system());
    registerUnsettledWriteLookUps(checker);
    for (const UnsettledWrite& write : record.all())
        QCoro::waitFor(checker.checkNow(write.id));
    while (uploader._isUploading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoro::waitFor(uploader._uploadOfflineSales());
    return 0;
}
