// The ticket desk through the real screen against the test backend: the cart and its total, what
// a sale sends, each answer's panel, the automatic print on a serial pseudo-terminal and the
// shared cards read back with zxing-cpp.
#include "app/presentation/screens/ticketing/sell_tickets_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/main/root_view.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/sold_ticket_block.h"
#include "app/presentation/components/ticket_cart_tile.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/screens/payment/cinetpay_web_view.h"
#include "app/presentation/screens/payment/direct_card_payment.h"
#include "app/presentation/screens/ticketing/ticket_payment_pages.h"
#include "app/presentation/screens/ticketing/ticket_share.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/main/root_registry.h"
#include "app/utils/globals.h"
#include "platform/share_sheet.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/countries.h"
#include "support/named_child.h"
#include "support/printing_fakes.h"
#include "support/qr_decode.h"
#include "support/replies_received.h"
#include "support/state_recorder.h"
#include "support/screenshots.h"
#include "support/share_fakes.h"
#include "support/socat_pty_pair.h"
#include "support/layout_faults.h"
#include "support/look_alike_answers.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString kSales = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/");

const char* kEvents = R"([{"id":"EV-1","name":"Nuit du Jazz","lieu":"Palais des Congrès","imagesUrls":[],"eventHour":"20:00",
  "dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-21T02:00:00","image":""},
 {"id":"EV-2","name":"Festival de Lomé","lieu":"Bè","imagesUrls":[],"eventHour":"18:00","dateStart":"2026-12-24T18:00:00",
  "dateEnd":"2026-12-24T23:00:00","image":""}])";
const char* kTypes = R"([{"id":"TA","name":"Standard","remainingQuantity":2,"sellingprice":5000,"promoprice":0,"preventprice":0},
 {"id":"TB","name":"VIP","remainingQuantity":10,"sellingprice":9000,"promoprice":8000,"preventprice":3000}])";

QString soldJson(const QString& status, const QStringList& references, bool success = true)
{
    QStringList tickets;
    for (const QString& reference : references)
        tickets << QStringLiteral(R"({"name":"Standard","eventName":"Nuit du Jazz","eventDateStart":"2026-12-20T20:00:00",)"
                                  R"("eventDateEnd":"2026-12-21T02:00:00","date":"2026-12-14T10:05:09","reference":"%1",)"
                                  R"("saleStatus":"%2","locationLat":6.13,"locationLong":1.22})")
                       .arg(reference, status);
    return QStringLiteral(R"({"success":%1,"message":"Vente enregistrée","data":[%2]})")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), tickets.join(QLatin1Char(',')));
}

class SellTicketsScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        editSignedIn([&](ResultModel& record) { record.canSellByCash = true; });
        editSignedIn([&](ResultModel& record) { record.canSellByMobile = false; });
        editSignedIn([&](ResultModel& record) { record.canCashIn = true; });
        editSignedIn([&](ResultModel& record) { record.login = QStringLiteral("caisse1"); });
        backend->on("GET", kSales + "BeneficiaryBalances").reply(200, "1000");
        backend->on("GET", kSales + "GetBeneficiaryEvents").reply(200, kEvents);
        backend->on("GET", kSales + "GetEventTickets/EV-1").reply(200, kTypes);
        backend->on("GET", kSales + "GetAllSalesByDescDate").reply(200, "[]");
        backend->on("GET", QStringLiteral("https://hub.merchant-services.test/api/CreditLoaders/GetActiveProviderV2")).reply(200, "[]");
        platform::ShareSheet::setCurrent(&sheet);
        m_pages = TicketPaymentPages::current();
        ASSERT_TRUE(line.isReady());
        QCoro::waitFor(LocalStorage(StorageKeys::winBtComPort).setData(line.sendEnd()));
        openScreen();
    }
    // A new root on the selling screen, its events listed.
    void openScreen()
    {
        root.reset();
        root = makeAppRoot(network);
        screen = new SellTicketsScreen(appOwners());
        root->navigator().pushAndRemoveAll(screen);
        root->resize(1200, 700);
        root->show();
        ASSERT_TRUE(waitUntil([&] { return child<QListView>(screen, "eventList")->model()->rowCount() == 2; }));
    }
    void TearDown() override
    {
        root.reset();
        platform::ShareSheet::setCurrent(nullptr);
        platform::setSharedBluetoothPrinterConnector({});
        TicketPaymentPages::current() = m_pages;
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    void openEvent()
    {
        auto* list = child<QListView>(screen, "eventList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return child<QListView>(screen, "ticketTypeList")->model()->rowCount() == 2; }));
    }
    void plus(int row, int times = 1)
    {
        auto* list = child<QListView>(screen, "ticketTypeList");
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              TicketCartTile::plusRect(list->visualRect(list->model()->index(row, 0))).center());
    }
    QAbstractButton* sellButton() const { return child<QAbstractButton>(screen, "sellTicketsButton"); }
    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    // The body of the last sale sent (the events are reloaded after it).
    nlohmann::ordered_json lastSale() const
    {
        const auto& requests = backend->requests();
        const auto sale = std::find_if(requests.rbegin(), requests.rend(), [](const RecordedRequest& r) {
            return r.address.endsWith(QStringLiteral("PostSalesTicket"));
        });
        return sale == requests.rend() ? nlohmann::ordered_json() : sale->json();
    }
    int sales() const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address.endsWith(QStringLiteral("PostSalesTicket")); }));
    }
    // The ticket sales listed: `before` until a sale is sent from now on, `after` once it is.
    void listSalesAround(Route before, Route after)
    {
        backend->on("GET", kSales + "GetAllSalesByDescDate").answerWith([this, sentBefore = sales(), before, after](const RecordedRequest&) {
            return sales() > sentBefore ? after : before;
        });
    }
    // Fills the cart with 2 × Standard and 1 × VIP (presale 3000) and sells.
    void sellTheUsualCart(const QString& answer)
    {
        backend->on("POST", kSales + "PostSalesTicket").reply(200, answer.toUtf8());
        openEvent();
        plus(0, 2);
        plus(1);
        QTest::mouseClick(sellButton(), Qt::LeftButton);
    }

    SocatPtyPair line;
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    SellTicketsScreen* screen = nullptr;
    RecordingShareSheet sheet;

