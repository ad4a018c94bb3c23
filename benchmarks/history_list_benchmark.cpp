// The history tab's first open, as the merchant opens it: signed in (the main screen made, its
// selling tab holding a catalogue cache of 20 000 products), a tap on the history tab, its
// all-sales list asking the backend for the day's sales. The backend is the tests' HTTPS backend
// on loopback, in a process of its own (as a real server, its work takes neither the UI thread nor
// this process's memory), answering a day of [sales] sales (20 000 unless told), each the
// backend's whole record. Offscreen (or the display given), 1280 × 720.
//
// Each run makes the main screen anew (a new sign-in), waits for its selling tab to hold the
// catalogue, then taps the history tab; it takes the time
//   - of the tap,
//   - when the day's reply has been read to its last byte (the network access manager's
//     "finished" for it),
//   - when the list's model holds the rows, when the list announces its load finished,
//   - when the list's first frame with its rows is painted (the turn of the event loop after its
//     viewport painted rows: the window is drawn and flushed within that turn).
// Two kinds of runs: the first open of the day (no copy of the day's sales on this computer) and
// a later open (the day's copy the previous open wrote is present and is reconciled with the
// reply, after the rows show).
//
// The baseline, in the same run: a plain download of the same reply (the same request with the
// same network access manager, its body gathered whole), then a bare QListView over a
// QStringListModel of the references of that body (plain JSON parse) in a shown 1280 × 720
// window, from the body to its first frame with rows. Goals, medians of each kind of open:
//   - the tap to the first frame with rows within 1.2 times the plain download + the bare list;
//   - the tap to the reply's last byte within 1.1 times the plain download (reading the sales as
//     they arrive must not slow the download);
//   - the rows within 100 ms of the reply's last byte;
//   - the UI thread never held over 50 ms while the reply arrives and until the frame.
// The machine's load average is printed beside the figures: other work slows them all.
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/history_list_benchmark [runs] [sales]
#include "app/config/app_settings.h"
#include "app/data/local_cache_store.h"
#include "app/data/preference_store.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/main/memory_settings.h"
#include "app/utils/locale_format.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/data/today_sales_cache_store.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/globals.h"
#include "app/data/offline_data_manager.h"
#include "benchmarks/support/durable_queue_insert.h"
#include "benchmarks/support/grocery_catalogue.h"
#include "benchmarks/support/loopback_sales_backend.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/offline_session.h"
#include "benchmarks/support/resident_memory.h"
#include "support/app_root.h"
#include "support/sale_history_samples.h"
#include "support/test_backend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
using Instant = Steady::time_point;

constexpr int kProducts = 20000;
constexpr double kGoalOfPlain = 1.2;        // the tap to the rows, times the plain download + the bare list
constexpr double kGoalOfDownload = 1.1;     // the tap to the last byte, times the plain download
constexpr double kGoalAfterLastByteMs = 100; // the last byte to the rows
constexpr double kGoalBlockMs = 50;         // of the UI thread, while the reply arrives and until the frame
const QSize kWindow(1280, 720);

double msBetween(Instant from, Instant to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// `state` says, when the wait is over in vain, how far it got.
void settle(const std::function<bool()>& done, const char* what, const std::function<QString()>& state = {}, int atMostMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < atMostMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) {
        std::fprintf(stderr, "%s: not within %d s%s%s\n", what, atMostMs / 1000, state ? ": " : "",
                     state ? qPrintable(state()) : "");
        std::exit(1);
    }
}

void rest(int ms)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Calls `painted` at the turn of the event loop after the view's viewport painted rows (the
// window is drawn and flushed while that paint is handled), once.
class RowsPaintedProbe final : public QObject {
public:
    RowsPaintedProbe(QAbstractItemView* view, std::function<void()> painted)
        : QObject(view), m_view(view), m_painted(std::move(painted))
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched == m_view->viewport() && m_view->model()
            && m_view->model()->rowCount() > 0) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { m_painted(); });
        }
        return false;
    }

private:
    QAbstractItemView* m_view;
    std::function<void()> m_painted;
    bool m_seen = false;
};

struct Open {
    double replyToModelMs = 0;
    double replyToLoadFinishedMs = 0;
    double replyToPaintedMs = 0;
    double tabToReplyMs = 0;
    double tabToPaintedMs = 0;
    double longestBlockMs = 0; // of the UI thread, from the reply to the frame
    double longestBlockAfterMs = 0; // of the UI thread, from the frame until the day's copy is written
    double longestBlockBeforeMs = 0; // of the UI thread, from the tab's first frame to the reply
    int rows = 0;
};

