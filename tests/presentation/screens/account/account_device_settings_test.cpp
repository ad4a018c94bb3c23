// The printer, customer display and receipt settings of the account screen, through its widgets:
// a private cupsd with two raw queues stands for the spooler, socat pseudo-terminals for the
// serial printer and the display.
#include "app/presentation/screens/account/account_screen.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/printer_transport_order.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "platform/raw_spooler.h"
#include "platform/serial_port_registry.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/printing_fakes.h"
#include "support/screenshots.h"
#include "support/private_cups_server.h"
#include "support/socat_pty_pair.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTcpServer>
#include <QTest>

#include <optional>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// The queue names carry meaning. The printer list puts HP_LaserJet ahead of POS_58, and the screen
// guesses the mode "a4" from the name HP_LaserJet. Renaming either queue changes which row the
// first test picks and which mode it expects.
const QString kTicketQueue = QStringLiteral("POS_58");
const QString kOfficeQueue = QStringLiteral("HP_LaserJet");

// The serial ports the OS would list: the test's pseudo-terminals.
class ListedPorts final : public platform::SerialPortRegistry {
public:
    // Open to the tests, which change it while a screen is up. The services hold this same object,
    // so the next click on a chooser works from the new list without reopening the screen.
    QStringList ports;
    QList<Device> devices() override
    {
        QList<Device> list;
        for (const QString& port : ports)
            list << Device{QStringLiteral("rfcomm"), port};
        return list;
    }
    // No port has a device name, so the screen falls back on the port itself: the serial test
    // finds the same path stored as both address and name.
    std::optional<QString> bluetoothDeviceName(const QString&) override { return std::nullopt; }
};