private:
    TicketPaymentPages m_pages;
};

} // namespace

TEST_F(SellTicketsScreenTest, AValidatedCashSaleSendsTheCartPrintsOnceAndSharesOneCodePerTicket)
{
    PtyReader reader(line);
    openEvent();
    plus(0, 3); // "remainingQuantity" 2: the third is refused
    EXPECT_EQ(shownMessage(), QStringLiteral("Stock épuisé"));
    plus(1);
    EXPECT_EQ(sellButton()->text(), QString::fromUtf8("Vendre (13\u202F000 XOF)"));
    EXPECT_EQ(screen->total(), 13000);

    backend->on("POST", kSales + "PostSalesTicket").reply(200, soldJson("01", {"TK-1", "9b2f3c4d-1e2f-4a5b-8c9d-0e1f2a3b4c5d"}).toUtf8());
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
    const nlohmann::ordered_json body = lastSale();
    EXPECT_EQ(body["TotalAmount"], 13000);
    EXPECT_EQ(body["SalesEventTickets"].dump(), R"([{"EventTicketId":"TA","Quantity":2},{"EventTicketId":"TB","Quantity":1}])");
    for (const char* key : {"Reference", "Operator", "TransactionPhoneNumber", "ServiceProviderId"})
        EXPECT_TRUE(!body.contains(key) || body[key].is_null()) << key;
    EXPECT_FALSE(screen->isTicketsPanelShown());
    EXPECT_EQ(child<QLabel>(screen, "resultHeading")->text(), QStringLiteral("Etat de la vente: Vente validée"));
    EXPECT_EQ(child<QListView>(screen, "soldTicketList")->model()->rowCount(), 2);

    // Printed once, automatically, as one stream whose codes read.
    // Drawing the tickets and their codes takes long on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return logs->contains(QStringLiteral("[TICKET-WIN] COM port ")); }, 90000));
    const QByteArray printed = reader.takeEverythingSent();
    EXPECT_EQ(printed.count("Powered by: Tessaly"), 1);
    const std::vector<QImage> codes = qr_decode::bitImages(printed);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(qr_decode::text(codes[1]), QStringLiteral("9b2f3c4d-1e2f-4a5b-8c9d-0e1f2a3b4c5d"));

    QTest::mouseClick(child<QAbstractButton>(screen, "shareTicketsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet.shared.isEmpty(); }));
    const platform::ShareRequest& shared = sheet.shared.front();
    EXPECT_EQ(shared.subject, QStringLiteral("Tickets Tessaly"));
    ASSERT_EQ(shared.files.size(), 2);
    const QRegularExpression uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png$"));
    EXPECT_TRUE(uuidName.match(QFileInfo(shared.files[0]).fileName()).hasMatch()) << shared.files[0].toStdString();
    ASSERT_EQ(sheet.pictures.size(), 2);
    // The files live in the per-user share folder, which other programs of the suite empty
    // when they start: the cards themselves are read back.
    const auto answer = SellResponseModel::fromJson(soldJson("01", {"TK-1", "9b2f3c4d-1e2f-4a5b-8c9d-0e1f2a3b4c5d"}));
    EXPECT_EQ(qr_decode::text(ticketShareCard(answer.data->at(0), QStringLiteral("fr"))), QStringLiteral("TK-1"));
    EXPECT_EQ(qr_decode::text(ticketShareCard(answer.data->at(1), QStringLiteral("fr"))),
              QStringLiteral("9b2f3c4d-1e2f-4a5b-8c9d-0e1f2a3b4c5d"));

    // The close button resets everything, without leaving the screen.
    QTest::mouseClick(child<QAbstractButton>(screen, "closeResultPanelButton"), Qt::LeftButton);
    EXPECT_FALSE(screen->isResultPanelShown());
    EXPECT_TRUE(screen->cart().empty());
    EXPECT_FALSE(screen->order().has_value());
    EXPECT_EQ(screen->total(), 0);
}

TEST_F(SellTicketsScreenTest, AFailedPaymentShowsItsStatePrintsNothingAndOkEmptiesTheCart)
{
    PtyReader reader(line);
    sellTheUsualCart(soldJson("04", {"TK-9"}));
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
    EXPECT_EQ(child<QLabel>(screen, "resultHeading")->text(), QStringLiteral("Etat de la vente: Echec de la transaction"));
    EXPECT_EQ(child<QLabel>(screen, "resultMessage")->text(),
              QStringLiteral("Echec du paiement. Vous ne pouvez pas imprimer le(s) ticket(s) pour ce client."));
    EXPECT_TRUE(child<QWidget>(screen, "resultOkButton")->isVisible());
    EXPECT_FALSE(child<QWidget>(screen, "shareTicketsButton")->isVisible());
    EXPECT_FALSE(child<QWidget>(screen, "printTicketsButton")->isVisible());
    QTest::qWait(800);
    EXPECT_TRUE(reader.takeEverythingSent().isEmpty());
    QTest::mouseClick(child<QAbstractButton>(screen, "resultOkButton"), Qt::LeftButton);
    EXPECT_TRUE(screen->cart().empty());
    EXPECT_EQ(screen->total(), 0);
}

TEST_F(SellTicketsScreenTest, SellStaysBusyUntilItsOwnSaleHasAnsweredAndSendsItOnce)
{
    backend->on("POST", kSales + "PostSalesTicket").hang();
    StateRecorder states(root->registry().get<MerchantBloc>());
    openEvent();
    plus(0, 2);
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sales() == 1; }));
    // The events load again while the sale is still open: "Vendre" stays busy.
    QTest::mouseClick(child<QAbstractButton>(screen, "reloadEventsButton"), Qt::LeftButton);
    states.waitFor<GetEventsSuccessState>();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sellButton()->isVisible());
    sellButton()->click();
    EXPECT_EQ(states.names().count(QStringLiteral("SellTicketLoadingState")), 1);
}

