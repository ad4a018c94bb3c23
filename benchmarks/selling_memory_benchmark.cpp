// Memory of the selling screen over a large catalogue with pictures: 10 000 products, each with
// its own picture served by a loopback HTTP server (a child process of this program, so that
// its memory does not count). The screen is maximised; the resident set is read once the first
// page's pictures are shown, and again after the search results (every product) were scrolled
// through from top to bottom, each screenful waited for until its pictures are shown. Beside
// it, in the same run, the resident set of the empty maximised window at its first frame. The
// goal is at most 3 times the empty window both times (the picture cache's bound counts).
//
//   bash benchmarks/selling_memory_benchmark.sh     (under a private Xvfb)
#include "app/main/memory_settings.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "benchmarks/support/resident_memory.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 10000;

// ---- the picture server (child process) ------------------------------------------------------

// A 400 x 300 picture of its own colour and number for each product.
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
int servePictures(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pending, &path] {
                pending->append(socket->readAll());
                for (qsizetype end = pending->indexOf("\r\n\r\n"); end >= 0; end = pending->indexOf("\r\n\r\n")) {
                    const QString head = QString::fromLatin1(pending->left(end));
                    pending->remove(0, end + 4);
                    const QRegularExpressionMatch match = path.match(head);
                    const QByteArray body = match.hasMatch() ? pictureOf(match.captured(1).toInt()) : QByteArray();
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

// Lets the screen paint and waits until every picture it asked for is shown.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(2);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (NetworkImageLoader::instance().pendingCount() > 0 && waited.elapsed() < 30000);
}

int measure(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true); // the carts are not written into the user's own store
    QApplication app(argc, argv);
    const long emptyKb = bench::emptyWindowKb();
    applyMemorySettings(); // as the application starts

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve-pictures")});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the picture server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();

    posProducts = catalogue(port);
    PosCartManager cart;
    SellProductsScreen screen(Clock::system(), &cart);
    screen.resize(1920, 1040);
    screen.showMaximized();
    screen.state().setState([&] { screen.state()._cashSession = CashRegisterSessionModel{}; }); // selling is open
    settle();
    const long firstPageKb = bench::residentKb();

    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    field->setText(QStringLiteral("produit"));
    settle();
    QListView* view = screen.catalogue()->grid()->isVisible() ? static_cast<QListView*>(screen.catalogue()->grid())
                                                              : static_cast<QListView*>(screen.catalogue()->strip());
    const int shownRows = view->model()->rowCount();
    QScrollBar* bar = view->flow() == QListView::LeftToRight && !view->isWrapping() ? view->horizontalScrollBar() : view->verticalScrollBar();
    for (int value = 0;; value += std::max(1, bar->pageStep())) {
        bar->setValue(std::min(value, bar->maximum()));
        settle();
        if (value >= bar->maximum())
            break;
    }
    const long scrolledKb = bench::residentKb();

    server.kill();
    server.waitForFinished();
    std::printf("products %d, search hits %d, picture cache %d pictures / %lld kB\n", kProducts, shownRows,
                ImageCache::instance().count(), ImageCache::instance().bytes() / 1024);
    std::printf("empty maximised window          %8ld kB\n", emptyKb);
    std::printf("selling screen, first page      %8ld kB  (%.2f x, goal <= 3)\n", firstPageKb, double(firstPageKb) / double(emptyKb));
    std::printf("selling screen, all scrolled    %8ld kB  (%.2f x, goal <= 3)\n", scrolledKb, double(scrolledKb) / double(emptyKb));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--serve-pictures")
        return servePictures(argc, argv);
    return measure(argc, argv);
}
