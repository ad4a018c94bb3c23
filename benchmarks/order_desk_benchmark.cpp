// The order desk as a shopping merchant opens it: signed in, the module chooser on screen, a tap on
// the "Boutique" tile makes the order desk's main screen (the desk, its products tab and the rest).
// The backend is the tests' HTTPS backend on loopback, in a process of its own, answering a
// catalogue of [products] products (20 000 unless told), each about the backend's whole record,
// and empty lists of supplements and orders. 1920 × 1040, offscreen (or the display given).
//
// Each run takes the time from the tap to the desk's first frame, and to the products tab holding
// the catalogue; it counts the catalogue reads the desk sent, and reads the resident set with the
// chooser shown before, at its peak while the desk opens, with the desk open, and with the chooser
// shown again once the desk is left. Beside them, in the same run: a plain download of the same
// catalogue with the same network access manager, and a plain parse of it into records.
// Goals: one catalogue read; the catalogue listed within 1.2 times the plain download and parse;
// the resident set once the desk is left within 1.2 times what it was before it opened.
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/order_desk_benchmark [runs] [products]
#include "app/data/local_cache_store.h"
#include "app/data/preference_store.h"
#include "app/data/requests/http_transport.h"
#include "app/main/memory_settings.h"
#include "app/main/root_view.h"
#include "app/main/root_holders.h"
#include "app/main/root_registry.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/orders/orders_screen.h"
#include "app/presentation/screens/orders/products_tab.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/session_memory.h"
#include "app/utils/locale_format.h"
#include "benchmarks/support/durable_queue_insert.h"
#include "benchmarks/support/loopback_sales_backend.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/offline_session.h"
#include "benchmarks/support/resident_memory.h"
#include "platform/freed_memory.h"
#include "support/app_root.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
using Instant = Steady::time_point;

constexpr double kGoalOfPlain = 1.2;   // the catalogue listed, times the plain download and parse
constexpr double kGoalMemory = 1.2;    // once the desk is left, times before it opened
constexpr int kGoalReads = 1;

double msBetween(Instant from, Instant to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void settle(const std::function<bool()>& done, const char* what, int atMostMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < atMostMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) {
        std::fprintf(stderr, "%s: not within %d s\n", what, atMostMs / 1000);
        std::exit(1);
    }
}

// Lets what was let go be deleted and the memory freed be given back.
void letItRest()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Calls `painted` at the turn of the event loop after `widget` was painted (the window is drawn
// and flushed within that turn), once.
class FramePainted final : public QObject {
public:
    FramePainted(QWidget* widget, std::function<void()> painted) : QObject(widget), m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { m_painted(); });
        }
        return false;
    }

private:
    std::function<void()> m_painted;
    bool m_seen = false;
};

QString catalogueAddress()
{
    return QStringLiteral("https://tg.") + QString::fromLatin1(TestHosts::backendDomain) + QStringLiteral("/api/Products/GetAllProducts");
}

// The plain way to the same catalogue: its download, then its parse into records.
struct Plain {
    double downloadMs = 0;
    double parseMs = 0;
};

Plain plainCatalogue()
{
    Plain plain;
    {
        const Instant start = Steady::now();
        QNetworkReply* reply = HttpTransport::manager().get(bench::plainRequest(catalogueAddress()));
        settle([&] { return reply->isFinished(); }, "the plain download");
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            std::fprintf(stderr, "the plain download failed: %s\n", qPrintable(reply->errorString()));
            std::exit(1);
        }
        delete reply;
        const Instant downloaded = Steady::now();
        std::vector<ProductModel> records;
        const rec::Json parsed = rec::parse(body);
        records.reserve(parsed.size());
        for (const rec::Json& product : parsed)
            records.push_back(ProductModel::fromMap(product));
        const Instant parsedAt = Steady::now();
        plain.downloadMs = msBetween(start, downloaded);
        plain.parseMs = msBetween(downloaded, parsedAt);
        if (records.empty())
            std::fprintf(stderr, "warning: the plain download gave no product\n");
    }
    // What the baseline itself left goes back before the desk is measured.
    platform::returnFreedMemory();
    return plain;
}

struct Open {
    double firstFrameMs = 0; // the tap to the desk's first frame
    double listedMs = 0;     // the tap to the products tab holding the catalogue
    int catalogueReads = 0;
    int requests = 0;
    long beforeKb = 0, peakKb = 0, openKb = 0, leftKb = 0;
};