TEST_F(SellTicketsScreenTest, TicketTypesOfAnEventOpenedBeforeAreDroppedWhenTheyComeLate)
{
    backend->on("GET", kSales + "GetEventTickets/EV-1").reply(200, kTypes).after(std::chrono::milliseconds(1500));
    backend->on("GET", kSales + "GetEventTickets/EV-2")
        .reply(200, R"([{"id":"TC","name":"Pelouse","remainingQuantity":50,"sellingprice":2000,"promoprice":0,"preventprice":0}])");
    RepliesReceived late(QStringLiteral("GetEventTickets/EV-1"));
    auto* events = child<QListView>(screen, "eventList");
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, events->visualRect(events->model()->index(0, 0)).center());
    screen->onBackRequested(); // the panel closes before its ticket types have come
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, events->visualRect(events->model()->index(1, 0)).center());
    auto* types = child<QListView>(screen, "ticketTypeList");
    ASSERT_TRUE(waitUntil([&] { return types->model()->rowCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return late.count() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(types->model()->rowCount(), 1) << "the first event's ticket types under the second";
    EXPECT_EQ(TicketTypeListModel::recordAt(types->model()->index(0, 0))->name, QStringLiteral("Pelouse"));
}

// A recorded ticket sale as the history and its detail give it.
QString historySale(const QString& id, const QString& eventId, const QDateTime& when)
{
    return QStringLiteral(R"({"eventTicketSaleId":"%1","eventId":"%2","eventName":"Nuit du Jazz","reference":"R-%1",)"
                          R"("status":"Validée","code":"01","date":"%3"})")
        .arg(id, eventId, when.toString(Qt::ISODate));
}

QByteArray saleDetail(const QStringList& typesOfTickets, int total)
{
    QStringList tickets;
    for (int i = 0; i < typesOfTickets.size(); ++i)
        tickets << QStringLiteral(R"({"eventTicketId":"%1","name":"Standard","reference":"QR-%2","saleStatus":"01","quantity":1})")
                       .arg(typesOfTickets[i]).arg(i + 1);
    return QStringLiteral(R"({"salesEventTickets":[%1],"eventTicketSalestatusHistories":[],"totalAmount":%2})")
        .arg(tickets.join(QLatin1Char(',')))
        .arg(total)
        .toUtf8();
}

// A sale the backend stored without an answer that tells (the connection closed, or a server
// error after storing it) is looked up and shown sold: never refused, never sent again.
TEST_F(SellTicketsScreenTest, ASaleWhoseReplyIsLostIsFoundByItsTicketsAndNeverSentAgain)
{
    const QDateTime now = QDateTime::currentDateTime();
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-9").reply(200, saleDetail({"TA", "TA"}, 10000));
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-8").reply(200, saleDetail({"TB", "TA"}, 10000));
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-7").reply(200, saleDetail({"TA", "TA"}, 10000));
    const struct {
        const char* name;
        std::function<void(Route&)> end;
    } endings[] = {
        {"the connection closes without a word", [](Route& route) { route.closeWithoutAnswer(); }},
        {"a server error after storing it", [](Route& route) { route.reply(500, R"({"message":"Internal error"})"); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        UnsettledWrites::instance().removeAll();
        openScreen();
        if (HasFatalFailure())
            return;
        // Three sales of the last minutes with the same total: one of another event, one with
        // other tickets, and this one.
        const int sent = sales();
        listSalesAround(Route().reply(200, "[]"),
                        Route().reply(200, ("[" + historySale("S-9", "EV-2", now) + "," + historySale("S-8", "EV-1", now) + ","
                                            + historySale("S-7", "EV-1", now.addSecs(-20)) + "]").toUtf8()));
        ending.end(backend->on("POST", kSales + "PostSalesTicket"));
        openEvent();
        plus(0, 2);
        QTest::mouseClick(sellButton(), Qt::LeftButton);
        // Nothing the backend records tells it from another till's same sale: the merchant tells.
        ASSERT_TRUE(waitUntil([] { return answerLookAlikesWithTheDefault(); }));
        ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
        EXPECT_EQ(shownMessage(), QStringLiteral("La vente a bien été enregistrée."));
        auto* sold = child<QListView>(screen, "soldTicketList");
        ASSERT_EQ(sold->model()->rowCount(), 2);
        EXPECT_EQ(SoldTicketListModel::recordAt(sold->model()->index(0, 0))->reference, QStringLiteral("QR-1"));
        EXPECT_FALSE(screen->isSaleUnknown());
        EXPECT_EQ(sales(), sent + 1);
    }
}

// The sales listed before this one was sent are never taken for it: the same cart sold to an
// earlier customer is not this customer's sale. A sale is taken as recorded only when it alone
// may be this one, every candidate could be read and the merchant says it is this till's (nothing
// the backend records tells it from another till's same sale).
TEST_F(SellTicketsScreenTest, AnEarlierIdenticalSaleIsNeverTakenForOneWhoseReplyIsLost)
{
    // Not found yet: the backend may still be recording it; nothing is offered until it settles.
    const QString notYet = QStringLiteral("La vente de tickets est en cours de vérification jusqu'à");
    const QString several = QStringLiteral("Une ou plusieurs ventes identiques sont enregistrées, sans que l'on puisse dire "
                                           "laquelle est celle-ci. Vérifiez l'historique avant de vendre à nouveau.");
    const QString recorded = QStringLiteral("La vente a bien été enregistrée.");
    const QString notSent = QStringLiteral("Le serveur est injoignable : la vente de tickets n'a pas été envoyée.");
    const QDateTime now = QDateTime::currentDateTime();
    const auto list = [&](const QStringList& ids) {
        QStringList sales;
        for (const QString& id : ids)
            sales << historySale(id, QStringLiteral("EV-1"), now);
        return Route().reply(200, ("[" + sales.join(QLatin1Char(',')) + "]").toUtf8());
    };
    // S-1 and S-2 hold the same two Standard tickets; S-3's tickets do not come.
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-1").reply(200, saleDetail({"TA", "TA"}, 10000));
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-2").reply(200, saleDetail({"TA", "TA"}, 10000));
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-3").reply(500, "{}");
    backend->on("POST", kSales + "PostSalesTicket").closeWithoutAnswer();
    const struct {
        const char* name;
        Route before;
        Route after;
        QString message;
    } cases[] = {
        {"an earlier identical sale, this one not recorded yet", list({"S-1"}), list({"S-1"}), notYet},
        {"this one and a candidate whose tickets do not come", list({}), list({"S-2", "S-3"}), notYet},
        {"no list from before: nothing is sent", Route().reply(500, "{}"), list({"S-1"}), notSent},
        {"this one after an earlier identical sale", list({"S-1"}), list({"S-2", "S-1"}), recorded},
        {"two new identical sales", list({}), list({"S-1", "S-2"}), several},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll();
        openScreen(); // a new root each time: no message of the case before
        if (HasFatalFailure())
            return;
        listSalesAround(c.before, c.after);
        const int sent = sales();
        openEvent();
        plus(0, 2);
        QTest::mouseClick(sellButton(), Qt::LeftButton);
        const bool found = c.message == recorded || c.message == several;
        if (found) {
            ASSERT_TRUE(waitUntil([] { return answerLookAlikesWithTheDefault(); })) << "the merchant is asked";
        }
        ASSERT_TRUE(waitUntil([&] {
            return !screen->isCheckingSale() && (found ? shownMessage().startsWith(c.message) : !shownMessage().isEmpty());
        }));
        EXPECT_TRUE(shownMessage().startsWith(c.message)) << shownMessage().toStdString();
        EXPECT_EQ(screen->isSaleUnknown(), c.message == notYet);
        EXPECT_EQ(sales(), sent + (c.message == notSent ? 0 : 1));
        if (c.message == recorded)
            EXPECT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
        else
            EXPECT_FALSE(screen->isResultPanelShown()) << "no tickets shown nor printed as this customer's";
    }
}

// A sale whose reply is lost and that the look-up finds is shown sold: the same tickets sold
// again make a new sale, and nothing asks as if it had stayed without an answer.
TEST_F(SellTicketsScreenTest, ALostSaleFoundRecordedIsNotSaidToHaveGoneUnanswered)
{
    const QDateTime now = QDateTime::currentDateTime();
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-2").reply(200, saleDetail({"TA", "TA"}, 10000));
    listSalesAround(Route().reply(200, "[]"), Route().reply(200, ("[" + historySale("S-2", "EV-1", now) + "]").toUtf8()));
    backend->on("POST", kSales + "PostSalesTicket").closeWithoutAnswer();
    openEvent();
    plus(0, 2);
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return answerLookAlikesWithTheDefault(); }));
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown() && !screen->isSaleUnknown(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("La vente a bien été enregistrée."));

    QTest::mouseClick(child<QAbstractButton>(screen, "closeResultPanelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isResultPanelShown(); }));
    openEvent();
    plus(0, 2);
    backend->on("POST", kSales + "PostSalesTicket").reply(200, soldJson("01", {"TK-3", "TK-4"}).toUtf8());
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sales() == 2 || root->findChild<QWidget*>(QStringLiteral("sellTicketsAgainDialog")); }));
    EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("sellTicketsAgainDialog")));
    EXPECT_EQ(sales(), 2);
}

