// Memory of the selling screen over a large catalogue with pictures: 10 000 products, each with
// its own picture address served by a loopback HTTP server (a child process of this program, so
// that its memory does not count; it serves 64 ready-made pictures in turn). The screen is
// maximised; the resident set is read once the first page's pictures are shown, and again after
// the search results (every product) were scrolled through from top to bottom, each screenful
// waited for until its pictures are shown (at most 10 s each); each reading is taken once the
// screen has rested 2 s, as it does while a person looks at it. The scroll stops after 4 minutes on
// a machine too loaded to end it, and says how far it got. Beside it, in the same run, the
// resident set of the empty maximised window at its first frame. The goal is at most 3 times the
// empty window both times (the picture cache's bound counts).
//
//   bash benchmarks/selling_memory_benchmark.sh     (under a private Xvfb; a few minutes)
#include "app/main/memory_settings.h"
#include "app/utils/locale_format.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "app/utils/work_pool.h"
#include "benchmarks/support/resident_memory.h"
#include "benchmarks/support/selling_register.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 10000;
constexpr int kDistinctPictures = 64;
// The scroll ends within this time on a loaded machine; the report says how far it got if not.
constexpr qint64 kScrollTimeLimitMs = 4 * 60 * 1000;
// A screenful whose pictures are not all shown after this long is left as it is.
constexpr qint64 kScreenfulTimeLimitMs = 10000;

// ---- the picture server (child process) ------------------------------------------------------

// A 400 x 300 picture of its own colour and number.
QByteArray pictureOf(int number)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(number * 37 % 360, 160, 220));
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 60));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Answers "GET /p/<number>.png" on kept-alive connections; prints its port on the first line.
// The pictures are made once, before the port is printed, and product n gets picture n modulo
// their number: each product still has its own address, so the screen fetches and decodes every
// one of them, and the server answers at once.
int servePictures(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the numbers are drawn with a font
    QGuiApplication app(argc, argv);
    std::vector<QByteArray> pictures;
    for (int i = 0; i < kDistinctPictures; ++i)
        pictures.push_back(pictureOf(i));
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("%d\n", int(server.serverPort()));
    std::fflush(stdout);
    const QRegularExpression path(QStringLiteral("^GET /p/(\\d+)\\.png "));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pending, &path, &pictures] {
                pending->append(socket->readAll());
                for (qsizetype end = pending->indexOf("\r\n\r\n"); end >= 0; end = pending->indexOf("\r\n\r\n")) {
                    const QString head = QString::fromLatin1(pending->left(end));
                    pending->remove(0, end + 4);
                    const QRegularExpressionMatch match = path.match(head);
                    const QByteArray body =
                        match.hasMatch() ? pictures[size_t(match.captured(1).toInt() % kDistinctPictures)] : QByteArray();
                    socket->write((match.hasMatch() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                                  + QByteArray("Content-Type: image/png\r\nConnection: keep-alive\r\nContent-Length: ")
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                }
            });
        }
    });
    return app.exec();
}

// ---- the measured side -----------------------------------------------------------------------

std::vector<ProductModel> catalogue(int port)
{
    std::vector<ProductModel> products(kProducts);
    for (int i = 0; i < kProducts; ++i) {
        ProductModel& p = products[size_t(i)];
        p.productId = QStringLiteral("P-%1").arg(i);
        p.reference = QStringLiteral("611%1").arg(1000000 + i);
        p.name = QStringLiteral("Produit n°%1").arg(i);
        p.sellingPrice = rec::Number(qint64(250 + i % 400));
        p.imageUrl = QStringLiteral("http://127.0.0.1:%1/p/%2.png").arg(port).arg(i);
    }
    return products;
}

// Lets the screen paint and waits until every picture it asked for is shown (at most
// kScreenfulTimeLimitMs). The event loop is left waiting for the pictures' replies and decoding,
// not spun.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (NetworkImageLoader::instance().pendingCount() == 0 || waited.elapsed() >= kScreenfulTimeLimitMs)
            loop.quit();
    });
    QCoreApplication::processEvents(); // the screen paints and asks for its pictures
    tick.start(5);
    loop.exec();
    QCoreApplication::processEvents(); // the last pictures are painted
}

// The screen rests, as it does while a person looks at it: the event loop runs for 2 s, longer
// than the loader waits before it gives the freed memory back, and the pool's work ends.
void rest()
{
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    workPool().waitForDone();
}

int measure(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true); // the carts are not written into the user's own store
    QApplication app(argc, argv);
    const long emptyKb = bench::emptyWindowKb();
    applyMemorySettings(); // as the application starts
    LocaleFormat::prepare(); // as it does once its first frame is shown

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve-pictures")});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the picture server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();

    PosCatalogue::instance().putNow(makeProductList(catalogue(port)));
    SellingRegister sells; // selling is open
    PosCartManager cart;
    SellProductsScreen screen(Clock::system(), &cart);
    screen.resize(1920, 1040);
    screen.showMaximized();
    settle();
    rest();
    const long firstPageKb = bench::residentKb();

    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    field->setText(QStringLiteral("produit"));
    settle();
    QListView* view = screen.catalogue()->grid()->isVisible() ? static_cast<QListView*>(screen.catalogue()->grid())
                                                              : static_cast<QListView*>(screen.catalogue()->strip());
    const int shownRows = view->model()->rowCount();
    QScrollBar* bar = view->flow() == QListView::LeftToRight && !view->isWrapping() ? view->horizontalScrollBar() : view->verticalScrollBar();
    QElapsedTimer scrolling;
    scrolling.start();
    int screenfuls = 0;
    bool reachedTheEnd = false;
    for (int value = 0; scrolling.elapsed() < kScrollTimeLimitMs; value += std::max(1, bar->pageStep())) {
        bar->setValue(std::min(value, bar->maximum()));
        settle();
        ++screenfuls;
        if (value >= bar->maximum()) {
            reachedTheEnd = true;
            break;
        }
    }
    const qint64 scrolledMs = scrolling.elapsed();
    const double scrolledShare = bar->maximum() > 0 ? double(bar->value()) / double(bar->maximum()) : 1.0;
    rest();
    const long scrolledKb = bench::residentKb();
    const std::string scrolledBreakdown = bench::residentBreakdown();

    server.kill();
    server.waitForFinished();
    std::printf("products %d, search hits %d, picture cache %d pictures / %lld kB\n", kProducts, shownRows,
                ImageCache::instance().count(), ImageCache::instance().bytes() / 1024);
    std::printf("scrolled %d screenfuls in %.1f s: %s\n", screenfuls, double(scrolledMs) / 1000.0,
                reachedTheEnd ? "every product" : qPrintable(QStringLiteral("stopped at %1 % of the list (time limit)").arg(100.0 * scrolledShare, 0, 'f', 0)));
    std::printf("empty maximised window          %8ld kB\n", emptyKb);
    std::printf("selling screen, first page      %8ld kB  (%.2f x, goal <= 3)\n", firstPageKb, double(firstPageKb) / double(emptyKb));
    std::printf("selling screen, all scrolled    %8ld kB  (%.2f x, goal <= 3)\n", scrolledKb, double(scrolledKb) / double(emptyKb));
    std::printf("  where it goes: %s\n", scrolledBreakdown.c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--serve-pictures")
        return servePictures(argc, argv);
    return measure(argc, argv);
}