// Blocks on the coroutine while the event loop keeps turning, so the screen's own work may advance
// during a read. A key that was never written or has been removed comes back as an invalid
// QVariant, which is how the tests check that a setting is forgotten.
QVariant stored(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

// Writes a setting without going through the screen. An open screen is not told, so a test stores
// before open() or makes the screen read again.
void store(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

} // namespace

// Drives one account screen by object names and checks three outcomes: the stored settings, the
// message on show, and the bytes that reach a printer or display. Tests look widgets up again
// after each change instead of keeping pointers, because a choice can add and remove parts of a
// section.
class AccountDeviceSettingsTest : public BackendTest {
protected:
    static void SetUpTestSuite()
    {
        // One spooler serves the whole suite and lives until TearDownTestSuite. Jobs outlast the
        // step that sent them, so a test has to take each job it prints before it looks for the
        // next.
        s_queues = new TicketAndOfficeQueues;
        s_queues->start(kTicketQueue, kOfficeQueue);
    }
    static void TearDownTestSuite() { delete s_queues; }

    void SetUp() override
    {
        BackendTest::SetUp();
        // Two values here are used further on: B-7 is part of the cash register address answered
        // below, and "Chez Awa" is the name the customer display greets with.
        SignedInSession::instance().replace(ResultModel::fromJson(
            QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-account","beneficiaryId":"B-7","beneficiaryName":"Chez Awa"})")));
        // The screen asks for these when it opens. The balance answer is the one open() waits for,
        // so without it each open() would run into its time limit and fail.
        backend->on("GET", kApi + "BeneficiarySales/KnowIfPosInPauseOrNot").reply(200, "true");
        backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "2.5");
        backend->on("GET", kApi + "Beneficiarys/GetIsAutomaticCashRegister/B-7").reply(200, "false");
        // A single list for both consumers: the Windows printer service gets it here and the
        // display service below, so one assignment to ports->ports reaches both sections.
        ports = std::make_shared<ListedPorts>();
        windows = std::make_shared<WindowsRawPrinterService>(platform::createRawSpooler(), ports);
        connector = std::make_shared<FakeBluetoothConnector>();
        // The display service is a process-wide instance, so what is set here would carry over to
        // later tests. TearDown takes it back.
        CustomerDisplayService::instance().setSerialPorts(ports);
    }
    void TearDown() override
    {
        // The widgets go first, while the services, the ports and the backend they work with are
        // still in place.
        root.reset();
        CustomerDisplayService::instance().setSerialPorts(nullptr);
        BackendTest::TearDown();
    }

    void requireCups()
    {
        if (s_queues->isCupsMissing())
            GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(s_queues->isReady()) << s_queues->error().toStdString();
    }

    // The account tab alone on a fresh root, with the section `entry` open.
    AccountScreen* open(const QString& entry)
    {
        // Destroys the previous root before the next one is made, so two account screens never
        // exist side by side. Pointers to widgets from an earlier open() are dead from here on.
        root.reset();
        root = makeAppRoot(network);
        // The printer service and the connector are shared with the test, which can therefore
        // inspect them afterwards. The display service is passed as a plain pointer to the
        // instance that outlives the screen.
        screen = new AccountScreen(BeneficiaryType::pos, {windows, connector, &CustomerDisplayService::instance()});
        root->navigator().pushAndRemoveAll(screen);
        // EXPECT and not ASSERT, because ASSERT_ macros need a function returning void. The screen
        // is returned even when the balance never came.
        EXPECT_TRUE(waitUntil([&] { return screen->isBalanceLoaded(); }));
        // The header button of a section is named after the section: "windowsPrinterEntry" gives
        // "windowsPrinterEntryHeader". An empty name leaves the sections as they are at the start.
        if (!entry.isEmpty())
            click(entry + QStringLiteral("Header"));
        return screen;
    }

    // The named widget of the screen's newest build.
    template <typename T = QWidget>
    T* find(const QString& name)
    {
        // Looks the name up again on each round, so a widget built in answer to the last click is
        // found as soon as it exists. When time runs out the result is null, which callers check
        // before use.
        T* found = nullptr;
        waitUntil([&] {
            QCoreApplication::processEvents();
            found = screen->findChild<T*>(name);
            return found != nullptr;
        });
        return found;
    }
    bool has(const QString& name)
    {
        // A short fixed wait and a single look, where find() would sit out its whole limit on a
        // widget that is rightly missing. qWait also carries out pending deleteLater calls, so
        // replaced widgets are gone by then. Hidden widgets count as present.
        QTest::qWait(20);
        return screen->findChild<QWidget*>(name) != nullptr;
    }
    void click(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // A disabled button ignores click(), and a hidden one still takes it, so this also reaches
        // buttons in a closed section. A failed ASSERT leaves only this helper and the test goes
        // on.
        button->click();
    }
    void choose(const QString& list, const QVariant& value)
    {
        auto* box = find<QComboBox>(list);
        ASSERT_NE(box, nullptr) << list.toStdString();
        // Entries are chosen by their stored value, not by the text shown, and findData gives -1
        // for a value the list lacks.
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        box->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is sent by
        // hand. It goes out even when the index did not change, which lets a test choose the
        // current entry again to make the screen react.
        emit box->activated(index);
        QTest::qWait(20);
    }
    // A missing list gives an invalid QVariant, so the comparison in the test fails instead of a
    // null pointer being followed.
    QVariant shownValue(const QString& list) { return find<QComboBox>(list) ? find<QComboBox>(list)->currentData() : QVariant(); }
    // The entries of an open pick dialog.
    QStringList entries(const QString& dialog)
    {
        // Dialogs are searched for under the navigator, not under the screen, because they lie
        // above the page. If the list is not there at once it is waited for; if it never comes,
        // the result is empty.
        auto* list = root->navigator().findChild<QListView*>(dialog + QStringLiteral("List"));
        if (!list && waitUntil([&] { return root->navigator().findChild<QListView*>(dialog + QStringLiteral("List")); }))
            list = root->navigator().findChild<QListView*>(dialog + QStringLiteral("List"));
        QStringList titles;
        for (int row = 0; list && row < list->model()->rowCount(); ++row)
            titles << list->model()->index(row, 0).data().toString();
        return titles;
    }
    void pick(const QString& dialog, int row)
    {
        auto* list = root->navigator().findChild<QListView*>(dialog + QStringLiteral("List"));
        ASSERT_NE(list, nullptr);
        // Sends the list's clicked signal for the row, as a mouse click would. It looks for the
        // list once without waiting, so where a dialog may take time to open, call entries()
        // first.
        emit list->clicked(list->model()->index(row, 0));
    }
    void press(const QString& dialogButton)
    {
        QAbstractButton* button = nullptr;
        // The lambda assigns and tests in one go: it stores the button it finds and turns true
        // once that is not null.
        ASSERT_TRUE(waitUntil([&] { return (button = root->navigator().findChild<QAbstractButton*>(dialogButton)); }))
            << dialogButton.toStdString();
        button->click();
    }
    QString message() const
    {
        // Anything other than a snack bar, or nothing at all, casts to null and reads as an empty
        // text.
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    bool messageIs(const QString& text)
    {
        // Compares with the message on show now, including one left by an earlier step. Two steps
        // in a row with the same text could not be told apart, so the steps below expect different
        // texts or wait for each in turn.
        return waitUntil([&] { return message() == text; });
    }

    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    // Not owned: the page belongs to the navigator inside root and is gone once root is reset.
    AccountScreen* screen = nullptr;
    std::shared_ptr<ListedPorts> ports;
    std::shared_ptr<WindowsRawPrinterService> windows;
    std::shared_ptr<FakeBluetoothConnector> connector;

    static inline TicketAndOfficeQueues* s_queues = nullptr;
};