// A sale whose reply is lost and that no look-up finds yet stays unknown: "Vendre" says until when
// it is checked and only looks it up again, also after a restart. Once the settle time has passed
// with nothing found, it may be sold again, knowingly: "Vendre à nouveau ?" defaults to "Non".
TEST_F(SellTicketsScreenTest, ALostSaleIsCheckedUntilItSettlesAndSellingItAgainIsConfirmed)
{
    // Listed before the send; the list does not come afterwards.
    listSalesAround(Route().reply(200, "[]"), Route().reply(500, "{}"));
    backend->on("POST", kSales + "PostSalesTicket").closeWithoutAnswer();
    openEvent();
    plus(0, 2);
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->isSaleUnknown() && !screen->isCheckingSale(); }));
    EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("La vente de tickets est en cours de vérification jusqu'à")))
        << shownMessage().toStdString();
    EXPECT_TRUE(sellButton()->text().startsWith(QStringLiteral("Vente en vérification jusqu'à"))) << sellButton()->text().toStdString();
    // Its label whole, as long as it is, and within the panel.
    EXPECT_TRUE(waitUntil([&] { return layoutFaults(screen).filter(QStringLiteral("sellTickets")).isEmpty(); }))
        << layoutFaults(screen).join(QLatin1Char('\n')).toStdString();
    // The message that follows the press shows above Sell, whose label stays readable.
    // (false while it rises into its place; true once it is gone).
    const auto messageAboveSell = [&] {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        if (!bar)
            return true;
        return bar->geometry() == bar->placement(root->navigator().messageArea())
               && !bar->geometry().intersects(QRect(sellButton()->mapTo(bar->parentWidget(), QPoint(0, 0)), sellButton()->size()));
    };
    ASSERT_TRUE(root->navigator().messages().current());
    EXPECT_TRUE(waitUntil(messageAboveSell));
    saveScreenshots(*root, QStringLiteral("walk_fr_ticket_sale_being_checked"), [&](const QString& look) {
        EXPECT_TRUE(layoutFaults(screen).filter(QStringLiteral("sellTickets")).isEmpty()) << look.toStdString();
        EXPECT_TRUE(waitUntil(messageAboveSell)) << look.toStdString();
    });
    EXPECT_TRUE(screen->isTicketsPanelShown());
    const std::optional<UnsettledWrite> held =
        UnsettledWrites(OfflineSalesQueueRepository::instance().databasePath()).on(QStringLiteral("event:EV-1"));
    ASSERT_TRUE(held) << "a restart meets it the same";
    EXPECT_EQ(held->identity.at("lines").size(), 1u);

    // The history answers and holds no such sale, before the settle time: not yet.
    backend->on("GET", kSales + "GetAllSalesByDescDate").reply(200, "[]");
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isCheckingSale(); }));
    EXPECT_TRUE(screen->isSaleUnknown());
    EXPECT_EQ(sales(), 1) << "a look-up, not a second sale";

    // Past the settle time, still nothing: not recorded, and it may be sold again.
    UnsettledWrites::instance().setSettleTime(std::chrono::seconds(0));
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaleUnknown() && !screen->isCheckingSale(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("La vente n'a pas été enregistrée. Vous pouvez vendre à nouveau."));
    EXPECT_EQ(sellButton()->text(), QString::fromUtf8("Vendre (10\u202F000 XOF)"));

    // The same tickets again: asked first, and Enter keeps the safe choice.
    backend->on("POST", kSales + "PostSalesTicket").reply(200, soldJson("01", {"TK-1", "TK-2"}).toUtf8());
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->findChild<QWidget*>(QStringLiteral("sellTicketsAgainDialog"))); }));
    auto* no = child<QPushButton>(dialog, "sellTicketsAgainNo");
    ASSERT_TRUE(waitUntil([&] { return no->hasFocus(); })) << "the focus is on \"Non\"";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !root->findChild<QWidget*>(QStringLiteral("sellTicketsAgainDialog")); }));
    EXPECT_EQ(sales(), 1);
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->findChild<QWidget*>(QStringLiteral("sellTicketsAgainDialog"))); }));
    child<QPushButton>(dialog, "sellTicketsAgainYes")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
    EXPECT_EQ(sales(), 2);
}

