/*
 * Feeds an in-memory device map to WindowsRawPrinterService and checks the port list that comes
 * back: labels, order and Bluetooth names. The test and the service share the fake registry, and
 * each listing builds a new service, so a change to the map shows in the next call. The Linux test
 * bypasses the list and calls the labelling function directly.
 */
#include "app/services/printing/windows_raw_printer_service.h"

#include "platform/raw_spooler.h"
#include "platform/serial_port_registry.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// The serial device map of a PC, as the OS would report it.
class FakeSerialPorts final : public platform::SerialPortRegistry {
public:
    QList<Device> list;
    // Keyed by the full device path, not by the COM name.
    QHash<QString, QString> bluetoothNames;

    QList<Device> devices() override { return list; }
    std::optional<QString> bluetoothDeviceName(const QString& deviceName) override
    {
        const auto found = bluetoothNames.constFind(deviceName);
        // The optional is spelled out because nullopt and a plain QString have no common type for
        // the conditional. No entry means no known name, and the label falls back to the driver's,
        // such as "Bluetooth (BthModem0)".
        return found == bluetoothNames.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
};

QList<ComPortEntry> listOn(const std::shared_ptr<FakeSerialPorts>& ports)
{
    return WindowsRawPrinterService(platform::createRawSpooler(), ports).listComPorts();
}

} // namespace

TEST(ComPortDiscoveryTest, PortsAreDescribedByKindAndSortedByNumber)
{
    auto ports = std::make_shared<FakeSerialPorts>();
    EXPECT_EQ(listOn(ports), QList<ComPortEntry>());

    // Deliberately unsorted. COM10 and COM12 must follow COM9, where sorting as text would put
    // them before COM3. Silent0 has no port name and is dropped; VCP0 matches no known kind and
    // keeps its bare name.
    ports->list = {{QStringLiteral("\\Device\\BthModem0"), QStringLiteral("COM7")},
                   {QStringLiteral("\\Device\\Serial0"), QStringLiteral("COM1")},
                   {QStringLiteral("\\Device\\ProlificSerial0"), QStringLiteral("COM12")},
                   {QStringLiteral("\\Device\\VCP0"), QStringLiteral("COM3")},
                   {QStringLiteral("\\Device\\Silent0"), QString()},
                   {QStringLiteral("\\Device\\USBSER000"), QStringLiteral("COM10")},
                   {QStringLiteral("\\Device\\cp210x-3"), QStringLiteral("COM9")}};
    EXPECT_EQ(listOn(ports), (QList<ComPortEntry>{
                                 {QStringLiteral("Port série (Serial0)"), QStringLiteral("COM1")},
                                 {QStringLiteral("VCP0"), QStringLiteral("COM3")},
                                 {QStringLiteral("Bluetooth (BthModem0)"), QStringLiteral("COM7")},
                                 {QStringLiteral("USB-Série (cp210x-3)"), QStringLiteral("COM9")},
                                 {QStringLiteral("USB-Série (USBSER000)"), QStringLiteral("COM10")},
                                 {QStringLiteral("USB-Série (ProlificSerial0)"), QStringLiteral("COM12")},
                             }));

    ports->bluetoothNames.insert(QStringLiteral("\\Device\\BthModem0"), QStringLiteral("Printer-58"));
    // Must exist before the listing, which is what writes the expected line.
    LogCapture log;
    EXPECT_TRUE(listOn(ports).contains(ComPortEntry{QStringLiteral("Printer-58"), QStringLiteral("COM7")}));
    EXPECT_TRUE(log.contains(rawPrinterLogTag() + QStringLiteral(" REGISTRY: COM7 -> Printer-58 (from \\Device\\BthModem0)")));
}

TEST(ComPortDiscoveryTest, LinuxDriverNamesGetTheirKind)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rfcomm", "Bluetooth (rfcomm)"},     {"pl2303", "USB-Série (pl2303)"}, {"ch341-uart", "USB-Série (ch341-uart)"},
        {"ftdi_sio", "USB-Série (ftdi_sio)"}, {"cdc_acm", "USB-Série (cdc_acm)"}, {"serial8250", "Port série (serial8250)"},
    };
    for (const auto& [driver, description] : cases)
        EXPECT_EQ(WindowsRawPrinterService::describeDevice(QString::fromLatin1(driver)), QString::fromUtf8(description));
}