// Follows one printer from "none chosen" to removal. The order matters: later steps rely on the
// printer, the mode and the margin set by earlier ones.
TEST_F(AccountDeviceSettingsTest, TheWindowsPrinterIsChosenShapedTestedAndRemoved)
{
    requireCups();
    // Written before open() so that the sliders start from them. They are values the page options
    // do not show as stored, which is what the slider checks below are about.
    store(StorageKeys::winA5MarginMm, 0.0);
    store(StorageKeys::winA5ScalePct, 150.0);
    open(QStringLiteral("windowsPrinterEntry"));
    EXPECT_EQ(shownValue("winPrinterMode"), "ticket");
    EXPECT_FALSE(has("winA4PaperSize"));

    // Without a printer the raw test names the missing printer's code.
    click("windowsRawTestPrint");
    EXPECT_TRUE(messageIs("Erreur RAW (code 1801)")) << message().toStdString();

    click("windowsPrinterChooser");
    // The office queue is listed first although start() was given it second, so row 0, picked
    // next, is HP_LaserJet.
    EXPECT_EQ(entries("windowsPrinterDialog"), (QStringList{kOfficeQueue, kTicketQueue}));
    pick("windowsPrinterDialog", 0);
    EXPECT_TRUE(messageIs("Imprimante configurée: HP_LaserJet\nVeuillez sélectionner le type d'imprimante (Ticket/A4) ci-dessus"))
        << message().toStdString();
    EXPECT_EQ(stored(StorageKeys::winPrinterName), kOfficeQueue);
    EXPECT_EQ(stored(StorageKeys::printerLastConfigType), "windows_raw");
    // Polled, because the mode list may change after the message is already up. The test has
    // stored no mode so far, so "a4" can come only from the name.
    EXPECT_TRUE(waitUntil([&] { return shownValue("winPrinterMode") == "a4"; })) << "the mode guessed from the name";
    EXPECT_EQ(find<QAbstractButton>("windowsPrinterChooser")->text(), kOfficeQueue);

    // A4 shows the paper list; A5 the page options, the stored margin 0 as 12 and scale 150 as 110.
    EXPECT_EQ(shownValue("winA4PaperSize"), "a4");
    EXPECT_FALSE(has("winA5Margin"));
    // The page options exist for A5 alone: the margin slider was absent under "a4" just above and
    // has to be there after this choice.
    choose("winA4PaperSize", "a5");
    ASSERT_NE(find<QSlider>("winA5Margin"), nullptr);
    EXPECT_EQ(find<QSlider>("winA5Margin")->value(), 12);
    EXPECT_EQ(find<QLabel>("winA5MarginValue")->text(), "12 mm");
    EXPECT_EQ(find<QSlider>("winA5Scale")->value(), 110);
    EXPECT_EQ(find<QLabel>("winA5ScaleValue")->text(), "110 %");
    EXPECT_TRUE(has("winA5AutofitSwitch"));
    // The slider works in whole numbers while the setting is stored as a double, so 20 is expected
    // back as 20.0. This value is checked again after the removal.
    find<QSlider>("winA5Margin")->setValue(20);
    EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::winA5MarginMm) == QVariant(20.0); }));
    choose("winPrinterMode", "ticket");
    EXPECT_TRUE(waitUntil([&] { return !has("winA4PaperSize") && !has("winA5Margin") && !has("winA5AutofitSwitch"); }));
    EXPECT_TRUE(QCoro::waitFor(WindowsRawPrinterService::isPrinterModeChosen())) << "the user's mode wins over a guess";

    // The raw test reaches the queue byte for byte; the ticket test carries the test ticket.
    click("windowsRawTestPrint");
    // Compared as hex so that a difference can be read in the output. The bytes 54 45 53 54 20 52
    // 41 57 are the text "TEST RAW" in ASCII. Taking this job also clears the way for the ticket
    // job read next.
    EXPECT_EQ(receiveOneJob(s_queues->officeDevice()).toHex(' ').toStdString(), "1b 40 54 45 53 54 20 52 41 57 0d 0a 1d 56 41 00");
    EXPECT_TRUE(messageIs("Test RAW envoyé"));
    click("windowsTestPrint");
    const QByteArray ticket = receiveOneJob(s_queues->officeDevice());
    EXPECT_TRUE(ticket.startsWith("\x1B\x40")) << ticket.toHex(' ').toStdString();
    for (const char* text : {"TICKET TEST", "Brivo Dezidu", "Impression OK", "--------------------------------"})
        EXPECT_TRUE(ticket.contains(text)) << text;
    // The ending is compared as a whole: the feed command with 2, five more line feeds, then the
    // cut. Nothing may follow the cut.
    EXPECT_TRUE(ticket.endsWith(QByteArray("\x1B\x64\x02\n\n\n\n\n\x1D\x56\x30"))) << ticket.toHex(' ').toStdString();
    EXPECT_TRUE(messageIs("Ticket envoyé à l'imprimante"));

    // The list shows the table the receipts use: CP850 while none is stored, then the one chosen.
    EXPECT_EQ(shownValue("windowsCodeTable"), "CP850");
    choose("windowsCodeTable", "CP1252");
    EXPECT_TRUE(messageIs("Codepage: CP1252"));
    EXPECT_EQ(stored(StorageKeys::winPrinterCodepage), "CP1252");
    EXPECT_TRUE(waitUntil([&] { return shownValue("windowsCodeTable") == "CP1252"; }));
    // Stored behind the screen's back, under another name. The mode is "ticket" already, so the
    // next line changes nothing by itself; it makes the screen read its settings again.
    store(StorageKeys::winPrinterCodepage, QStringLiteral("PC850"));
    choose("winPrinterMode", "ticket");
    EXPECT_TRUE(waitUntil([&] { return shownValue("windowsCodeTable") == "CP850"; })) << "another name of a table";

    // Removal asks first; only "Supprimer" forgets the printer, its table, mode and paper.
    click("winPrintDirectSwitch");
    EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::winPrintDirect) == QVariant(true); }));
    click("windowsPrinterRemove");
    press("windowsRemoveDialogCancel");
    // Nothing can be polled for when nothing should happen, so a removal started by mistake gets
    // 50 ms to show itself before the check.
    QTest::qWait(50);
    EXPECT_EQ(stored(StorageKeys::winPrinterName), kOfficeQueue);
    click("windowsPrinterRemove");
    press("windowsRemoveDialogConfirm");
    EXPECT_TRUE(messageIs("Configuration imprimante supprimée"));
    for (const char* key : {StorageKeys::winPrinterName, StorageKeys::winPrinterCodepage, StorageKeys::winPrinterMode,
                            StorageKeys::winA4PaperSize})
        EXPECT_FALSE(stored(key).isValid()) << key;
    // These three outlive the printer: direct printing, the A5 margin, and the last configuration
    // type. The serial printer's removal differs in the last, which it clears.
    EXPECT_EQ(stored(StorageKeys::winPrintDirect), QVariant(true));
    EXPECT_EQ(stored(StorageKeys::winA5MarginMm), QVariant(20.0));
    EXPECT_EQ(stored(StorageKeys::printerLastConfigType), "windows_raw");
    EXPECT_TRUE(waitUntil([&] { return find<QAbstractButton>("windowsPrinterChooser")->text() == "Choisir"; }));
}

