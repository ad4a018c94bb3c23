// The printer set-up wizard as a sale on the selling screen offers it, in the main screen against
// the local test backend, the printers being a private cupsd's raw queues: once per screen while
// no printer is stored, never again after "Configurer plus tard", and a queue chosen in it
// receives the receipt of the sale that raised it.
#include "app/presentation/screens/selling/printer_setup_wizard.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/receipt_language.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"

#include "support/printing_sell_screen.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

const QString kA4Queue = QStringLiteral("comptoir-a4");

} // namespace

class PrinterWizardOfferTest : public PrintingSellScreenFixture {
protected:
    static void SetUpTestSuite() { startQueues(kA4Queue, QStringLiteral("office-laserjet")); }
    static void TearDownTestSuite() { stopQueues(); }

    // The wizard on show.
    PrinterSetupWizardSheet* wizard()
    {
        auto* sheet = find<PrinterSetupWizardSheet>("printerSetupWizard");
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }
    // The wizard made while the screen was idle, before any sale offered it.
    PrinterSetupWizardSheet* madeAhead()
    {
        auto* sheet = find<PrinterSetupWizardSheet>("printerSetupWizard");
        return sheet && !sheet->isVisible() ? sheet : nullptr;
    }
    // Opens a new selling screen (the one before goes with its main screen).
    void openNewScreen()
    {
        root.reset();
        open();
        receipts = std::make_unique<QSignalSpy>(&state(), &SellProductsScreenState::saleReceiptFinished);
    }
    // A sale whose receipt finds no printer; true when it offered the wizard.
    bool sellOffers(const QString& salesId)
    {
        const qsizetype finished = receipts->size();
        state().setState([&] { state().printerSheet().hide(); });
        sell(QStringLiteral("03"), salesId);
        const bool offered = waitUntil([&] { return wizard() != nullptr || receipts->size() > finished; }) && wizard();
        return offered;
    }
    // The receipt's step after the wizard ends in the printer sheet (no printer stored).
    void expectThePrinterSheet()
    {
        EXPECT_TRUE(waitUntil([&] { return state().printerSheet().shown(); }));
        // The sheet says that no printer is set up, naming the system truly; no message after the sale.
        auto* notice = root->navigator().findChild<QLabel*>(QStringLiteral("printerSheetNoPrinter"));
        EXPECT_TRUE(waitUntil([&] { return notice && notice->isVisible(); }));
        EXPECT_EQ(notice ? notice->text() : QString(), SellProductsScreenState::noPrinterText());
        EXPECT_FALSE(snackShows(SellProductsScreenState::noPrinterText()));
#ifndef Q_OS_WIN
        EXPECT_FALSE(SellProductsScreenState::noPrinterText().contains(QStringLiteral("Windows")));
#endif
    }
    bool dismissedForGood()
    {
        return QCoro::waitFor(LocalStorage(StorageKeys::printerSetupWizardDismissed).getData()).toBool();
    }

    std::unique_ptr<QSignalSpy> receipts;
};

TEST_F(PrinterWizardOfferTest, TheWizardIsOfferedOncePerScreenUntilPostponedForGood)
{
    openNewScreen();
    ASSERT_TRUE(sellOffers(QStringLiteral("S-1")));
    ASSERT_TRUE(waitUntil([&] { return wizard()->windowsPrinters().contains(kA4Queue); }));
    // The sale's message has gone before the picture is taken.
    waitUntil([&] {
        for (QWidget* message : root->navigator().findChildren<SnackBarMessage*>())
            if (message->isVisible())
                return false;
        return true;
    }, 8000);
    saveScreenshots(*root, QStringLiteral("sell_printer_wizard"));

    // Sent away without an answer: nothing stored, not offered again by this screen.
    root->navigator().maybePop();
    expectThePrinterSheet();
    EXPECT_FALSE(dismissedForGood());
    EXPECT_FALSE(sellOffers(QStringLiteral("S-2")));
    expectThePrinterSheet();

    // The next screen offers it again; "Configurer plus tard" postpones it for good.
    openNewScreen();
    ASSERT_TRUE(sellOffers(QStringLiteral("S-3")));
    auto* later = find("printerWizardLater");
    ASSERT_TRUE(later && later->isVisible());
    later->click();
    ASSERT_TRUE(waitUntil([&] { return dismissedForGood(); }));
    expectThePrinterSheet();
    openNewScreen();
    EXPECT_FALSE(sellOffers(QStringLiteral("S-4")));
    expectThePrinterSheet();
}