// One open of the history tab on a fresh main screen.
Open openHistory(RootView& root, int expectedRows)
{
    bench::signInWithoutPrinting();
    auto* main = new MainScreen(BeneficiaryType::pos);
    root.navigator().pushAndRemoveAll(main);
    auto* selling = main->findChild<SellProductsScreen*>();
    // The catalogue the selling tab holds (whichever chip it shows).
    settle([&] { return main->versionChecked() && selling && PosCatalogue::instance().products().size() == size_t(kProducts) && !selling->state().isLoading(); },
           "the selling tab with its catalogue", [&] {
               return QStringLiteral("version checked %1, selling tab %2, products %3, loading %4")
                   .arg(main->versionChecked())
                   .arg(selling != nullptr)
                   .arg(qsizetype(PosCatalogue::instance().products().size()))
                   .arg(selling && selling->state().isLoading());
           });
    rest(300);
    int index = -1;
    for (int i = 0; i < int(main->tabs().size()); ++i)
        if (main->tabs()[size_t(i)].screen == TabScreen::saleHistory)
            index = i;
    if (index < 0) {
        std::fprintf(stderr, "no history tab\n");
        std::exit(1);
    }

    std::optional<Instant> reply, model, loadFinished, painted;
    bool rowsBeforeReply = false;
    bool selectedOnce = false;
    QPointer<RowsPaintedProbe> probe; // owned by the list view
    QMetaObject::Connection modelReset;
    QMetaObject::Connection loaded;
    const QMetaObject::Connection finished =
        QObject::connect(&HttpTransport::manager(), &QNetworkAccessManager::finished, [&](QNetworkReply* networkReply) {
            if (reply || !networkReply->url().path().endsWith(QLatin1String("/GetSalesReport")))
                return;
            reply = Steady::now();
            auto* history = qobject_cast<SaleHistoryScreen*>(main->currentTab());
            AllSales* list = history ? history->allSales() : nullptr;
            if (!list) {
                std::fprintf(stderr, "the report's reply came without an all-sales list\n");
                std::exit(1);
            }
            rowsBeforeReply = list->model()->rowCount() > 0 || !list->isLoading();
            modelReset = QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&] {
                if (!model)
                    model = Steady::now();
            });
            loaded = QObject::connect(list, &AllSales::loadFinished, [&] {
                if (!loadFinished)
                    loadFinished = Steady::now();
            });
            probe = new RowsPaintedProbe(list->listView(), [&] { painted = Steady::now(); });
        });
    // A timer of no interval fires at every turn of the event loop: the longest gap between two
    // firings from the reply to the frame is the longest block of the UI thread meanwhile.
    QTimer turns;
    double longestBlockMs = 0;
    double longestBlockAfterMs = 0;
    double longestBlockBeforeMs = 0;
    std::optional<Instant> tabShown;
    Instant lastTurn = Steady::now();
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const Instant now = Steady::now();
        // While the reply arrives, its sales are found and read: from the first turn after the
        // tab was made and shown (its own making is not the reply's) to the reply's last byte.
        if (tabShown && !reply)
            longestBlockBeforeMs = std::max(longestBlockBeforeMs, msBetween(std::max(lastTurn, *tabShown), now));
        if (!tabShown && selectedOnce)
            tabShown = now;
        if (reply && !painted)
            longestBlockMs = std::max(longestBlockMs, msBetween(std::max(lastTurn, *reply), now));
        else if (painted)
            longestBlockAfterMs = std::max(longestBlockAfterMs, msBetween(std::max(lastTurn, *painted), now));
        lastTurn = now;
    });
    turns.start(0);
    const Instant selected = Steady::now();
    main->selectTab(index);
    selectedOnce = true;
    settle([&] { return painted.has_value() && loadFinished.has_value(); }, "the history list painted");
    QObject::disconnect(finished);
    QObject::disconnect(modelReset);
    QObject::disconnect(loaded);
    if (rowsBeforeReply)
        std::fprintf(stderr, "warning: the list was no longer loading when its reply was seen: the figures are too low\n");
    Open open;
    auto* history = qobject_cast<SaleHistoryScreen*>(main->currentTab());
    open.rows = history && history->allSales() ? history->allSales()->model()->rowCount() : 0;
    if (open.rows != expectedRows)
        std::fprintf(stderr, "warning: %d rows shown, %d sold\n", open.rows, expectedRows);
    delete probe;
    if (qEnvironmentVariableIsSet("MERCHANT_BENCH_WINDOWS")) // for a profile: the reply-to-frame window, in monotonic seconds
        std::fprintf(stderr, "window %.6f %.6f\n", std::chrono::duration<double>(reply->time_since_epoch()).count(),
                     std::chrono::duration<double>(painted->time_since_epoch()).count());
    open.replyToModelMs = msBetween(*reply, *model);
    open.replyToLoadFinishedMs = msBetween(*reply, *loadFinished);
    open.replyToPaintedMs = msBetween(*reply, *painted);
    open.tabToReplyMs = msBetween(selected, *reply);
    open.tabToPaintedMs = msBetween(selected, *painted);
    open.longestBlockMs = std::max(longestBlockMs, msBetween(std::max(lastTurn, *reply), *painted));
    // The day's copy is written before the next open, so that it does not take that open's time;
    // the UI thread's longest block meanwhile is that of a user scrolling the rows just shown.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    settle([&] {
        return TodaySalesCacheStore::savesUnderWay() == 0
               && QCoro::waitFor(LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2))).toString() == today;
    }, "the day's copy written");
    rest(300); // what the save freed is given back meanwhile
    turns.stop();
    open.longestBlockAfterMs = longestBlockAfterMs;
    open.longestBlockBeforeMs = longestBlockBeforeMs;
    return open;
}