// Follows a serial printer through choice, printing, the loss of its port and removal, then checks
// that receipts no longer reach the port.
TEST_F(AccountDeviceSettingsTest, TheSerialPrinterIsChosenTestedAndRemovedForGood)
{
    // Held in an optional so that the test can end the pair midway, which makes the port
    // disappear, and later start another in its place.
    std::optional<SocatPtyPair> pair(std::in_place);
    ASSERT_TRUE(pair->isReady()) << pair->error().toStdString();
    const QString port = pair->sendEnd();
    open(QStringLiteral("bluetoothPrinterEntry"));
    EXPECT_FALSE(has("bluetoothAutoCutSwitch"));
    click("bluetoothPortChooser");
    // The system the program runs on is named, as the merchant's settings name it.
    EXPECT_TRUE(messageIs(QStringLiteral("Aucun port COM détecté. Jumelez d'abord l'imprimante via les Paramètres Bluetooth de Linux."))) << message().toStdString();

    // The screen stays open: the same click that found no port a moment ago now finds one.
    ports->ports = {port};
    click("bluetoothPortChooser");
    EXPECT_EQ(entries("bluetoothPortDialog"), QStringList{port});
    pick("bluetoothPortDialog", 0);
    EXPECT_TRUE(messageIs("Imprimante Bluetooth configurée sur " + port)) << message().toStdString();
    // One pick writes four settings: the port for the serial path, address and name for the
    // Bluetooth path, and the kind of printer configured last. The removal below has to undo them
    // all.
    EXPECT_EQ(stored(StorageKeys::winBtComPort), port);
    EXPECT_EQ(stored(StorageKeys::bluetoothPrinterAddress), port);
    EXPECT_EQ(stored(StorageKeys::bluetoothPrinterName), port);
    EXPECT_EQ(stored(StorageKeys::printerLastConfigType), "windows_bt_com");
    EXPECT_EQ(find<QLabel>("bluetoothConfiguredValue")->text(), port);
    EXPECT_EQ(find<QAbstractButton>("bluetoothPortChooser")->text(), "Changer d'imprimante");
    EXPECT_EQ(shownValue("bluetoothBottomFeed"), 1) << "the default once read";

    // The ticket arrives with its ending rewritten for the bottom feed and the auto-cut.
    choose("bluetoothBottomFeed", 0);
    EXPECT_TRUE(messageIs("Marge bas ticket: 0 lignes"));
    // Zero is a choice of its own and is stored as such; it does not count as "not set", which
    // would show 1.
    EXPECT_EQ(stored(StorageKeys::bluetoothTicketBottomFeedLines), QVariant(qlonglong(0)));
    choose("bluetoothBottomFeed", 3);
    // Its message comes once the choice is stored: waited for, so that it cannot replace the
    // test print's own message below.
    EXPECT_TRUE(messageIs("Marge bas ticket: 3 lignes"));
    click("bluetoothAutoCutSwitch");
    EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::winBtAutoCut) == QVariant(true); }));
    {
        // Opened before the print so that it is listening when the bytes come. Its scope ends
        // before the pair is reset further down.
        PtyReader reader(*pair);
        ASSERT_TRUE(reader.isOpen());
        click("bluetoothTestPrint");
        // The message comes first and the read second: once the screen reports the test as sent,
        // the bytes are there to be taken.
        ASSERT_TRUE(messageIs("Test envoyé à l'imprimante")) << message().toStdString();
        const QByteArray ticket = reader.takeEverythingSent();
        EXPECT_TRUE(ticket.startsWith("\x1B\x40")) << ticket.toHex(' ').toStdString();
        for (const QByteArray& text : {QByteArray("TEST IMPRESSION"), port.toLatin1(), QByteArray("Impression OK")})
            EXPECT_TRUE(ticket.contains(text)) << text.toStdString();
        // Three line feeds after "OK" for the chosen bottom feed of 3, then the cut because
        // auto-cut is on. With the feed at 0, the cut would follow the text directly.
        EXPECT_TRUE(ticket.endsWith(QByteArray("OK\n\n\n\x1D\x56\x01"))) << ticket.toHex(' ').toStdString();
    }

    // Type A4 puts the paper list in place of the bottom margin.
    choose("bluetoothPrinterType", "a4");
    EXPECT_TRUE(waitUntil([&] { return has("bluetoothPaperSize") && !has("bluetoothBottomFeed"); }));
    EXPECT_EQ(shownValue("bluetoothPaperSize"), "a4");

    // A port that is gone answers with its error code.
    pair.reset();
    click("bluetoothTestPrint");
    EXPECT_TRUE(waitUntil([&] { return message().startsWith("Erreur COM port: "); })) << message().toStdString();
    // The start of the message alone would also match a code of 0, so this makes sure that a real
    // error code was carried into the text.
    EXPECT_NE(message(), "Erreur COM port: 0");

    // The removal forgets the port too: no receipt goes to the removed printer.
    pair.emplace();
    // The new pair may have another path, hence newPort. It is stored directly through both
    // services, so the removal is tried on a printer whose port works: a silent port afterwards
    // then means that nothing was sent, not that nothing could be.
    ASSERT_TRUE(pair->isReady());
    const QString newPort = pair->sendEnd();
    QCoro::waitFor(BluetoothPrinterService::setPreferredPrinter(newPort, newPort));
    QCoro::waitFor(WindowsRawPrinterService::setPreferredBtComPort(newPort));
    click("bluetoothPrinterRemove");
    EXPECT_TRUE(messageIs("Configuration supprimée"));
    // The removal also ends the Bluetooth connection, once.
    EXPECT_EQ(connector->disconnects, 1);
    for (const char* key : {StorageKeys::bluetoothPrinterAddress, StorageKeys::bluetoothPrinterName,
                            StorageKeys::bluetoothPrinterType, StorageKeys::winBtComPort, StorageKeys::printerLastConfigType})
        EXPECT_FALSE(stored(key).isValid()) << key;
    // Auto-cut is a preference and survives the removal, although its switch disappears together
    // with the printer.
    EXPECT_EQ(stored(StorageKeys::winBtAutoCut), QVariant(true));
    EXPECT_TRUE(waitUntil([&] { return !has("bluetoothAutoCutSwitch") && !has("bluetoothConfigured"); }));
    {
        PtyReader reader(*pair);
        ASSERT_TRUE(reader.isOpen());
        QStringList notices;
        // Collects the notices in a list instead of showing them. The lambda refers to the local
        // list, so the previous presenter is put back before that list goes out of scope.
        const auto previous = print_notice::setPresenter([&](QWidget*, const QString& text) { notices << text; });
        // Asks the real transport order to print. With no configuration left it has to report
        // failure, write nothing to the live port, and tell the user once.
        EXPECT_FALSE(QCoro::waitFor(PrinterTransportOrder(windows, connector).send("receipt\n", screen)));
        print_notice::setPresenter(previous);
        EXPECT_EQ(reader.takeEverythingSent(), QByteArray());
        EXPECT_EQ(notices, QStringList{"Impression échouée. Vérifiez la dernière configuration imprimante."});
    }

    // Chosen again, the port shows the auto-cut kept from before.
    ports->ports = {newPort};
    click("bluetoothPortChooser");
    pick("bluetoothPortDialog", 0);
    ASSERT_NE(find<ToggleSwitch>("bluetoothAutoCutSwitch"), nullptr);
    EXPECT_TRUE(find<ToggleSwitch>("bluetoothAutoCutSwitch")->isChecked());
}