// The wizard is made while the screen is idle and the sale that offers it shows that one, the
// system's printers listed as it shows; once it has left, nothing of it is kept.
TEST_F(PrinterWizardOfferTest, TheWizardMadeAheadIsTheOneTheSaleShows)
{
    openNewScreen();
    ASSERT_TRUE(waitUntil([&] { return madeAhead() != nullptr; }));
    const QPointer<PrinterSetupWizardSheet> ahead = madeAhead();
    ASSERT_TRUE(sellOffers(QStringLiteral("S-1")));
    EXPECT_EQ(wizard(), ahead.data());
    EXPECT_TRUE(waitUntil([&] { return wizard()->windowsPrinters().contains(kA4Queue); }));
    root->navigator().maybePop();
    expectThePrinterSheet();
    EXPECT_TRUE(waitUntil([&] { return ahead.isNull(); }));
    EXPECT_FALSE(sellOffers(QStringLiteral("S-2")));
}

// In the smallest window the way out is in sight, unscrolled, with the sale's message shown (the
// pictures show where that message goes); the wizard speaks of this system's printers, not of
// Windows'. The window shrinks after the wizard was made for the larger one.
TEST_F(PrinterWizardOfferTest, InTheSmallestWindowTheWayOutIsInSight)
{
    openNewScreen();
    ASSERT_TRUE(waitUntil([&] { return madeAhead() != nullptr; }));
    root->resize(kSmallestWindowContent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sellOffers(QStringLiteral("S-1")));
    auto* later = find("printerWizardLater");
    ASSERT_NE(later, nullptr);
    const auto laterArea = [&] { return QRect(later->mapTo(root.get(), QPoint()), later->size()); };
    // The sheet has risen to its place.
    ASSERT_TRUE(waitUntil([&] { return later->isVisible() && root->rect().contains(laterArea()); }));
    QTest::qWait(400);
    EXPECT_TRUE(root->rect().contains(laterArea()));
    saveScreenshots(*root, QStringLiteral("sell_printer_wizard_with_message"));
#ifndef Q_OS_WIN
    EXPECT_FALSE(find<QLabel>("printerWizardNoPrinter")->text().contains(QStringLiteral("Windows")));
#endif
}

TEST_F(PrinterWizardOfferTest, AQueueNamedA4SavedAsATicketPrinterGetsTheSaleTicketUnchanged)
{
    openNewScreen();
    ASSERT_TRUE(sellOffers(QStringLiteral("S-1")));
    ASSERT_TRUE(waitUntil([&] { return wizard()->windowsPrinters().contains(kA4Queue); }));
    auto* box = find<QComboBox>("printerWizardPrinterBox");
    const int row = box->findText(kA4Queue);
    ASSERT_GE(row, 0);
    box->setCurrentIndex(row);
    emit box->activated(row);
    EXPECT_EQ(wizard()->printerType(), "ticket");
    find("printerWizardSave")->click();

    // The merchant's type wins over the name.
    const QByteArray ticket = nextJob(queues().ticketDevice());
    EXPECT_EQ(QCoro::waitFor(WindowsRawPrinterService::getPreferredPrinter()), kA4Queue);
    EXPECT_EQ(QCoro::waitFor(WindowsRawPrinterService::getPrinterMode()), "ticket");
    EXPECT_TRUE(QCoro::waitFor(WindowsRawPrinterService::isPrinterModeChosen()));
    EXPECT_TRUE(snackShows(QStringLiteral("Imprimante configuree: ") + kA4Queue));
    EXPECT_FALSE(queues().officeDevice().hasPendingConnections());

    ReceiptTicketData expected;
    expected.saleReference = QStringLiteral("SRV-REF");
    expected.date = *rec::parseIsoDate(QString::fromLatin1(kAnswerDate));
    expected.sellerName = QStringLiteral("Ama");
    expected.lines = {ReceiptLineItem{QStringLiteral("Produit P-1"), 1, 5000, {}}};
    expected.subtotal = 5000;
    expected.total = 5000;
    expected.amountReceived = 5000;
    expected.footerMessage = QStringLiteral("MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !");
    const EscPosReceiptLayout layout(QCoro::waitFor(ReceiptLayoutSettings::load()), ReceiptLanguage::french,
                                     CapabilityProfile::loadForReceipts());
    EXPECT_EQ(ticket.toHex(' ').toStdString(),
              layout.build(expected, ReceiptMerchant::fromSession(signedInRecord())).toHex(' ').toStdString());
    EXPECT_TRUE(waitUntil([&] { return receipts->size() == 1; }));
    EXPECT_EQ(receipts->first().first().toBool(), true);
    EXPECT_FALSE(state().printerSheet().shown());
}
