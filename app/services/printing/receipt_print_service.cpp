/*
 * Prints a sale receipt on whichever printer the settings point to. printReceipt asks the built-in
 * printer first and uses printLandiVector when it answers; otherwise, if another printer is
 * configured, printOnWindows picks between a paged A4/A5 document and an ESC/POS ticket sent
 * through m_transports. If neither is there, it calls onNotConfigured. The check of the built-in
 * printer and each printed copy run under a time limit on the clock in m_parts: a check that runs
 * out means no built-in printer, whereas a print that runs out throws ReceiptPrintTimeout.
 */
#include "app/services/printing/receipt_print_service.h"

#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/a4_receipt_document.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/document_printer.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/landi_receipt_layout.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/wifi_printer_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "app/utils/time_limit.h"
#include "app/data/signed_in_session.h"

#include <QDebug>

namespace {

constexpr int kRasterDpi = 200;
const QString kNoWindowsPrinter = QStringLiteral("No configured Windows printer for direct print");

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The printer a document goes to: the preferred one, when it is installed.
std::optional<QString> documentPrinterError(const std::optional<QString>& preferred, const QStringList& installed)
{
    // Passing both checks means that the preferred name has a value, which printA4 relies on when
    // it dereferences it.
    if (installed.isEmpty() || !preferred)
        return kNoWindowsPrinter;
    if (!installed.contains(*preferred))
        return QStringLiteral("the preferred printer \"%1\" is not installed").arg(*preferred);
    return std::nullopt;
}

} // namespace

ReceiptPrintService::Parts ReceiptPrintService::Parts::system()
{
    // The built-in printer service and the clock are plain pointers to objects owned elsewhere,
    // which must outlive the service.
    return {std::make_shared<WindowsRawPrinterService>(), platform::sharedBluetoothPrinterConnector(),
            &LandiPrintService::instance(), DocumentPrinter::system(), &Clock::system()};
}

ReceiptPrintService& ReceiptPrintService::instance()
{
    static ReceiptPrintService service(Parts::system());
    return service;
}

// m_transports is built from m_parts, as the parameter has been moved from by then; m_parts must
// therefore stay declared before m_transports in the class.
ReceiptPrintService::ReceiptPrintService(Parts parts)
    : m_parts(std::move(parts)), m_transports(m_parts.windows, m_parts.bluetooth)
{
}

QCoro::Task<bool> ReceiptPrintService::canUseBuiltInPrinter()
{
    try {
        const auto answer =
            co_await withTimeLimit(m_parts.landi->canUseBuiltInPrinter(), kBuiltInPrinterCheckLimit, *m_parts.clock);
        if (!answer)
            qInfo().noquote() << "[RECEIPT-PRINT] built-in printer did not answer within 5 s";
        // No answer in time counts as no built-in printer, so printing goes on to the other
        // printers instead of failing.
        co_return answer.value_or(false);
    } catch (const std::exception& error) {
        qInfo().noquote() << "[RECEIPT-PRINT] built-in printer unavailable: " + errorText(error);
    }
    co_return false;
}

QCoro::Task<bool> ReceiptPrintService::withinPrintLimit(QCoro::Task<bool> print)
{
    const auto printed = co_await withTimeLimit(std::move(print), kPrintLimit, *m_parts.clock);
    // An empty result means that time ran out, which is kept apart from a print that ended with
    // false: the first throws, the second is returned.
    if (!printed)
        throw ReceiptPrintTimeout("the receipt print did not finish within 20 s");
    co_return *printed;
}

QCoro::Task<bool> ReceiptPrintService::printReceipt(QPointer<QWidget> context, ReceiptTicketData data, bool doublePrint,
                                                    std::function<void()> onNotConfigured)
{
    if (co_await canUseBuiltInPrinter()) {
        const bool printed = co_await withinPrintLimit(printLandiVector(context, data));
        // The second copy is tried only after a first that succeeded, and has a time limit of its
        // own. The returned value speaks for the first copy, but a timeout of the second still
        // throws.
        if (doublePrint && printed) {
            co_await m_parts.clock->sleep(kBuiltInCopyPause);
            co_await withinPrintLimit(printLandiVector(context, data.copyWith()));
        }
        co_return printed;
    }
    // The built-in printer has just answered; it is not asked a second time.
    if (co_await isOtherPrinterConfigured()) {
        const bool printed = co_await withinPrintLimit(printOnWindows(context, data));
        if (doublePrint && printed)
            co_await withinPrintLimit(printOnWindows(context, data.copyWith()));
        co_return printed;
    }
    // Both a failed print and a missing printer return false; this call is what tells the caller
    // that none is configured.
    if (onNotConfigured)
        onNotConfigured();
    co_return false;
}

QCoro::Task<bool> ReceiptPrintService::isPrinterConfigured()
{
    if (co_await canUseBuiltInPrinter())
        co_return true;
    co_return co_await isOtherPrinterConfigured();
}

QCoro::Task<bool> ReceiptPrintService::isOtherPrinterConfigured()
{
    // An empty name or address counts as not set, and the first setting found ends the search.
    const auto windowsPrinter = co_await WindowsRawPrinterService::getPreferredPrinter();
    if (windowsPrinter && !windowsPrinter->isEmpty())
        co_return true;
    const auto bluetoothAddress = co_await BluetoothPrinterService::getPreferredPrinterAddress();
    if (bluetoothAddress && !bluetoothAddress->isEmpty())
        co_return true;
    co_return co_await WifiPrinterService::hasPreferredPrinter();
}

