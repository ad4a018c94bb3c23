// The ticket statistics through the real screens against the test backend (pictures from its
// plain HTTP side): the events tab, one event's details with its pictures and ticket types, and
// the document of one ticket type read back with the PDF tools, printed and shared.
#include "app/presentation/screens/ticketing/statistics_screen.h"
#include "app/presentation/screens/ticketing/statistics_ticket_document.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_view.h"
#include "app/presentation/components/document_preview.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/picture_pager.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/ticketing/statistics_ticket_details.h"
#include "app/presentation/screens/ticketing/stats_event_details.h"
#include "app/services/printing/paged_document.h"
#include "app/services/printing/print_dialog.h"
#include "app/utils/temporary_files.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "platform/share_sheet.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/pdf_tools.h"
#include "support/printing_fakes.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QTest>

namespace {

// The tests append endpoint and file names straight to these two prefixes, so both have to keep
// their closing slash.
const QString kSales = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/");
const QString kPictures = QStringLiteral("http://pictures.merchant-test.test/");

// Order and count matter here: the list is expected to show two rows, and a click on row 1 has to
// open "Festival de Lomé".
const char* kEvents = R"([{"id":"EV-1","name":"Nuit du Jazz","lieu":"Palais des Congrès","imagesUrls":[],"eventHour":"20:00",
  "dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-21T02:00:00","image":""},
 {"id":"EV-2","name":"Festival de Lomé","lieu":"Bè","imagesUrls":[],"eventHour":"18:00","dateStart":"2026-12-24T18:00:00",
  "dateEnd":"2026-12-24T23:00:00","image":""}])";
// Served for EV-1 in every test, and for EV-2 once its retry succeeds. Both waits expect exactly
// two rows, so adding a type here means changing those counts.
const char* kStatistics = R"([{"name":"Standard","preventeprice":2500,"sellingprice":1499.5,"ticketAmount":3000.4,
  "totalQuantity":12,"quantity":100,"remainingQuantity":88},
 {"name":"VIP","preventeprice":0,"sellingprice":10000,"ticketAmount":10000,"totalQuantity":3,"quantity":20,"remainingQuantity":17}])";

// Takes a whole JSON object. Malformed text makes the parser throw, which fails the test at the
// point of the typing mistake.
EventModel event(const QString& json)
{
    return EventModel::fromMap(nlohmann::ordered_json::parse(json.toStdString()));
}

// Encodes a plain 64 x 48 picture in memory, so the tests need no picture file on disk. The format
// is named in the save call because a buffer has no file suffix to derive it from.
QByteArray pngPicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x21, 0x96, 0xF3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Searches the whole tree below the parent by object name and yields null for a null parent or an
// unknown name. That lets the polling helpers run before a page has built its widgets.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Stands in for the system's share sheet. It reads each file at the moment of sharing, because the
// next share uses the same path and the content could no longer be told apart afterwards. The
// documents list is flat, one entry per file, so its indexes match those of the requests only
// while every request carries one file.
class RecordingShareSheet final : public platform::ShareSheet {
public:
    bool share(const platform::ShareRequest& request) override
    {
        shared << request;
        for (const QString& file : request.files) {
            QFile pdf(file);
            pdf.open(QIODevice::ReadOnly);
            documents << pdf.readAll();
        }
        return handled;
    }
    bool handled = true; // false: a system without a share handler
    QList<platform::ShareRequest> shared;
    QList<QByteArray> documents;
};

// The print dialog, answered with a printer or cancelled.
class AnsweringPrintDialog final : public PrintDialog {
public:
    // Empty means the dialog was cancelled, which is the state a test starts with; a value is the
    // name of the chosen printer.
    std::optional<QString> answer;
    // Counts every opening, so a cancelled dialog can be told from one that was never shown.
    int asked = 0;
    std::optional<QString> choosePrinter(QWidget*) override
    {
        ++asked;
        return answer;
    }
};

