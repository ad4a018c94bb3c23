// A receipt sent through the print dispatch reaches the printer byte for byte: real CUPS raw
// queues of a private cupsd (the ticket, and the A4 document through Qt Print Support) and a
// serial line made of socat pseudo-terminals (the ticket and its copy).
#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/printer_last_config_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "support/pdf_tools.h"
#include "support/private_cups_server.h"
#include "support/receipt_samples.h"
#include "support/socat_pty_pair.h"
#include "support/temp_store.h"
#include "app/data/signed_in_session.h"

#include <QTcpServer>

#include <qcoro/qcorotask.h>

namespace {

// The names matter beyond telling the queues apart: no printer mode is set in these tests, so the
// route follows from the queue's name, this one to the raw ticket and the other to the A4
// document.
const QString kTicketQueue = QStringLiteral("receipt");
const QString kOfficeQueue = QStringLiteral("office-laserjet");

// The ticket of a receipt as the ESC/POS layout writes it with the stored settings.
QByteArray ticketOf(const ReceiptTicketData& receipt)
{
    // The expected bytes come from the same layout, settings and session that the service uses, so
    // these tests check the delivery and not the layout. It must be called while the test's
    // session is still signed in.
    const EscPosReceiptLayout layout(QCoro::waitFor(ReceiptLayoutSettings::load()), ReceiptLanguage::french,
                                     CapabilityProfile::loadForReceipts());
    return layout.build(receipt, ReceiptMerchant::fromSession(signedInRecord()));
}

// Prints through the service with the system's real parts and blocks until it is done, so the
// local screen and service outlive the task. Reaching the "not configured" callback fails the
// test, whatever the print returns.
bool print(const ReceiptTicketData& receipt, bool doublePrint)
{
    QWidget screen;
    ReceiptPrintService service(ReceiptPrintService::Parts::system());
    bool notConfigured = false;
    const bool printed =
        QCoro::waitFor(service.printReceipt(&screen, receipt, doublePrint, [&] { notConfigured = true; }));
    EXPECT_FALSE(notConfigured);
    return printed;
}

} // namespace

// The private print server is started once and shared by all tests of the suite, while the store,
// the language and the session are set anew for each test.
class ReceiptDispatchDeliveryTest : public TempStoreTest {
protected:
    static void SetUpTestSuite()
    {
        s_queues = new TicketAndOfficeQueues;
        // The result is not checked here but in requireCups(), so the serial test can run on a
        // machine without cupsd.
        s_queues->start(kTicketQueue, kOfficeQueue);
    }
    static void TearDownTestSuite() { delete s_queues; }

    void SetUp() override
    {
        TempStoreTest::SetUp();
        // Must agree with the French that ticketOf() asks for, or the expected and the received
        // ticket would differ in their texts.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        currentDeviceType = DeviceType::generic;
        ResultModel session;
        session.beneficiaryName = QStringLiteral("Boutique Awa");
        session.address = QStringLiteral("Rue 12, Lomé");
        // The merchant's name and address on the receipt come from this session. It is one object
        // for the whole process, so TearDown() empties it for the tests that follow.
        SignedInSession::instance().replace(session);
    }
    void TearDown() override { SignedInSession::instance().replace(std::nullopt); }

    void requireCups()
    {
        // A machine without cupsd is reported as a skip, whereas a cupsd that is installed but
        // does not get ready is a failure with its error text.
        if (s_queues->isCupsMissing())
            GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(s_queues->isReady()) << s_queues->error().toStdString();
    }

    // Static because SetUpTestSuite() and TearDownTestSuite() run without a fixture object.
    static inline TicketAndOfficeQueues* s_queues = nullptr;
};

TEST_F(ReceiptDispatchDeliveryTest, ATicketPrinterOfTheSpoolerGetsTheTicketUnchanged)
{
    requireCups();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kTicketQueue));
    ASSERT_TRUE(print(sampleSale(), false));
    // The ticket holds control bytes, so both sides are compared as spaced hex, which keeps a
    // mismatch readable in the test output.
    EXPECT_EQ(receiveOneJob(s_queues->ticketDevice()).toHex(' ').toStdString(), ticketOf(sampleSale()).toHex(' ').toStdString());
}

TEST_F(ReceiptDispatchDeliveryTest, AnOfficePrinterGetsTheDocumentThroughThePrintingService)
{
    requireCups();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kOfficeQueue));
    // Nobody chose a mode in this test, so "a4" has to follow from the queue's name. Checking it
    // first tells a wrong mode from a failed delivery.
    ASSERT_EQ(QCoro::waitFor(WindowsRawPrinterService::getPrinterMode()), QStringLiteral("a4"));
    ASSERT_TRUE(print(sampleSale(), false));
    const QByteArray job = receiveOneJob(s_queues->officeDevice());
    // The job must arrive as a PDF document; ticket bytes on this queue would mean the wrong route
    // was taken.
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(64).toStdString();
    pdf_tools::writePreview(job, QStringLiteral("receipt-a4-through-cups"));
    // The texts must be found in this order; an empty result means that none is missing or
    // misplaced. The amounts fit together: 3 at 1 250 make 3 750, and 1.5 at 1 000 make 1 500.
    EXPECT_EQ(pdf_tools::outOfOrder(pdf_tools::text(job),
                                    {"Boutique Awa", "No Ticket : V-0042", "Riz parfumé 5kg 3 1 250 3 750",
                                     "Huile 1.5 1 000 1 500", "Total TTC : 10 500", "Monnaie : 1 500", "MERCI DE VOTRE"}),
              "");
}

TEST_F(ReceiptDispatchDeliveryTest, ASerialTicketPrinterGetsTheTicketAndItsCopy)
{
    SocatPtyPair line;
    ASSERT_TRUE(line.isReady()) << line.error().toStdString();
    // The reader is opened before the print, so the far end of the line is there when the first
    // byte is sent.
    PtyReader printer(line);
    ASSERT_TRUE(printer.isOpen());
    // The spooler's printer is tried only after the serial port, which was configured last.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("pos-not-installed")));
    QCoro::waitFor(WindowsRawPrinterService::setPreferredBtComPort(line.sendEnd()));
    // The same 3 is used in the expected ending below; changing one without the other breaks the
    // comparison.
    QCoro::waitFor(LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines).setData(qlonglong(3)));

    ASSERT_TRUE(print(sampleSale(), true));
    // On the serial route the end of the ticket is rewritten to the stored number of feed lines,
    // so the plain layout bytes would not match here, unlike on the spooler's raw queue.
    const auto onTheLine = [](const ReceiptTicketData& receipt) {
        return WindowsRawPrinterService::normalizeBluetoothTicketEnding(ticketOf(receipt), false, 3);
    };
    // The receipt comes first and the copy, made with copyWith(), second. Each has its own ending,
    // and nothing may stand before, between or after them.
    EXPECT_EQ(printer.takeEverythingSent().toHex(' ').toStdString(),
              (onTheLine(sampleSale()) + onTheLine(sampleSale().copyWith())).toHex(' ').toStdString());
}