// The backend records a sale after the screen's own look-up found nothing yet: a screen opened
// since on that event offers no sale of it and, pressed, only looks it up; once the backend holds
// it, that look-up finds it and that screen shows it sold, the backend holding one sale. A sale
// that never left (the connection refused) is known not sent: nothing stays to be checked.
TEST_F(SellTicketsScreenTest, ALateSaleIsHeldBackOnAScreenOpenedSinceUntilFoundAndOneThatNeverLeftIsNotSent)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto recorded = std::make_shared<bool>(false);
    backend->on("GET", kSales + "GetAllSalesByDescDate").answerWith([recorded, now](const RecordedRequest&) {
        return *recorded ? Route().reply(200, ("[" + historySale("S-5", "EV-1", now) + "]").toUtf8()) : Route().reply(200, "[]");
    });
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-5").reply(200, saleDetail({"TA", "TA"}, 10000));
    backend->on("POST", kSales + "PostSalesTicket").closeWithoutAnswer();
    openEvent();
    plus(0, 2);
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->isSaleUnknown() && !screen->isCheckingSale(); }));

    openScreen(); // another screen: a new root, the first one gone
    if (HasFatalFailure())
        return;
    openEvent();
    plus(0, 2);
    EXPECT_TRUE(screen->isSaleUnknown());
    EXPECT_TRUE(sellButton()->text().startsWith(QStringLiteral("Vente en vérification jusqu'à"))) << sellButton()->text().toStdString();
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isCheckingSale(); }));
    EXPECT_TRUE(screen->isSaleUnknown()) << "not found yet";
    EXPECT_EQ(sales(), 1);

    *recorded = true;
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return answerLookAlikesWithTheDefault(); }));
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("La vente a bien été enregistrée."));
    EXPECT_EQ(child<QListView>(screen, "soldTicketList")->model()->rowCount(), 2);
    EXPECT_FALSE(screen->isSaleUnknown());
    EXPECT_EQ(sales(), 1);

    openScreen();
    if (HasFatalFailure())
        return;
    openEvent();
    plus(0, 2);
    backend->refuse(QUrl(kSales).host());
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return shownMessage() == QStringLiteral("Le serveur est injoignable : la vente de tickets n'a pas été envoyée. Vous pouvez réessayer.");
    }))
        << shownMessage().toStdString();
    EXPECT_FALSE(screen->isSaleUnknown());
    EXPECT_FALSE(UnsettledWrites::instance().on(QStringLiteral("event:EV-1")));
    EXPECT_EQ(sellButton()->text(), QString::fromUtf8("Vendre (10\u202F000 XOF)"));
}

