/*
 * Sends bytes through the raw printer service into a recording spooler and checks which jobs
 * arrive, for which printer and with which result. A print takes the printer named in the call or,
 * when none is given, the stored preferred one. The temporary store keeps that preference, so a
 * test must set it before it prints without a name.
 */
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "platform/raw_spooler.h"
#include "platform/serial_port_registry.h"
#include "support/log_capture.h"
#include "support/printing_fakes.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

class SpoolerTransportTest : public TempStoreTest {
protected:
    PrinterSendResult print(const QByteArray& bytes, std::optional<QString> printer = std::nullopt)
    {
        return QCoro::waitFor(service.printEscPos(bytes, printer));
    }

    // Declared before the service, whose initialiser reads it: members are built in the order of
    // their declaration.
    std::shared_ptr<RecordingSpooler> spooler = std::make_shared<RecordingSpooler>();
    WindowsRawPrinterService service{spooler, platform::createSerialPortRegistry()};
};

TEST_F(SpoolerTransportTest, WithoutAPrinterNameNothingReachesTheSpooler)
{
    EXPECT_EQ(print("ticket"), (PrinterSendResult{false, 1801}));
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
    LogCapture log;
    // An empty name is not the same as no name: it replaces the stored POS-58, and the default
    // printer in the log is not used instead.
    EXPECT_EQ(print("ticket", QString()), (PrinterSendResult{false, 1801}));
    EXPECT_TRUE(spooler->jobs.isEmpty());
    EXPECT_TRUE(log.contains(rawPrinterLogTag() + QStringLiteral(" Will use printer=\"\" (default=\"Office\")")));
}

TEST_F(SpoolerTransportTest, OneRawJobCarriesTheBytesUnchangedToTheChosenPrinter)
{
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
    // The length is given because the stream is binary: 2 command bytes, 5 letters, 2 line feeds
    // and 3 bytes for the cut make 12.
    const QByteArray ticket("\x1B\x40Total\n\n\x1D\x56\x01", 12);
    EXPECT_EQ(print(ticket), (PrinterSendResult{true, 0}));
    // Empty bytes still make a job, hence the two jobs below.
    EXPECT_EQ(print(QByteArray(), QStringLiteral("Office")), (PrinterSendResult{true, 0}));
    ASSERT_EQ(spooler->jobs.size(), 2);
    EXPECT_EQ(spooler->jobs[0].printer, QStringLiteral("POS-58"));
    EXPECT_EQ(spooler->jobs[0].document, QStringLiteral("ESC_POS Receipt"));
    EXPECT_EQ(spooler->jobs[0].bytes, ticket);
    EXPECT_EQ(spooler->jobs[1].printer, QStringLiteral("Office"));
    EXPECT_EQ(QCoro::waitFor(service.listPrinters()), QStringList({QStringLiteral("POS-58"), QStringLiteral("Office")}));
    // The system's list takes its time (its library loaded, its server asked): not on the UI thread.
    EXPECT_NE(spooler->listedOn, QThread::currentThread());
}

TEST_F(SpoolerTransportTest, TheSpoolersRefusalIsReportedWithItsCode)
{
    spooler->answer = {false, 1722};
    LogCapture log;
    EXPECT_EQ(print("ticket", QStringLiteral("POS-58")), (PrinterSendResult{false, 1722}));
    EXPECT_TRUE(log.contains(rawPrinterLogTag() + QStringLiteral(" End job ok=false err=1722")));
}
