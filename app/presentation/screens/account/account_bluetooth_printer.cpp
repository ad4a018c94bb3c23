// The "Imprimante Bluetooth" section of the account screen: a ticket printer that Windows has
// paired over Bluetooth and shows as a serial port.
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/settings_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/account/settings_controls.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/test_tickets.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/platform_name.h"
#include "app/utils/unawaited.h"
#include "platform/bluetooth_printer_connector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace settings_controls;

namespace {

const QColor kRed = QColor(0xD3, 0x2F, 0x2F);
// What the bottom margin list shows until the stored value is read.
constexpr int kBottomFeedBeforeRead = 6;

// Nothing is put between the number and the text, so any space has to come from Texts::lines().
QString linesText(int lines)
{
    return QString::number(lines) + Texts::lines();
}

} // namespace

// Reads the stored settings first, then adds the widgets from top to bottom. Without a printer
// name it stops after the help text and the port chooser; with one it goes on to the printer type,
// the paper size or bottom margin, the automatic cut and the two buttons. The entry is held as a
// QPointer in the coroutine's own frame, so it reads as null once the section is destroyed during
// a wait.
QCoro::Task<> AccountScreen::fillBluetoothPrinterSection(QPointer<ExpansionEntry> entry)
{
    const std::optional<QString> name = co_await BluetoothPrinterService::getPreferredPrinterName();
    const std::optional<QString> address = co_await BluetoothPrinterService::getPreferredPrinterAddress();
    const bool autoCut = co_await WindowsRawPrinterService::getBtAutoCutEnabled();
    const QString type = co_await BluetoothPrinterService::getPreferredPrinterType();
    const QString paper = co_await BluetoothPrinterService::getPreferredPaperSize();
    // One check is enough for the five reads above, because none of them touches the entry.
    if (!entry)
        co_return;
    QVBoxLayout* body = entry->body();
    if (name)
        body->addWidget(configuredBox(QStringLiteral("bluetoothConfigured"), Texts::configuredPrinter(), *name));
    body->addWidget(helpText(
        QStringLiteral("bluetoothHelp"),
        Texts::firstPairThePrinterInSettings()
            .arg(platformName())));
    // The same button serves the first setup and a later change; only its text depends on whether
    // a name is stored.
    body->addWidget(actionButton(QStringLiteral("bluetoothPortChooser"),
                                 name ? Texts::changePrinter() : Texts::findAPrinter(),
                                 [this] { unawaited(chooseBluetoothPort()); }));
    if (!name)
        co_return;

    // The type decides which tile follows, so a change is handed to rebuildAfter() instead of only
    // being stored.
    body->addWidget(listTile(QStringLiteral("bluetoothPrinterTypeTile"), QStringLiteral("T"), Texts::printerType(),
                             Texts::n5880mmReceiptOrA4Printer(),
                             choiceBox(QStringLiteral("bluetoothPrinterType"),
                                       {{Texts::n5880mmReceipt(), QStringLiteral("ticket")}, {QStringLiteral("A4"), QStringLiteral("a4")}},
                                       type, [this](const QVariant& value) {
                                           unawaited(rebuildAfter(BluetoothPrinterService::setPreferredPrinterType(value.toString())));
                                       })));
    // Only "a4" leads to the paper size; any other type gets the bottom margin of a ticket.
    if (type == QStringLiteral("a4")) {
        body->addWidget(listTile(QStringLiteral("bluetoothPaperSizeTile"), QStringLiteral("A4"), Texts::paperSize(),
                                 Texts::printOnA4OrA5(),
                                 choiceBox(QStringLiteral("bluetoothPaperSize"),
                                           {{QStringLiteral("A4"), QStringLiteral("a4")}, {QStringLiteral("A5"), QStringLiteral("a5")}}, paper,
                                           [this](const QVariant& value) {
                                               unawaited(rebuildAfter(BluetoothPrinterService::setPreferredPaperSize(value.toString())));
                                           })));
    } else {
        QList<Choice> lines;
        // The upper bound is included: a maximum of 10 would give eleven choices, 0 to 10.
        for (int n = 0; n <= BluetoothPrinterService::kMaxBottomFeedLines; ++n)
            lines << Choice{linesText(n), n};
        // The list is used again after the next wait, when it may already be destroyed, hence the
        // QPointer.
        QPointer<QComboBox> margin = choiceBox(QStringLiteral("bluetoothBottomFeed"), lines, kBottomFeedBeforeRead,
                                      [this](const QVariant& value) { unawaited(changeBluetoothBottomFeed(value.toInt())); });
        body->addWidget(listTile(QStringLiteral("bluetoothBottomFeedTile"), QStringLiteral("12"), Texts::receiptBottomSpacing(),
                                 Texts::adjustsTheBottomMarginToThe(), margin));
        // The tile is already in place during this read, showing the provisional value. The switch
        // and the buttons below are added only when the read has finished.
        const int stored = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines();
        // The wait just above makes the earlier check stale: the entry and the list must both
        // still exist before the list is set and more widgets go into the body.
        if (!entry || !margin)
            co_return;
        // Looks the item up by its stored value, so the selection does not depend on the order of
        // the items.
        margin->setCurrentIndex(margin->findData(stored));
    }
    body->addWidget(switchTile(QStringLiteral("bluetoothAutoCut"), QStringLiteral("X"), Texts::automaticCut(),
                               Texts::turnOnOnlyIfYourPrinter(), autoCut,
                               [this](bool on) { unawaited(rebuildAfter(WindowsRawPrinterService::setBtAutoCutEnabled(on))); }));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QAbstractButton* test = actionButton(QStringLiteral("bluetoothTestPrint"), Texts::printATest(),
                                     [this] { unawaited(printBluetoothTest()); });
    // printBluetoothTest() needs an address to send to, so the button stays disabled while none is
    // stored.
    test->setEnabled(address.has_value());
    buttons->addWidget(test);
    buttons->addWidget(actionButton(QStringLiteral("bluetoothPrinterRemove"), Texts::removeTheConfiguration(),
                                    [this] { unawaited(removeBluetoothPrinter()); }, kRed));
    body->addLayout(buttons);
}