// Checks the bytes the display receives at each step, then a display that no longer answers when
// it is chosen.
TEST_F(AccountDeviceSettingsTest, TheCustomerDisplayIsChosenTestedAndClearedBeforeItsRemoval)
{
    open(QStringLiteral("customerDisplayEntry"));
    click("displayPortChooser");
    EXPECT_TRUE(messageIs("Aucun port COM détecté"));
    EXPECT_FALSE(stored(StorageKeys::customerDisplayPort).isValid());

    std::optional<SocatPtyPair> pair(std::in_place);
    ASSERT_TRUE(pair->isReady()) << pair->error().toStdString();
    const QString port = pair->sendEnd();
    ports->ports = {port};
    {
        // Listening before the choice, because choosing a port already sends the welcome text.
        PtyReader reader(*pair);
        ASSERT_TRUE(reader.isOpen());
        click("displayPortChooser");
        EXPECT_EQ(entries("displayPortDialog"), QStringList{port});
        pick("displayPortDialog", 0);
        ASSERT_TRUE(messageIs("Afficheur configuré sur " + port)) << message().toStdString();
        // A 0C byte, then two lines of 20 characters, each closed by a carriage return. "Chez Awa"
        // has 8 characters and gets 6 spaces on both sides; "Bienvenue !" has 11 and gets 4 before
        // and 5 after, the odd space going to the right.
        EXPECT_EQ(reader.takeEverythingSent(), "\x0C" + QByteArray("      Chez Awa      \r    Bienvenue !     \r"));
        EXPECT_EQ(stored(StorageKeys::customerDisplayPort), port);
        EXPECT_EQ(find<QLabel>("displayConfiguredValue")->text(), port);

        click("displayTest");
        ASSERT_TRUE(messageIs("Test envoyé"));
        EXPECT_TRUE(reader.takeEverythingSent().contains("TEST AFFICHEUR"));

        click("displayRemove");
        ASSERT_TRUE(messageIs("Configuration supprimée"));
        // Each read takes what has arrived so far, so this sees the removal's bytes alone: the 0C
        // that also opened the welcome, and no text after it.
        EXPECT_EQ(reader.takeEverythingSent(), "\x0C");
        EXPECT_FALSE(stored(StorageKeys::customerDisplayPort).isValid());
        EXPECT_TRUE(waitUntil([&] { return !has("displayTest"); }));
    }

    // A port that lists but where nothing answers any more is stored all the same.
    click("displayPortChooser");
    ASSERT_EQ(entries("displayPortDialog"), QStringList{port});
    // Ended between the listing and the pick. The port list is the test's own and still names the
    // path, so the pick itself goes through and only the writing fails.
    pair.reset();
    pick("displayPortDialog", 0);
    EXPECT_TRUE(messageIs("Erreur de communication avec " + port)) << message().toStdString();
    EXPECT_EQ(stored(StorageKeys::customerDisplayPort), port);
}