// The card page sends the sale once its checkout is done; when that sale's reply is lost, it is
// looked up like the screen's own, and neither the page nor the screen offers it again meanwhile.
TEST_F(SellTicketsScreenTest, ACardPageSaleWhoseReplyIsLostIsLookedUpAndNeverOfferedAgain)
{
    const QString checkout = QStringLiteral("https://card-checkout.merchant-services.test/v2/payment");
    AppSettings settings = AppSettings::current();
    settings.cardCheckout = {QStringLiteral("https://card-checkout.merchant-services.test"),
                             QStringLiteral("123456789012abcdef012345.SECRET77"), 654321};
    AppSettings::setCurrent(settings);
    useTogoAsTheOnlyCountry();
    editSignedIn([&](ResultModel& record) { record.canSellByMobile = true; });
    backend->on("POST", checkout).reply(200, R"({"code":"201","message":"CREATED","data":{"payment_url":"https://card-checkout.merchant-services.test/pay/abc"}})");
    backend->on("GET", kSales + "GetBeneficiarySalesDetail/S-7").reply(200, saleDetail({"TA", "TA"}, 10000));
    backend->on("POST", kSales + "PostSalesTicket").closeWithoutAnswer();
    const QString recorded = QStringLiteral("La vente a bien été enregistrée.");
    const QString unknown = QStringLiteral("La vente de tickets est en cours de vérification jusqu'à");
    const struct {
        const char* name;
        Route after; // the sales listed once the sale was sent
        QString message;
    } cases[] = {
        {"recorded", Route().reply(200, ("[" + historySale("S-7", "EV-1", QDateTime::currentDateTime()) + "]").toUtf8()), recorded},
        {"the sales cannot be listed", Route().reply(500, "{}"), unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll();
        openScreen();
        if (HasFatalFailure())
            return;
        listSalesAround(Route().reply(200, "[]"), c.after);
        const int sent = sales();
        openEvent();
        plus(0, 2);
        QTest::mouseClick(sellButton(), Qt::LeftButton);
        QAbstractButton* card = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (card = root->findChild<QAbstractButton*>(QStringLiteral("payByCardButton"))); }));
        QTest::mouseClick(card, Qt::LeftButton);
        QPointer<DirectCardPayment> page;
        ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<DirectCardPayment*>(root->navigator().currentPage())); }));
        for (const auto& [field, text] : {std::pair{"cardHolderName", "Mensah"}, {"cardHolderFirstName", "Awa"},
                                          {"cardHolderAddress", "12 rue du Port"}, {"cardHolderCity", "Lomé"},
                                          {"cardHolderEmail", "awa.mensah@mail.tg"}, {"cardHolderPhone", "90112233"}})
            child<QLineEdit>(page, field)->setText(QString::fromUtf8(text));
        QTest::mouseClick(child<QAbstractButton>(page, "cardPaymentSellButton"), Qt::LeftButton);
        QAbstractButton* ok = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (ok = root->findChild<QAbstractButton*>(QStringLiteral("cardPaymentResultOk"))); }));
        QTest::mouseClick(ok, Qt::LeftButton);
        if (c.message == recorded) {
            ASSERT_TRUE(waitUntil([] { return answerLookAlikesWithTheDefault(); }));
        }

        ASSERT_TRUE(waitUntil([&] { return shownMessage() == recorded || shownMessage().startsWith(unknown); }))
            << shownMessage().toStdString();
        EXPECT_TRUE(shownMessage().startsWith(c.message));
        EXPECT_TRUE(waitUntil([&] { return page.isNull(); })) << "the page offers the sale again";
        EXPECT_EQ(sales(), sent + 1);
        if (c.message == recorded) {
            // Found, it goes on as after its answer: the customer pays on the checkout page.
            CinetpayWebView* checkoutPage = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (checkoutPage = qobject_cast<CinetpayWebView*>(root->navigator().currentPage())); }));
            root->navigator().popRoute(checkoutPage);
            ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
            EXPECT_EQ(child<QLabel>(screen, "resultHeading")->text(), QStringLiteral("Etat de la vente: En attente de validation"));
        } else {
            EXPECT_TRUE(screen->isSaleUnknown());
            EXPECT_TRUE(sellButton()->text().startsWith(QStringLiteral("Vente en vérification jusqu'à")));
        }
    }
}