// Signs in, serves the events and the types of EV-1, and puts the recording share sheet and print
// dialog in place of the current ones. Each test then pushes pages on a real root and polls until
// the awaited state shows, since replies arrive asynchronously.
class StatisticsScreensTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        // The replies are registered before any page is opened, because opening a page is what
        // starts its request.
        backend->on("GET", kSales + "GetBeneficiaryEvents").reply(200, kEvents);
        backend->on("GET", kSales + "GetAllTicketDetailsByEvent/EV-1").reply(200, kStatistics);
        // The sheet and the dialog are registered by address and belong to the fixture, so
        // TearDown has to unregister them before the fixture is destroyed.
        platform::ShareSheet::setCurrent(&sheet);
        PrintDialog::setCurrent(&dialog);
        root = makeAppRoot(network);
        root->resize(1200, 700);
        // Showing the root is needed for more than pictures: a Qt widget counts as visible only
        // when its whole chain of parents is shown, and both rows and shows test for that.
        root->show();
    }
    void TearDown() override
    {
        // The pages go first, while the share sheet and the print dialog they may use are still
        // registered.
        root.reset();
        platform::ShareSheet::setCurrent(nullptr);
        PrintDialog::setCurrent(nullptr);
        // The active language outlives a test. DocumentReadBack and Screenshots leave it on
        // English, while the other tests compare French texts.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // Replaces whatever is on the navigator, so the tab becomes its only page. The returned
    // pointer is for looking things up; the tests never delete a page themselves.
    StatisticsScreen* openTab()
    {
        auto* screen = new StatisticsScreen;
        root->navigator().pushAndRemoveAll(screen);
        return screen;
    }
    // Returns at once, without waiting for the ticket types. What comes from the event itself can
    // be checked directly; the list has to be awaited with rows.
    StatsEventDetails* openEvent(const EventModel& shown)
    {
        auto* details = new StatsEventDetails(shown);
        root->navigator().push(details);
        return details;
    }
    // Gives -1 for a list that is missing or hidden, so 0 can only mean a visible list without
    // rows. Waiting for 0 therefore does not succeed merely because the list is not there yet.
    static int rows(QWidget* parent, const char* list)
    {
        auto* view = child<QListView>(parent, list);
        return view && view->isVisible() ? view->model()->rowCount() : -1;
    }
    // A widget that does not exist counts as not shown. A negative check thus also holds for a
    // misspelt name, so names used that way should appear in a positive check too.
    static bool shows(QWidget* parent, const char* name)
    {
        auto* widget = child<QWidget>(parent, name);
        return widget && widget->isVisible();
    }
    // The click goes to the viewport, which is where an item view receives its mouse events and
    // whose coordinates visualRect uses. Wait for the rows first: a row that is not there has an
    // empty rectangle.
    static void clickRow(QListView* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    // Opens the ticket page directly from JSON, without passing through the event page, so a test
    // can choose amounts the served statistics do not contain.
    StatisticsTicketDetails* openTicket(const QString& json)
    {
        auto* details = new StatisticsTicketDetails(StatisticsTicketModel::fromMap(nlohmann::ordered_json::parse(json.toStdString())));
        root->navigator().push(details);
        return details;
    }

    // Declared before the root so that it is destroyed after it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    RecordingShareSheet sheet;
    AnsweringPrintDialog dialog;
};

// Takes one screen through filled, empty, failed and filled again. Each step changes the reply for
// the same address and then presses F5 to have it read again.
TEST_F(StatisticsScreensTest, EventsListEmptyTextErrorAndRetry)
{
    StatisticsScreen* screen = openTab();
    ASSERT_TRUE(waitUntil([&] { return rows(screen, "statisticsEventList") == 2; }));

    backend->on("GET", kSales + "GetBeneficiaryEvents").reply(200, "[]");
    // The key goes to the widget on screen in the current state: the list here, the label in the
    // two later reloads.
    QTest::keyClick(child<QListView>(screen, "statisticsEventList"), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "noStatisticsEventsLabel"); }));
    EXPECT_EQ(child<QLabel>(screen, "noStatisticsEventsLabel")->text(), QStringLiteral("Aucun événement trouvé"));

    // A failed read keeps the empty list it read, and says it could not be read again.
    backend->on("GET", kSales + "GetBeneficiaryEvents").reply(500, "oops");
    QTest::keyClick(child<QLabel>(screen, "noStatisticsEventsLabel"), Qt::Key_F5);
    // Waits for the notice and not for the label, which is still visible from the step before and
    // would end the wait before the failed reply arrived.
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "statisticsEventsNotice"); }));
    EXPECT_EQ(child<QLabel>(screen, "noStatisticsEventsLabel")->text(), QStringLiteral("Les événements n'ont pas pu être lus."));

    backend->on("GET", kSales + "GetBeneficiaryEvents").reply(200, kEvents);
    QTest::keyClick(child<QLabel>(screen, "noStatisticsEventsLabel"), Qt::Key_F5);
    // Both conditions are needed: the rows must be back in a visible list, and the notice of the
    // earlier failure must be gone.
    ASSERT_TRUE(waitUntil([&] { return rows(screen, "statisticsEventList") == 2 && !shows(screen, "statisticsEventsNotice"); }));

    // A card opens the event's statistics.
    clickRow(child<QListView>(screen, "statisticsEventList"), 1);
    // The cast gives null while another page is current, so this polls until the right type of
    // page is on top.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<StatsEventDetails*>(root->navigator().currentPage()) != nullptr; }));
    EXPECT_EQ(child<QLabel>(root->navigator().currentPage(), "statsEventName")->text(), QStringLiteral("Festival de Lomé"));
}