// The two editors write nothing until they are saved. Each is reopened after a save or a cancel to
// see what it then shows.
TEST_F(AccountDeviceSettingsTest, TheFooterAndBottomMarginEditorsStoreWhatTheyShow)
{
    open(QString());
    // Opens the dialog anew and returns its text field, or null if it never appears. The field
    // belongs to that dialog, so each opening needs a fresh pointer.
    auto footerDialog = [&]() -> QPlainTextEdit* {
        click("receiptFooterTile");
        QPlainTextEdit* field = nullptr;
        waitUntil([&] { return (field = root->navigator().findChild<QPlainTextEdit*>("receiptFooterField")); });
        return field;
    };
    QPlainTextEdit* field = footerDialog();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), "MERCI DE VOTRE FIDELITE, A BIENTOT !");
    // An empty footer is not kept: saving it stores the default text instead, so receipts do not
    // lose their last line.
    field->clear();
    press("receiptFooterDialogSave");
    EXPECT_TRUE(messageIs("Message mis à jour"));
    EXPECT_EQ(stored(StorageKeys::receiptFooter), "MERCI DE VOTRE FIDELITE, A BIENTOT !");
    field = footerDialog();
    ASSERT_NE(field, nullptr);
    // The spaces around the word are part of what the merchant typed and have to come back
    // untouched, both from storage and in the reopened field.
    field->setPlainText("  Merci  ");
    press("receiptFooterDialogSave");
    EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::receiptFooter) == "  Merci  "; }));
    field = footerDialog();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), "  Merci  ");
    field->setPlainText("Autre");
    press("receiptFooterDialogCancel");
    QTest::qWait(50);
    EXPECT_EQ(stored(StorageKeys::receiptFooter), "  Merci  ");

    auto marginList = [&]() -> QComboBox* {
        click("bottomMarginTile");
        QComboBox* list = nullptr;
        waitUntil([&] { return (list = root->navigator().findChild<QComboBox*>("bottomMarginList")); });
        return list;
    };
    QComboBox* list = marginList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentData(), 1);
    // Thirteen entries, with 12 among them and 13 not, which fits a range from 0 to 12. The entry
    // shown at first is 1, although nothing is stored.
    EXPECT_EQ(list->count(), 13);
    EXPECT_EQ(list->findData(13), -1);
    // Only the index is set, without the activated signal that choose() sends: this dialog takes
    // the value when it is saved, not when it is picked.
    list->setCurrentIndex(list->findData(12));
    press("bottomMarginDialogSave");
    EXPECT_TRUE(messageIs("Espaces bas ticket: 12 lignes"));
    // The same setting as the bottom feed list in the serial printer section, here changed from
    // the receipt editors.
    EXPECT_EQ(stored(StorageKeys::bluetoothTicketBottomFeedLines), QVariant(qlonglong(12)));
    list = marginList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentData(), 12);
    press("bottomMarginDialogCancel");
    QTest::qWait(50);

    click("bottomMarginResetTile");
    EXPECT_TRUE(messageIs("Espaces bas reinitialises (valeurs par defaut du code)"));
    // The reset removes the setting instead of writing the default into it. The list then shows 1
    // because nothing is stored.
    EXPECT_FALSE(stored(StorageKeys::bluetoothTicketBottomFeedLines).isValid());
    list = marginList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentData(), 1);
    press("bottomMarginDialogCancel");
}