Open openTheDesk(RootView& root, int products)
{
    bench::signInWithoutPrinting();
    root.navigator().pushAndRemoveAll(new MenuChoice);
    letItRest();
    Open open;
    open.beforeKb = bench::residentKb();
    const bool peakKnown = bench::resetPeakResident();
    auto* tile = root.navigator().findChild<QAbstractButton*>(QStringLiteral("menuTile_shopping"));
    if (!tile) {
        std::fprintf(stderr, "no \"Boutique\" tile\n");
        std::exit(1);
    }
    const QMetaObject::Connection counted =
        QObject::connect(&HttpTransport::manager(), &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
            ++open.requests;
            if (reply->url().path().endsWith(QLatin1String("/Products/GetAllProducts")))
                ++open.catalogueReads;
        });
    std::optional<Instant> painted;
    QPointer<FramePainted> probe;
    // The desk is made within the tap: its frame probe goes on as soon as it exists.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (probe || painted)
            return;
        if (auto* desk = root.navigator().findChild<OrdersScreen*>())
            probe = new FramePainted(desk, [&] { painted = Steady::now(); });
    });
    const Instant tapped = Steady::now();
    tile->click();
    if (auto* desk = root.navigator().findChild<OrdersScreen*>())
        probe = new FramePainted(desk, [&] { painted = Steady::now(); });
    watch.start(0);
    settle([&] { return painted.has_value(); }, "the desk's first frame");
    watch.stop();
    settle([&] {
        auto* tab = root.navigator().findChild<ProductsTab*>();
        return tab && tab->records().size() == size_t(products);
    }, "the catalogue in the products tab");
    const Instant listed = Steady::now();
    open.firstFrameMs = msBetween(tapped, *painted);
    open.listedMs = msBetween(tapped, listed);
    letItRest();
    open.openKb = bench::residentKb();
    open.peakKb = peakKnown ? bench::peakResidentKb() : -1;
    QObject::disconnect(counted);
    // Left for the chooser again, as the account tab's module change does.
    root.navigator().pushAndRemoveAll(new MenuChoice);
    letItRest();
    open.leftKb = bench::residentKb();
    return open;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true); // nothing is written into the user's own folders
    if (bench::isBackendStart(argc, argv))
        return bench::serveInAProcess(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int products = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;

    QTemporaryDir folder(QDir(bench::benchFolder()).filePath(QStringLiteral("order-desk-bench-XXXXXX")));
    qputenv("LOCALAPPDATA", folder.path().toUtf8()); // the offline queue's file
    PreferenceStore::openAt(folder.filePath(QStringLiteral("preferences")));
    LocalCacheStore::openAt(folder.filePath(QStringLiteral("caches")));
    applyMemorySettings(); // as the application starts
    LocaleFormat::prepare(); // as it does once its first frame is shown
    bench::useTestHosts();
    bench::BackendProcess server(bench::kServeCatalogueArgument, products);

    SimulatedNetwork network;
    auto* registry = new RootRegistry;
    registerRootHolders(*registry, [&] { return std::make_unique<ConnectivityCubit>(network, network, QStringList{}); });
    RootView root(registry, AppServices{});
    root.resize(1920, 1040);
    root.showMaximized();
    letItRest();

    std::printf("order desk: a catalogue of %d products in a reply of %.0f kB (%.0f bytes a product); 1920x1040; load average %s\n",
                products, double(server.bodyBytes()) / 1024, double(server.bodyBytes()) / products, bench::loadAverage().c_str());
    std::printf("%3s  %12s %12s %6s %8s   %12s %12s %12s %12s   %12s %12s\n", "run", "tap->frame", "tap->listed", "reads",
                "requests", "before kB", "peak kB", "open kB", "left kB", "plain dl", "plain parse");
    std::vector<Open> opens;
    std::vector<double> plains;
    for (int run = 1; run <= runs; ++run) {
        const Plain plain = plainCatalogue();
        plains.push_back(plain.downloadMs + plain.parseMs);
        const Open open = openTheDesk(root, products);
        opens.push_back(open);
        std::printf("%3d  %9.1f ms %9.1f ms %6d %8d   %12ld %12ld %12ld %12ld   %9.1f ms %9.1f ms\n", run, open.firstFrameMs,
                    open.listedMs, open.catalogueReads, open.requests, open.beforeKb, open.peakKb, open.openKb, open.leftKb,
                    plain.downloadMs, plain.parseMs);
        std::fflush(stdout);
    }
    const auto medianOf = [&](const std::function<double(const Open&)>& of) {
        std::vector<double> values;
        for (const Open& open : opens)
            values.push_back(of(open));
        return bench::median(values);
    };
    const double frame = medianOf([](const Open& o) { return o.firstFrameMs; });
    const double listed = medianOf([](const Open& o) { return o.listedMs; });
    const double plain = bench::median(plains);
    int mostReads = 0;
    double mostLeft = 0;
    for (const Open& open : opens) {
        mostReads = std::max(mostReads, open.catalogueReads);
        mostLeft = std::max(mostLeft, double(open.leftKb) / double(std::max(1L, open.beforeKb)));
    }
    std::printf("\nmedians of %d runs: the tap to the desk's first frame %.1f ms; to the catalogue listed %.1f ms\n", runs, frame, listed);
    std::printf("\nfigure, baseline, goal (load average %s):\n", bench::loadAverage().c_str());
    std::printf("  catalogue reads as the desk opens: at most %d, baseline one read, goal at most %d: %s\n", mostReads, kGoalReads,
                mostReads <= kGoalReads ? "met" : "not met");
    std::printf("  tap -> catalogue listed: %.0f ms, baseline plain download + parse %.0f ms: %.2f x, goal at most %.1f x: %s\n", listed,
                plain, listed / plain, kGoalOfPlain, listed <= kGoalOfPlain * plain ? "met" : "not met");
    std::printf("  memory once the desk is left: at most %.2f x before it opened, baseline the chooser before the desk, goal at most "
                "%.1f x: %s\n",
                mostLeft, kGoalMemory, mostLeft <= kGoalMemory ? "met" : "not met");
    return 0;
}