// Lets the user pick one of the listed serial ports and stores it as the printer's name, as its
// address and as the COM port. With "COM7" picked, all three hold "COM7". The section is rebuilt
// only after both writes, since fillBluetoothPrinterSection() shows what is stored.
QCoro::Task<> AccountScreen::chooseBluetoothPort()
{
    QPointer<AccountScreen> self(this);
    const QList<ComPortEntry> ports = m_devices.windows->listComPorts();
    if (ports.isEmpty()) {
        snackBar(this, Texts::noComPortFoundFirstPair()
                                 .arg(platformName()));
        co_return;
    }
    QList<PickEntry> entries;
    for (const ComPortEntry& port : ports)
        entries << PickEntry{port.port, port.description, port.port};
    const std::optional<QString> picked =
        co_await pickFromList(this, QStringLiteral("bluetoothPortDialog"), Texts::comPortsBluetooth(), entries);
    // Ends without storing anything when the screen has gone, nothing was picked or the picked
    // text is empty.
    if (!self || !picked || picked->isEmpty())
        co_return;
    // The printer is a serial port whatever the OS calls it (COM7, ttyUSB0): the port is stored
    // last so that the last configured type stays "windows_bt_com".
    co_await BluetoothPrinterService::setPreferredPrinter(*picked, *picked);
    co_await WindowsRawPrinterService::setPreferredBtComPort(*picked);
    // Both writes are finished by now even if the screen was closed meanwhile; only the rebuild
    // and the message are skipped.
    if (!self)
        co_return;
    scheduleBuild();
    showSuccess(Texts::bluetoothPrinterSetUpOn() + *picked);
}

QCoro::Task<> AccountScreen::changeBluetoothBottomFeed(int lines)
{
    QPointer<AccountScreen> self(this);
    co_await BluetoothPrinterService::setPreferredTicketBottomFeedLines(lines);
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, Texts::receiptBottomMargin() + linesText(lines));
}

// Sends a test ticket to the stored address and reports one of three outcomes: sent, an error code
// returned in the result, or an exception. Name and address are read again from storage here, not
// taken from the widgets.
QCoro::Task<> AccountScreen::printBluetoothTest()
{
    QPointer<AccountScreen> self(this);
    // This copy of the shared pointer keeps the service alive until the print has ended, even if
    // the screen is destroyed during it.
    const std::shared_ptr<WindowsRawPrinterService> windows = m_devices.windows;
    const std::optional<QString> address = co_await BluetoothPrinterService::getPreferredPrinterAddress();
    if (!address)
        co_return;
    // Declared before the try block because the outcome is reported after it.
    PrinterSendResult result;
    try {
        const std::optional<QString> name = co_await BluetoothPrinterService::getPreferredPrinterName();
        // Thrown into the handler below, so a missing name is shown in the same way as a failed
        // print.
        if (!name)
            throw std::runtime_error("no printer name");
        result = co_await windows->printEscPosToComPort(test_tickets::bluetoothTicket(*name, test_tickets::loadProfile()), *address);
    } catch (const std::exception& error) {
        if (self)
            snackBar(this, Texts::testPrintError() + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    if (result.ok)
        showSuccess(Texts::testSentToThePrinter());
    else
        snackBar(this, Texts::comPortError() + QString::number(result.code));
}

// Drops the connection, then clears the stored printer and the COM port. A failed disconnect is
// swallowed, so it cannot keep the configuration from being removed.
QCoro::Task<> AccountScreen::removeBluetoothPrinter()
{
    QPointer<AccountScreen> self(this);
    // The connector may be null, in which case only the stored settings are cleared. The local
    // copy keeps it alive during the disconnect.
    if (const std::shared_ptr<platform::BluetoothPrinterConnector> connector = m_devices.bluetooth) {
        try {
            co_await connector->disconnect();
        } catch (const std::exception&) {
            // Nothing to keep: the connection is dropped or was never there.
        }
    }
    co_await BluetoothPrinterService::clearPreferredPrinter();
    // The port and the last type go too, so that no receipt falls back to the removed printer.
    co_await WindowsRawPrinterService::clearBtComPort();
    // The removal is complete at this point; a destroyed screen only misses the rebuild and the
    // message.
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, Texts::configurationRemoved());
}