// ---- screenshots ------------------------------------------------------------------------------

TEST_F(AccountDeviceSettingsTest, Screenshots)
{
    // Plain names are enough: the sections are drawn from what is stored, and no step of this test
    // prints or opens a port.
    store(StorageKeys::winPrinterName, QStringLiteral("HP LaserJet Pro"));
    store(StorageKeys::winPrinterMode, QStringLiteral("a4"));
    store(StorageKeys::winA4PaperSize, QStringLiteral("a5"));
    store(StorageKeys::bluetoothPrinterAddress, QStringLiteral("COM7"));
    store(StorageKeys::bluetoothPrinterName, QStringLiteral("COM7"));
    store(StorageKeys::customerDisplayPort, QStringLiteral("COM3"));
    // One row for each picture: the file name, the section to open, and the widget to scroll to.
    // The receipt editors need no open section, so their entry is empty.
    const struct {
        const char* name;
        const char* entry;
        const char* scrollTo;
    } shots[] = {
        {"account_windows_printer", "windowsPrinterEntry", "windowsPrinterEntry"},
        {"account_bluetooth_printer", "bluetoothPrinterEntry", "bluetoothPrinterEntry"},
        {"account_customer_display", "customerDisplayEntry", "customerDisplayEntry"},
        {"account_receipt_editors", "", "receiptEditors"},
    };
    for (const auto& shot : shots) {
        open(QString::fromLatin1(shot.entry));
        root->resize(1200, 700);
        QWidget* target = find(QString::fromLatin1(shot.scrollTo));
        ASSERT_NE(target, nullptr);
        auto* scroll = screen->findChild<QScrollArea*>("accountScroll");
        QTest::qWait(50);
        // Brings the top of the target to 10 pixels below the top of the view. The scroll bar
        // limits the value to its range, so a target near the end simply shows lower.
        scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - 10);
        saveScreenshots(*root, QString::fromLatin1(shot.name));
    }
    // A settings drop-down open, in both themes.
    open(QStringLiteral("windowsPrinterEntry"));
    // The list opened here is the printer mode list. Its place is worked out after the resize,
    // since a smaller window changes the layout.
    auto* codeTable = find<QComboBox>(QStringLiteral("winPrinterMode"));
    ASSERT_NE(codeTable, nullptr);
    auto* settings = screen->findChild<QScrollArea*>("accountScroll");
    root->resize(kSmallestWindowContent);
    QTest::qWait(50);
    settings->verticalScrollBar()->setValue(codeTable->mapTo(settings->widget(), QPoint(0, 0)).y() - 200);
    saveDropDownScreenshots(*root, *codeTable, QStringLiteral("account_settings_drop_down"));
    // The dialogs: the port list of the serial printer and the footer editor.
    ports->ports = {QStringLiteral("COM3"), QStringLiteral("COM7")};
    // The Windows section is the open one here, yet the button of the serial section still answers
    // click(), so its dialog can be pictured without opening that section.
    click("bluetoothPortChooser");
    ASSERT_EQ(entries("bluetoothPortDialog").size(), 2);
    saveScreenshots(*root, QStringLiteral("account_port_dialog"));
    press("bluetoothPortDialogCancel");
    QTest::qWait(50);
    click("receiptFooterTile");
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<QPlainTextEdit*>("receiptFooterField"); }));
    saveScreenshots(*root, QStringLiteral("account_footer_dialog"));
    press("receiptFooterDialogCancel");
}