// The plain download of the same reply: the same request with the same network access manager,
// its body gathered whole.
struct PlainDownload {
    double ms = 0;
    QByteArray body;
};

PlainDownload plainDownload()
{
    QNetworkRequest request = bench::plainRequest(QString::fromLatin1(SaleSamples::kReportAddress));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Instant start = Steady::now();
    QNetworkReply* reply = HttpTransport::manager().post(request, QByteArrayLiteral("{}"));
    QByteArray body;
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        if (body.isEmpty())
            body.reserve(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        body += reply->readAll();
    });
    settle([&] { return reply->isFinished(); }, "the plain download");
    body += reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        std::fprintf(stderr, "the plain download failed: %s\n", qPrintable(reply->errorString()));
        std::exit(1);
    }
    PlainDownload plain{msBetween(start, Steady::now()), std::move(body)};
    reply->deleteLater();
    return plain;
}

// The bare list over the same reply: parse, references, model, first frame with rows.
double bareListMs(const QByteArray& body)
{
    QListView view;
    view.setUniformItemSizes(true);
    view.resize(kWindow);
    view.show();
    rest(200);
    QStringListModel model;
    std::optional<Instant> painted;
    RowsPaintedProbe probe(&view, [&] { painted = Steady::now(); });
    const Instant start = Steady::now();
    const rec::Json parsed = rec::parse(body);
    QStringList references;
    references.reserve(int(parsed["sales"].size()));
    for (const rec::Json& sale : parsed["sales"])
        references << rec::fromStd(sale["reference"].get<std::string>());
    model.setStringList(references);
    view.setModel(&model);
    settle([&] { return painted.has_value(); }, "the bare list painted");
    return msBetween(start, *painted);
}

struct Figures {
    const char* name;
    std::function<double(const Open&)> of;
};