QCoro::Task<bool> ReceiptPrintService::printOnWindows(QPointer<QWidget> context, ReceiptTicketData data)
{
    QString mode = co_await WindowsRawPrinterService::getPrinterMode();
    const bool chosen = co_await WindowsRawPrinterService::isPrinterModeChosen();
    const auto name = co_await WindowsRawPrinterService::getPreferredPrinter();
    // A printer whose name is not a ticket printer's is taken for an office printer.
    if (!chosen && name && !name->isEmpty())
        mode = WindowsRawPrinterService::printerModeFromName(*name).value_or(QStringLiteral("a4"));
    if (mode == QStringLiteral("a4"))
        co_return co_await printA4(context, std::move(data));
    // Every mode other than "a4" ends here, and despite its name the method tries all the
    // transports of PrinterTransportOrder, not just Bluetooth.
    co_return co_await printBluetooth(context, std::move(data));
}

QCoro::Task<bool> ReceiptPrintService::printBluetooth(QPointer<QWidget> context, ReceiptTicketData data,
                                                      PrinterTransportOrder::OnDeviceConnected onDeviceConnected)
{
    const ReceiptLayoutSettings settings = co_await ReceiptLayoutSettings::load();
    const EscPosReceiptLayout layout(settings, activeReceiptLanguage(), CapabilityProfile::loadForReceipts());
    // The ticket is built once, before any transport is tried, so each of them is given the same
    // bytes.
    const QByteArray ticket = layout.build(data, ReceiptMerchant::fromSession(signedInRecord()));
    co_return co_await m_transports.send(ticket, context, std::move(onDeviceConnected));
}

QCoro::Task<bool> ReceiptPrintService::printA4(QPointer<QWidget> context, ReceiptTicketData data)
{
    // The document is always set in the fonts that ship with the program; the setting is read
    // for the record only.
    const bool unicodeFonts = co_await preference_values::readBoolOr(StorageKeys::pdfUseUnicode, true);
    const bool raster = co_await preference_values::readBoolOr(StorageKeys::a4RasterPrint, false);
    const QString paperSetting = co_await WindowsRawPrinterService::getA4PaperSize();
    // Any setting other than "a5" prints on A4.
    const ReceiptDocumentPaper paper =
        paperSetting == QStringLiteral("a5") ? ReceiptDocumentPaper::a5 : ReceiptDocumentPaper::a4;
    qInfo().noquote() << QStringLiteral("[A4-PRINT] paper=%1 raster=%2 unicode=%3")
                             .arg(paper == ReceiptDocumentPaper::a5 ? QStringLiteral("a5") : QStringLiteral("a4"))
                             .arg(raster)
                             .arg(unicodeFonts);

    std::unique_ptr<PagedDocument> document = std::make_unique<A4ReceiptDocument>(
        data, ReceiptMerchant::fromSession(signedInRecord()), activeReceiptLanguage(), paper);
    if (raster) {
        try {
            // The pages are rendered in full before the assignment destroys the document they are
            // drawn from.
            document = std::make_unique<ImagePagesDocument>(renderPageImages(*document, kRasterDpi));
        } catch (const std::exception& error) {
            qWarning().noquote() << "A4 PDF print error: " + errorText(error);
            print_notice::show(context, "Erreur d'impression: " + errorText(error));
            co_return false;
        }
    }

    const auto preferred = co_await WindowsRawPrinterService::getPreferredPrinter();
    const QStringList installed = m_parts.documents->printerNames();
    std::optional<QString> failure = documentPrinterError(preferred, installed);
    // One optional carries both kinds of error, the failed check and the failed print, so that the
    // block below reports either in the same way.
    if (!failure) {
        // Reference "V12" names the job "Receipt V12"; without a reference the trailing blank is
        // trimmed and "Receipt" is left.
        const QString job = QStringLiteral("Receipt ") + data.saleReference.value_or(QString());
        failure = m_parts.documents->print(*preferred, *document, job.trimmed());
    }
    if (failure) {
        qWarning().noquote() << "[A4-PRINT] DirectPrintPdf failed (no dialog fallback): " + *failure;
        print_notice::show(context, "Impression Windows A4 impossible: " + *failure);
        co_return false;
    }
    qInfo().noquote() << "[A4-PRINT] printed on " + *preferred;
    co_return true;
}

QCoro::Task<bool> ReceiptPrintService::printLandiVector(QPointer<QWidget> context, ReceiptTicketData data,
                                                        bool extraTopSeparator)
{
    LandiPrintService& landi = *m_parts.landi;
    const auto width = co_await landi.printerWidth();
    const auto bottomFeed = co_await BluetoothPrinterService::getConfiguredTicketBottomFeedLines();
    LandiReceiptSettings settings;
    settings.columns = LandiReceiptSettings::columnsForWidth(width);
    settings.device = currentDeviceType;
    settings.bottomFeedLines = bottomFeed;
    const LandiReceiptLayout layout(settings, activeReceiptLanguage());
    const auto lines = layout.build(data, ReceiptMerchant::fromSession(signedInRecord()), extraTopSeparator);
    // Only the print call is covered: an exception while the width, the feed or the lines are
    // prepared goes on to the caller.
    try {
        const auto reply = co_await landi.printReceipt(context, LandiReceiptLayout::config(data), lines);
        qInfo().noquote() << "RECEIPT-PRINT[landi] result: " + rec::dump(reply);
        // Only a reply that is the boolean false counts as a failure; true, or a reply of any
        // other type, counts as printed.
        co_return !(reply.is_boolean() && !reply.get<bool>());
    } catch (const std::exception& error) {
        qWarning().noquote() << "RECEIPT-PRINT[landi] error: " + errorText(error);
    }
    co_return false;
}