// A refusal shows the backend's own words and keeps the cart, to be sold again.
TEST_F(SellTicketsScreenTest, ARefusedSaleKeepsThePanelWithItsMessage)
{
    const struct {
        const char* name;
        int status;
        QString body;
        QString words;
    } refusals[] = {
        {"answered unsuccessful", 200, soldJson("01", {}, false).replace(QStringLiteral("Vente enregistrée"), QStringLiteral("Solde insuffisant")),
         QStringLiteral("Solde insuffisant")},
        {"refused with a 400", 400, QStringLiteral(R"({"message":"Événement clos"})"), QStringLiteral("Événement clos")},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        openScreen();
        if (HasFatalFailure())
            return;
        const int sent = sales();
        backend->on("POST", kSales + "PostSalesTicket").reply(refusal.status, refusal.body.toUtf8());
        openEvent();
        plus(0, 2);
        plus(1);
        QTest::mouseClick(sellButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return shownMessage() == refusal.words; })) << shownMessage().toStdString();
        EXPECT_TRUE(screen->isTicketsPanelShown());
        EXPECT_FALSE(screen->isResultPanelShown());
        EXPECT_FALSE(screen->isSaleUnknown());
        EXPECT_EQ(screen->cart().size(), 2u);
        EXPECT_EQ(sellButton()->text(), QString::fromUtf8("Vendre (13\u202F000 XOF)"));
        EXPECT_EQ(sales(), sent + 1);
        // The back request closes the panel and empties the cart.
        root->navigator().maybePop();
        EXPECT_FALSE(screen->isTicketsPanelShown());
        EXPECT_TRUE(screen->cart().empty());
        EXPECT_EQ(screen->total(), 0);
    }
}

TEST_F(SellTicketsScreenTest, WithoutAPaymentRightNothingIsSentAndACardPageSaleIsNotPrintedHere)
{
    editSignedIn([&](ResultModel& record) { record.canSellByCash = false; });
    sellTheUsualCart(soldJson("01", {"TK-1"}));
    QTest::qWait(300);
    EXPECT_EQ(sales(), 0);
    ASSERT_TRUE(screen->order().has_value());

    // The card page (a stand-in here) is opened with the total and sends nothing itself.
    editSignedIn([&](ResultModel& record) { record.canSellByMobile = true; });
    double cardAmount = 0;
    // Like the card page, the stand-in sends the sale itself, through the screen.
    TicketPaymentPages::current().card = [&](QWidget*, double amount, DirectCardPayment::TicketSaleSender send) {
        cardAmount = amount;
        send(DirectPaymentModel{}, {});
    };
    QTest::mouseClick(sellButton(), Qt::LeftButton);
    QAbstractButton* card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = root->findChild<QAbstractButton*>(QStringLiteral("payByCardButton"))); }));
    EXPECT_EQ(root->findChild<QAbstractButton*>(QStringLiteral("payByCashButton")), nullptr);
    saveScreenshots(*root, QStringLiteral("sell_tickets_payment_choice"));
    PtyReader reader(line);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cardAmount == 13000; }));
    // The card page's sale, though answered as validated, awaits validation here: nothing
    // printed, nothing to share.
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
    EXPECT_EQ(child<QLabel>(screen, "resultHeading")->text(), QStringLiteral("Etat de la vente: En attente de validation"));
    EXPECT_FALSE(child<QWidget>(screen, "shareTicketsButton")->isVisible());
    QTest::qWait(800);
    EXPECT_TRUE(reader.takeEverythingSent().isEmpty());
}