TEST_F(StatisticsScreensTest, EventDatesWithPostponement)
{
    // The fields are spliced into the end of a complete event, and the expected text includes the
    // markup the label uses to strike out a date.
    struct Case {
        const char* fields;
        const char* french;
    };
    // An end on the same day adds nothing: 20:00 to 23:30 on 20 December gives one date, while an
    // end on the 22nd gives a range. A postponed event has its old dates struck out, with the new
    // ones after a line break. Postponed without new dates, it shows the struck date alone, with
    // no break after it.
    const Case cases[] = {
        {R"("dateStart":"2026-12-20T20:00:00")", "20 déc. 2026"},
        {R"("dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-20T23:30:00")", "20 déc. 2026"},
        {R"("dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-22T02:00:00")", "20 déc. 2026 - 22 déc. 2026"},
        {R"("dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-22T02:00:00","isPostponed":true,
            "postponedDateStart":"2027-01-09T20:00:00","postponedDateEnd":"2027-01-10T02:00:00")",
         "<s>20 déc. 2026 - 22 déc. 2026</s><br>9 janv. 2027 - 10 janv. 2027"},
        {R"("dateStart":"2026-12-20T20:00:00","isPostponed":true,"postponedDateStart":"2027-01-09T20:00:00")",
         "<s>20 déc. 2026</s><br>9 janv. 2027"},
        {R"("dateStart":"2026-12-20T20:00:00","isPostponed":true)", "<s>20 déc. 2026</s>"},
    };
    for (const Case& c : cases) {
        const EventModel shown = event(QStringLiteral(R"({"id":"EV-1","name":"Nuit","lieu":"Lomé","imagesUrls":[],)"
                                                      R"("eventHour":"20:00","image":"",%1})")
                                           .arg(QString::fromUtf8(c.fields)));
        StatsEventDetails* details = openEvent(shown);
        // Needs no wait, as the dates come from the event handed to the page and not from a reply.
        // The fields are printed on failure to tell which case it was.
        EXPECT_EQ(child<QLabel>(details, "statsEventDates")->text(), QString::fromUtf8(c.french)) << c.fields;
        EXPECT_EQ(child<QLabel>(details, "statsEventHour")->text(), QStringLiteral("20:00"));
        root->navigator().pop();
    }
}

