/*
 * Prepares a selling screen with one product, a signed-in seller and CUPS queues for tickets and
 * office pages, then lets a test make a sale and answer the requests that follow. startQueues()
 * has to run before SetUp(), which reads the queues, and stopQueues() after the last TearDown(). A
 * test calls open(), which sets the screen, then sell(), which starts a sale without waiting for
 * its end. From there tick() moves the clock one poll at a time, and saleReply() builds what a
 * poll may be answered with.
 */
#include "support/register_owner.h"
#include "support/printing_sell_screen.h"

#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/sell_screen_startup.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include "support/cart_lines.h"
#include "support/fixtures.h"
#include "support/sale_answers.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using rec::Json;

Json PrintingSellScreenFixture::sellableProduct(const char* id)
{
    // Fields not set below keep the values of the fixture file. The ones without a value are set
    // to null, so their keys stay present.
    Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = id;
    map["name"] = std::string("Article ") + id;
    map["minimumPrice"] = 0;
    map["HasVariants"] = false;
    map["ContainerProductId"] = nullptr;
    map["imageUrl"] = nullptr;
    map["file"] = nullptr;
    return map;
}

void PrintingSellScreenFixture::startQueues(const QString& ticketQueue, const QString& officeQueue)
{
    s_queues = new TicketAndOfficeQueues;
    s_queues->start(ticketQueue, officeQueue);
}

void PrintingSellScreenFixture::stopQueues()
{
    delete s_queues;
    // With the pointer cleared, a second call deletes null, which does nothing.
    s_queues = nullptr;
}

void PrintingSellScreenFixture::SetUp()
{
    SellScreenFixture::SetUp();
    // Saved before the checks below can leave SetUp(), because TearDown() runs after a skip or a
    // failure too and writes this value back.
    m_savedLimit = saleReplyTimeLimit;
    if (s_queues->isCupsMissing())
        GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
    // A missing cupsd skips the test, while queues that are not ready for another reason fail it.
    ASSERT_TRUE(s_queues->isReady()) << s_queues->error().toStdString();
    editSignedIn([&](ResultModel& record) { record.tpeRole = QStringLiteral("Vendeur"); });
    editSignedIn([&](ResultModel& record) { record.firstName = QStringLiteral("Ama"); });
    // The list is shared and const, so a new one replaces it; it cannot be edited in place.
    editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(QStringList{QStringLiteral("MOB.Sale.Print")}); });
    Json products = Json::array();
    products.push_back(sellableProduct("P-1"));
    // open() waits for a catalogue of exactly one product, so a test that serves another number
    // cannot use it unchanged.
    serveCatalogue(products);
    backend->on("GET", kApi + "Beneficiarys/GetAllowedDoublePrintValue").reply(200, "false");
}

void PrintingSellScreenFixture::TearDown()
{
    // The limit is a global that a test may change, so it is put back for the next one.
    saleReplyTimeLimit = m_savedLimit;
    // A job a test left unread is not the next test's.
    if (s_queues->isReady())
        for (QTcpServer* device : {&s_queues->ticketDevice(), &s_queues->officeDevice()})
            while (device->hasPendingConnections())
                delete device->nextPendingConnection();
    SellScreenFixture::TearDown();
}

SellProductsScreen* PrintingSellScreenFixture::open()
{
    screen = openSellScreen([](SellProductsScreen& shown) {
        return PosCatalogue::instance().products().size() == 1 && PosTaxes::instance().appliedTaxes() && !shown.state().isLoading() && !registerLoading(shown);
    });
    // Lets the work queued by the last load run before the test looks at the screen.
    settle();
    return screen;
}

void PrintingSellScreenFixture::settle()
{
    // Handling an event may post another, so several rounds are made. They do not wait for time to
    // pass; a reply that takes longer needs waitUntil().
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void PrintingSellScreenFixture::tick()
{
    // One step is exactly one poll period, so a wait of that length begun at the current time
    // falls due once.
    clock.advance(SellScreenStartup::pollPeriod);
    settle();
}

int PrintingSellScreenFixture::requestsTo(const QString& address) const
{
    // Only the address is compared, so requests of different methods to the same address add up.
    return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                             [&](const RecordedRequest& r) { return r.address == address; }));
}

bool PrintingSellScreenFixture::snackShows(const QString& text)
{
    // The messages are looked up again at each try, since one may appear or go during the wait.
    // The text must match in full.
    return waitUntil([&] {
        for (SnackBarMessage* message : root->navigator().findChildren<SnackBarMessage*>())
            if (message->text() == text)
                return true;
        return false;
    });
}

QString PrintingSellScreenFixture::saleAddress(const QString& saleId)
{
    return kApi + QStringLiteral("TransactionsDays/GetSaleTransaction/") + saleId;
}

QByteArray PrintingSellScreenFixture::saleReply(const QString& saleId, std::optional<const char*> status, bool fullyPaid,
                                                double remaining)
{
    Json sale = Json::object();
    sale["saleId"] = rec::toStd(saleId);
    sale["reference"] = "V-0001";
    sale["date"] = kAnswerDate;
    sale["totalAmount"] = 5000.0;
    sale["remainingAmount"] = remaining;
    sale["isFullyPaid"] = fullyPaid;
    Json payments = Json::array();
    // Without a status the sale has an empty list of payments, not a missing one. The paid flag
    // and the remaining amount are set independently, so a reply can show a payment and a balance
    // that do not move together.
    if (status)
        payments.push_back(Json{{"transactionstatus", *status}, {"amount", 5000}});
    sale["beneficiaryTransactions"] = payments;
    Json lines = Json::array();
    lines.push_back(Json{{"productId", "P-1"}, {"productName", "Article P-1"}, {"quantity", 1}, {"sellingprice", 5000}});
    sale["salesProducts"] = lines;
    return rec::dumpUtf8(sale);
}

QByteArray PrintingSellScreenFixture::createAnswer(const QString& salesId)
{
    // Uses the same date as saleReply(), so the created sale and the polled one agree.
    return recordedSaleAnswer(salesId, QStringLiteral("SRV-REF"), QString::fromLatin1(kAnswerDate));
}

void PrintingSellScreenFixture::sell(const QString& typeCode, const QString& salesId)
{
    // Routed before the sale starts, so that the reply is in place when the request goes out.
    backend->on("POST", kCreate).reply(200, createAnswer(salesId));
    RootRegistry::of(main)->get<PosCartManager>().activeCart().addProduct(cartLine("P-1", 1, 5000));
    // Code "01" makes a normal sale paid by "MobileMoney"; any other code makes a multi-payment
    // sale paid by "Cash".
    const bool push = typeCode == QLatin1String("01");
    state().saleInProgress().setSaleType(push ? PosSaleType::normal : PosSaleType::multiPayment);
    // The cart holds one article at 5000, so this amount covers it exactly, and it equals the
    // total in saleReply().
    state().saleInProgress().setAmountGiven(5000);
    state()._showSale(RootRegistry::of(main)->get<PosCartManager>().activeCart());
    // The sale is not awaited, since it may depend on polls that come only when the test moves the
    // clock. When sell() returns, only the steps that settle() could run are done.
    unawaited(state()._makeSale(typeCode, push ? QStringLiteral("MobileMoney") : QStringLiteral("Cash")));
    settle();
}