TEST_F(SellTicketsScreenTest, AMobileMoneySaleSendsThePagesPaymentAndLogsNoOneTimeCode)
{
    editSignedIn([&](ResultModel& record) { record.canSellByMobile = true; });
    TicketPaymentPages::current().mobileMoney = [](QWidget*, std::vector<OperatorModel>, double) -> QCoro::Task<std::optional<DirectPaymentModel>> {
        LastDirectPayment::instance().paidWith(QStringLiteral("MM-1")); // as the mobile-money page leaves them
        LastDirectPayment::instance().typed(QStringLiteral("+22890000001"));
        DirectPaymentModel payment;
        payment.reference = QStringLiteral("MM-1");
        payment.transactionPhoneNumber = QStringLiteral("+22890000001");
        payment.paidMode = PaidMode::cardOrMobileMoney;
        payment.codeOtp = QStringLiteral("SECRET");
        co_return payment;
    };
    sellTheUsualCart(soldJson("03", {"TK-1"}));
    QAbstractButton* mobile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (mobile = root->findChild<QAbstractButton*>(QStringLiteral("payByMobileMoneyButton"))); }));
    QTest::mouseClick(mobile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
    EXPECT_EQ(lastSale()["Reference"], "MM-1");
    EXPECT_EQ(child<QLabel>(screen, "resultHeading")->text(), QStringLiteral("Etat de la vente: En attente de validation"));
    EXPECT_FALSE(logs->contains(QStringLiteral("SECRET")));
    EXPECT_FALSE(LastDirectPayment::instance().reference().has_value()) << "a sold payment is not offered to the next sale";
    EXPECT_FALSE(LastDirectPayment::instance().phone().has_value());
}

// The events read after a sale: the result shows once that read has ended, over the events it
// gave, or over the events read before when it failed (under the line that says they are not
// refreshed, and why).
TEST_F(SellTicketsScreenTest, TheResultPanelShowsOnceTheReloadedEventsAreBack)
{
    backend->on("GET", kSales + "GetBeneficiaryEvents").reply(500, "{}");
    sellTheUsualCart(soldJson("03", {"TK-1"}));
    auto* notice = child<QLabel>(screen, "sellTicketsEventsNotice");
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && screen->isResultPanelShown(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_GT(child<QListView>(screen, "eventList")->model()->rowCount(), 0) << "the events read before stay";
    EXPECT_EQ(child<QLabel>(screen, "resultHeading")->text(), QStringLiteral("Etat de la vente: En attente de validation"));
}

TEST_F(SellTicketsScreenTest, AtStartItConnectsOnlyToTheSavedBluetoothPrinter)
{
    auto connector = std::make_shared<FakeBluetoothConnector>();
    connector->works = true;
    platform::setSharedBluetoothPrinterConnector(connector);
    struct Case {
        const char* saved;
        QStringList asked;
    } cases[] = {{nullptr, {}}, {"COM3", {}}, {" 00:11:22:AA:BB:CC ", {"00:11:22:AA:BB:CC"}}};
    for (const Case& c : cases) {
        connector->connected.clear();
        if (c.saved)
            QCoro::waitFor(BluetoothPrinterService::setPreferredPrinter(QString::fromLatin1(c.saved), QStringLiteral("Caisse")));
        screen = new SellTicketsScreen(appOwners());
        root->navigator().pushAndRemoveAll(screen);
        if (c.asked.isEmpty())
            QTest::qWait(200); // no connection: nothing to wait for but a wrong one
        else
            ASSERT_TRUE(waitUntil([&] { return screen->selectedPrinter().has_value(); })) << c.saved;
        QStringList asked;
        for (const platform::BluetoothPrinterDevice& device : connector->connected)
            asked << device.address;
        EXPECT_EQ(asked, c.asked) << (c.saved ? c.saved : "nothing saved");
        EXPECT_EQ(screen->selectedPrinter().has_value(), !c.asked.isEmpty());
        if (screen->selectedPrinter()) {
            EXPECT_EQ(screen->selectedPrinter()->name, QStringLiteral("Caisse"));
        }
    }
}

TEST_F(SellTicketsScreenTest, Screenshots)
{
    for (const char* language : {"fr", "en"}) {
        // A new root in that language, as the application starts.
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        root.reset();
        root = makeAppRoot(network);
        screen = new SellTicketsScreen(appOwners());
        root->navigator().pushAndRemoveAll(screen);
        root->show();
        ASSERT_TRUE(waitUntil([&] { return child<QListView>(screen, "eventList")->model()->rowCount() == 2; }));
        const QString suffix = QString::fromLatin1(language);
        saveScreenshots(*root, QStringLiteral("sell_tickets_events_") + suffix);
        openEvent();
        plus(0, 2);
        plus(1);
        saveScreenshots(*root, QStringLiteral("sell_tickets_panel_") + suffix);
        backend->on("POST", kSales + "PostSalesTicket").reply(200, soldJson("01", {"TK-1", "TK-2"}).toUtf8());
        QTest::mouseClick(sellButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
        saveScreenshots(*root, QStringLiteral("sell_tickets_result_validated_") + suffix);
        QTest::mouseClick(child<QAbstractButton>(screen, "closeResultPanelButton"), Qt::LeftButton);
        backend->on("POST", kSales + "PostSalesTicket").reply(200, soldJson("04", {"TK-3"}).toUtf8());
        openEvent();
        plus(0);
        QTest::mouseClick(sellButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return screen->isResultPanelShown(); }));
        saveScreenshots(*root, QStringLiteral("sell_tickets_result_failed_") + suffix);
        QTest::mouseClick(child<QAbstractButton>(screen, "resultOkButton"), Qt::LeftButton);
    }
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}