void printSummary(const char* kind, const std::vector<Open>& opens)
{
    const Figures figures[] = {
        {"reply read -> rows in the model", [](const Open& o) { return o.replyToModelMs; }},
        {"reply read -> load finished", [](const Open& o) { return o.replyToLoadFinishedMs; }},
        {"reply read -> first frame with rows", [](const Open& o) { return o.replyToPaintedMs; }},
        {"tap -> reply read", [](const Open& o) { return o.tabToReplyMs; }},
        {"tap -> first frame with rows", [](const Open& o) { return o.tabToPaintedMs; }},
        {"longest UI block, tab shown -> reply read", [](const Open& o) { return o.longestBlockBeforeMs; }},
        {"longest UI block, reply -> frame", [](const Open& o) { return o.longestBlockMs; }},
        {"longest UI block, frame -> day's copy written", [](const Open& o) { return o.longestBlockAfterMs; }},
    };
    std::printf("%s, median (range) of %zu opens:\n", kind, opens.size());
    for (const Figures& figure : figures) {
        std::vector<double> values;
        for (const Open& open : opens)
            values.push_back(figure.of(open));
        std::printf("  %-46s %8.1f ms (%.1f-%.1f)\n", figure.name, bench::median(values),
                    *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true); // nothing is written into the user's own folders
    if (bench::isBackendStart(argc, argv))
        return bench::serveInAProcess(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder(QDir(bench::benchFolder()).filePath(QStringLiteral("history-bench-XXXXXX")));
    qputenv("LOCALAPPDATA", folder.path().toUtf8()); // the offline queue's file
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int salesCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;

    PreferenceStore::openAt(folder.filePath(QStringLiteral("preferences")));
    LocalCacheStore::openAt(folder.filePath(QStringLiteral("caches")));
    applyMemorySettings(); // as the application starts
    LocaleFormat::prepare(); // as it does once its first frame is shown
    QCoro::waitFor(OfflineDataManager().saveProducts(bench::groceryCatalogue(kProducts)));

    bench::useTestHosts();

    // The rest of what the main screen asks is answered 404: the selling tab keeps its cache.
    bench::BackendProcess server(salesCount);

    SimulatedNetwork network;
    std::unique_ptr<RootView> root = makeAppRoot(network);
    root->resize(kWindow);
    rest(300);

    std::printf("history tab, first open: %d sales of today in a reply of %.0f kB (%.0f bytes a sale); catalogue cache: %d products; "
                "%dx%d; load average %s\n",
                salesCount, double(server.bodyBytes()) / 1024, double(server.bodyBytes()) / salesCount, kProducts, kWindow.width(),
                kWindow.height(), bench::loadAverage().c_str());
    std::printf("%-28s %3s  %12s %12s %12s   %12s %12s   %12s\n", "open", "run", "reply->model", "reply->done",
                "reply->frame", "tap->reply", "tap->frame", "UI block");
    std::vector<Open> firstOfDay;
    std::vector<Open> later;
    std::vector<double> bare;
    std::vector<double> downloads;
    for (int run = 1; run <= runs; ++run) {
        for (const bool withDayCopy : {false, true}) {
            if (!withDayCopy) {
                QCoro::waitFor(LocalCacheStore::instance().remove(QString::fromLatin1(StorageKeys::todaySalesCacheV2)));
                QCoro::waitFor(LocalCacheStore::instance().remove(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2)));
            }
            const Open open = openHistory(*root, salesCount);
            (withDayCopy ? later : firstOfDay).push_back(open);
            std::printf("%-28s %3d  %9.1f ms %9.1f ms %9.1f ms   %9.1f ms %9.1f ms   %9.1f ms\n",
                        withDayCopy ? "later (the day's copy kept)" : "first of the day", run, open.replyToModelMs,
                        open.replyToLoadFinishedMs, open.replyToPaintedMs, open.tabToReplyMs, open.tabToPaintedMs,
                        open.longestBlockMs);
            std::fflush(stdout);
        }
        const PlainDownload plain = plainDownload();
        if (plain.body.size() != server.bodyBytes())
            std::fprintf(stderr, "warning: the plain download gave %lld bytes of %lld\n", (long long)plain.body.size(),
                         (long long)server.bodyBytes());
        downloads.push_back(plain.ms);
        bare.push_back(bareListMs(plain.body));
        std::printf("%-28s %3d  %38s   %9.1f ms %9.1f ms (download + bare list)\n", "baseline", run, "", plain.ms, plain.ms + bare.back());
        std::fflush(stdout);
    }
    std::printf("\n");
    printSummary("first open of the day", firstOfDay);
    printSummary("later open, the day's copy present", later);
    const double downloadMs = bench::median(downloads);
    const double bareMs = bench::median(bare);
    std::printf("plain download of the same reply: %.1f ms (%.1f-%.1f); bare QListView over its references, body -> first frame: "
                "%.1f ms (%.1f-%.1f)\n",
                downloadMs, *std::min_element(downloads.begin(), downloads.end()), *std::max_element(downloads.begin(), downloads.end()),
                bareMs, *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
    std::printf("\nfigure, baseline, goal (load average %s):\n", bench::loadAverage().c_str());
    bool allMet = true;
    const auto goal = [&](const char* kind, const char* what, double figure, const char* baselineName, double baseline, double times) {
        const bool met = figure <= times * baseline;
        allMet = allMet && met;
        std::printf("  %-12s %-28s %7.0f ms, baseline %s %7.0f ms: %.2f x, goal at most %.1f x: %s\n", kind, what, figure, baselineName,
                    baseline, figure / baseline, times, met ? "met" : "not met");
    };
    const auto within = [&](const char* kind, const char* what, double figure, double goalMs) {
        const bool met = figure <= goalMs;
        allMet = allMet && met;
        std::printf("  %-12s %-28s %7.1f ms, goal at most %.0f ms: %s\n", kind, what, figure, goalMs, met ? "met" : "not met");
    };
    for (const auto& [kind, opens] : {std::pair{"first open", &firstOfDay}, std::pair{"later open", &later}}) {
        std::vector<double> taps, lastBytes, rows, blocks;
        for (const Open& open : *opens) {
            taps.push_back(open.tabToPaintedMs);
            lastBytes.push_back(open.tabToReplyMs);
            rows.push_back(open.replyToPaintedMs);
            // The sales are found and read as the reply arrives: the UI thread's share of that
            // counts too.
            blocks.push_back(std::max(open.longestBlockMs, open.longestBlockBeforeMs));
        }
        goal(kind, "tap -> first frame with rows", bench::median(taps), "download + bare list", downloadMs + bareMs, kGoalOfPlain);
        goal(kind, "tap -> reply's last byte", bench::median(lastBytes), "plain download", downloadMs, kGoalOfDownload);
        within(kind, "last byte -> rows", bench::median(rows), kGoalAfterLastByteMs);
        within(kind, "longest UI block", *std::max_element(blocks.begin(), blocks.end()), kGoalBlockMs);
    }
    std::printf("all goals: %s\n", allMet ? "met" : "not met");
    root.reset();
    return 0;
}