// Covers a single picture that cannot be loaded, then a gallery of three moved through by button
// and by drag, and last the ticket types when empty, failed and retried.
TEST_F(StatisticsScreensTest, PicturesAndTicketTypes)
{
    backend->on("GET", kPictures + "main.png").reply(404, "missing", "text/plain");
    backend->on("GET", kPictures + "b.png").reply(200, pngPicture(), "image/png");
    const EventModel lonely = event(QStringLiteral(R"({"id":"EV-1","name":"Nuit du Jazz","lieu":"Lomé","imagesUrls":[],)"
                                                   R"("eventHour":"20:00","dateStart":"2026-12-20T20:00:00","image":"%1main.png"})")
                                        .arg(kPictures));
    StatsEventDetails* details = openEvent(lonely);
    auto* pager = child<PicturePager>(details, "eventPictures");
    EXPECT_EQ(details->pictures(), QStringList{kPictures + "main.png"});
    EXPECT_EQ(child<QLabel>(pager, "pictureCounter")->text(), QStringLiteral("1 / 1"));
    // The picture answered 404 shows the application's own picture.
    ASSERT_TRUE(waitUntil([&] { return pager->page(0)->isLoaded(); }));
    EXPECT_TRUE(pager->page(0)->showsFallback());
    // The ticket types, each opening its details.
    ASSERT_TRUE(waitUntil([&] { return rows(details, "statsTicketList") == 2; }));
    EXPECT_TRUE(shows(details, "statsTicketsHeading"));
    clickRow(child<QListView>(details, "statsTicketList"), 1);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<StatisticsTicketDetails*>(root->navigator().currentPage()) != nullptr; }));
    // Two pages were opened, the event and its ticket type, so two pops lead back to where the
    // test began.
    root->navigator().pop();
    root->navigator().pop();

    // One argument fills all three places, since arg replaces every occurrence of the same marker.
    // The main picture comes first and the listed ones follow, which makes b.png page 1 and the
    // counter start at "1 / 3".
    const EventModel gallery = event(QStringLiteral(R"({"id":"EV-2","name":"Festival","lieu":"Bè","imagesUrls":["%1b.png","%1c.png"],)"
                                                    R"("eventHour":"18:00","dateStart":"2026-12-24T18:00:00","image":"%1main.png"})")
                                         .arg(kPictures));
    // Has to stand before the page is opened, or its first request would find no reply for EV-2.
    backend->on("GET", kSales + "GetAllTicketDetailsByEvent/EV-2").reply(200, "[]");
    details = openEvent(gallery);
    pager = child<PicturePager>(details, "eventPictures");
    EXPECT_EQ(child<QLabel>(pager, "pictureCounter")->text(), QStringLiteral("1 / 3"));
    QTest::mouseClick(child<QAbstractButton>(pager, "nextPictureButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(pager, "pictureCounter")->text(), QStringLiteral("2 / 3"));
    ASSERT_TRUE(waitUntil([&] { return pager->page(1)->isLoaded(); }));
    // Page 0 answers 404 in this gallery too, so a loaded page 1 without the fallback also shows
    // that the pictures are in the expected order.
    EXPECT_FALSE(pager->page(1)->showsFallback());
    // A drag of 100 pixels to the left moves on to the next picture. No move event is sent in
    // between, so the pager has only the press and release positions to go by.
    QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(child<QLabel>(pager, "pictureCounter")->text(), QStringLiteral("3 / 3"));
    // No ticket type: neither the heading nor a row.
    ASSERT_TRUE(waitUntil([&] { return rows(details, "statsTicketList") == 0; }));
    EXPECT_FALSE(shows(details, "statsTicketsHeading"));

    // A failed request keeps the event shown, with the error view below; its retry asks again.
    backend->on("GET", kSales + "GetAllTicketDetailsByEvent/EV-2").reply(500, "oops");
    QTest::mouseClick(child<QAbstractButton>(details, "reloadStatisticsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shows(details, "customErrorWidget"); }));
    EXPECT_TRUE(shows(details, "statsEventName"));
    EXPECT_TRUE(shows(details, "statsEventDates"));
    EXPECT_FALSE(shows(details, "statsTicketsHeading"));
    // The good reply is in place before the click, so the two rows can only come from the request
    // made by the retry.
    backend->on("GET", kSales + "GetAllTicketDetailsByEvent/EV-2").reply(200, kStatistics);
    QTest::mouseClick(child<QAbstractButton>(details, "retryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return rows(details, "statsTicketList") == 2; }));
}

// Creates the document in both languages and reads its text back, then picks another paper size in
// the preview to check that the page size does not follow it.
TEST_F(StatisticsScreensTest, DocumentReadBack)
{
    struct Case {
        const char* language;
        const char* ticket;
        QStringList inOrder;
    };
    // Amounts are rounded to whole units with halves going up: 1499.5 gives 1 500, 3000.4 gives 3
    // 000, 2.5 gives 3 and 7.5 gives 8. Rounding halves to the even number would turn 2.5 into 2
    // and fail. A presale price of 0 is shown as "--", whereas a sold quantity of 0 stays a
    // number, "0 / 20".
    const Case cases[] = {
        {"fr",
         R"({"name":"Standard","preventeprice":200000,"sellingprice":1499.5,"ticketAmount":3000.4,"totalQuantity":12,"quantity":100,"remainingQuantity":88})",
         {"Nom | Standard", "Prix prévente | 200 000 XOF", "Prix normal | 1 500 XOF", "Vendu à | 3 000 XOF",
          "Quantité vendue | 12 / 100", "Quantité restante | 88"}},
        {"en",
         R"({"name":"VIP","preventeprice":0,"sellingprice":2.5,"ticketAmount":7.5,"totalQuantity":0,"quantity":20,"remainingQuantity":20})",
         {"Name | VIP", "Presale price | --", "Normal price | 3 XOF", "Sold at | 8 XOF", "Sold quantity | 0 / 20",
          "Remaining quantity | 20"}},
    };
    for (const Case& c : cases) {
        // Set before the page is opened, so that the page and its document are built in the
        // language of the case.
        AppLocalizations::setActiveLanguage(QString::fromLatin1(c.language));
        StatisticsTicketDetails* details = openTicket(QString::fromUtf8(c.ticket));
        const QByteArray pdf = details->_generatePdf();
        EXPECT_EQ(pdf_tools::pageCount(pdf), 1);
        // A4 in points: 210 mm / 25.4 x 72 = 595.28, and 297 mm gives 841.89 in the same way.
        EXPECT_TRUE(pdf_tools::pageSize(pdf).startsWith(QStringLiteral("595.28 x 841.89"))) << pdf_tools::pageSize(pdf).toStdString();
        // pdftotext writes the vertical rules as nothing, so each row reads "label value", and it
        // joins the two dashes of "- -", whose gap is narrower than its word gap. It writes the
        // narrow gap between the groups of an amount as a plain one.
        QString text = pdf_tools::text(pdf);
        QStringList expected;
        // Each row is taken as a copy because replace changes the string in place and the case is
        // const. "Nom | Standard" becomes "Nom Standard".
        for (QString row : c.inOrder)
            expected << row.replace(QStringLiteral(" | "), QStringLiteral(" "));
        EXPECT_EQ(pdf_tools::outOfOrder(text, expected), "") << text.toStdString();
        pdf_tools::writePreview(pdf, QStringLiteral("statistics-ticket-") + QString::fromLatin1(c.language));

        // Letter chosen in the preview: the document stays A4.
        DocumentPreview* preview = details->preview();
        // The first rendering has to be finished before the format changes; otherwise the count of
        // 2 awaited below could not be put down to the new choice.
        ASSERT_TRUE(waitUntil([&] { return preview->renderCount() == 1; }));
        child<QComboBox>(preview, "previewPageFormat")->setCurrentIndex(1);
        ASSERT_TRUE(waitUntil([&] { return preview->renderCount() == 2; }));
        const QByteArray letter = renderPdf(*preview->document(), QStringLiteral("letter"));
        EXPECT_TRUE(pdf_tools::pageSize(letter).startsWith(QStringLiteral("595.28 x 841.89"))) << pdf_tools::pageSize(letter).toStdString();
        EXPECT_EQ(pdf_tools::pageCount(letter), 1);
        root->navigator().pop();
    }
}

// Shares with and without a system handler, prints from the page and from the preview, and ends
// with a failure of each. The steps build on one another: the counts of shared requests and the
// printer's answer carry over.
TEST_F(StatisticsScreensTest, ShareAndPrint)
{
    // Held by the test as well as given to the page, so the test can read what was printed and
    // make later jobs fail.
    auto printer = std::make_shared<FakeDocumentPrinter>();
    StatisticsTicketDetails* details = openTicket(QString::fromUtf8(
        R"({"name":"Standard","preventeprice":2500,"sellingprice":1500,"ticketAmount":3000,"totalQuantity":12,"quantity":100,"remainingQuantity":88})"));
    details->setDocumentPrinter(printer);

    QTest::mouseClick(child<QAbstractButton>(details, "shareStatisticsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.shared.size() == 1; }));
    EXPECT_EQ(sheet.shared[0].files, QStringList{QDir(shareTemporaryDirectory()).filePath(QStringLiteral("my-document.pdf"))});
    EXPECT_EQ(sheet.shared[0].mimeType, QStringLiteral("application/pdf"));
    // Checks the bytes read while the sheet was being called, not the file as it is now.
    EXPECT_EQ(pdf_tools::pageCount(sheet.documents[0]), 1);
    EXPECT_EQ(root->navigator().findChild<SnackBarMessage*>(), nullptr) << "the system showed the file: nothing to tell";

    // A system without a share handler: the merchant is told where the file is.
    sheet.handled = false;
    QTest::mouseClick(child<QAbstractButton>(details, "shareStatisticsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.shared.size() == 2; }));
    // Built with the platform's own separators, as the message is compared with the folder the way
    // a user of that system would see it.
    const QString folder = QDir::toNativeSeparators(QFileInfo(QDir(shareTemporaryDirectory()).filePath(QStringLiteral("my-document.pdf"))).absolutePath());
    SnackBarMessage* told = nullptr;
    // Looks for the message afresh on each poll and keeps the pointer for the text check below. It
    // must be visible, not merely created.
    ASSERT_TRUE(waitUntil([&] { return (told = root->navigator().findChild<SnackBarMessage*>()) && told->isVisible(); }));
    EXPECT_TRUE(told->text().contains(folder)) << told->text().toStdString();
    // Clears the message and restores the handler, so the printing steps start without leftovers
    // from the sharing ones.
    root->navigator().messages().removeCurrentSnackBar();
    sheet.handled = true;

    // Cancelled dialog: nothing printed; a printer chosen: the page painted on it.
    QTest::mouseClick(child<QAbstractButton>(details, "printStatisticsButton"), Qt::LeftButton);
    // Checked straight after the click, without a wait, so the dialog has to be asked within the
    // click itself. Its answer is still empty here, which stands for cancelling.
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(printer->printed.isEmpty());
    dialog.answer = QStringLiteral("Office");
    // This job is started from the preview's own button, which has to reach the same dialog and
    // the same printer as the button of the page.
    QTest::mouseClick(child<QAbstractButton>(details->preview(), "previewPrintButton"), Qt::LeftButton);
    // An assertion that stops the test, because the lines below index the first job.
    ASSERT_EQ(printer->printed.size(), 1);
    EXPECT_EQ(printer->printed[0].printer, QStringLiteral("Office"));
    EXPECT_EQ(printer->printed[0].pages, 1);
    EXPECT_FALSE(printer->printed[0].raster);

    // Failures are logged and nothing else happens.
    printer->failure = QStringLiteral("the printer Office reported an error");
    QTest::mouseClick(child<QAbstractButton>(details, "printStatisticsButton"), Qt::LeftButton);
    EXPECT_TRUE(logs->contains(QStringLiteral("[STATS-PRINT] the printer Office reported an error")));
    const QString file = QDir(shareTemporaryDirectory()).filePath(QStringLiteral("my-document.pdf"));
    // The file of the earlier shares has to go first, since a folder cannot be created where a
    // file of that name exists.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder in the file's place: it cannot be written
    QTest::mouseClick(child<QAbstractButton>(details, "shareStatisticsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return logs->contains(QStringLiteral("[STATS-SHARE]")); }));
    // Still the two requests from before: when the document cannot be written, the share sheet is
    // not called at all.
    EXPECT_EQ(sheet.shared.size(), 2);
    EXPECT_EQ(root->navigator().currentPage(), details);
    // Removes the folder again, as it would keep every later share from writing its document to
    // this path.
    QDir(file).removeRecursively();
}

// Walks from the events to one event and on to a ticket type in each language, saving pictures at
// every stop. The waits make sure the content is there before a picture is taken.
TEST_F(StatisticsScreensTest, Screenshots)
{
    backend->on("GET", kPictures + "b.png").reply(200, pngPicture(), "image/png");
    for (const char* language : {"fr", "en"}) {
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        // The stored language is set along with the active one, and the wait lets the write finish
        // before a new root is built, so both agree when it starts.
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        // The old root is dropped explicitly; a plain assignment would build the new one while the
        // old one still existed.
        root.reset();
        root = makeAppRoot(network);
        root->show();
        StatisticsScreen* screen = openTab();
        ASSERT_TRUE(waitUntil([&] { return rows(screen, "statisticsEventList") == 2; }));
        const QString suffix = QString::fromLatin1(language);
        saveScreenshots(*root, QStringLiteral("statistics_events_") + suffix);
        // Uses the id EV-1 because its ticket types are served by SetUp. The event is postponed so
        // that the pictures also show the struck dates.
        StatsEventDetails* details = openEvent(event(
            QStringLiteral(R"({"id":"EV-1","name":"Nuit du Jazz","lieu":"Palais des Congrès, Lomé","imagesUrls":["%1b.png"],)"
                           R"("eventHour":"20:00","dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-21T02:00:00","image":"",)"
                           R"("isPostponed":true,"postponedDateStart":"2027-01-09T20:00:00","postponedDateEnd":"2027-01-10T02:00:00"})")
                .arg(kPictures)));
        ASSERT_TRUE(waitUntil([&] { return rows(details, "statsTicketList") == 2; }));
        saveScreenshots(*root, QStringLiteral("statistics_event_details_") + suffix);
        clickRow(child<QListView>(details, "statsTicketList"), 0);
        auto* ticket = qobject_cast<StatisticsTicketDetails*>(root->navigator().currentPage());
        ASSERT_TRUE(ticket);
        // At least one rendering is enough here, since only a filled preview matters and not how
        // often it was drawn.
        ASSERT_TRUE(waitUntil([&] { return ticket->preview()->renderCount() >= 1; }));
        saveScreenshots(*root, QStringLiteral("statistics_ticket_details_") + suffix);
    }
    // TearDown puts back only the active language; the stored one has to be restored here.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}

} // namespace
