#pragma once

#include "app/services/printing/printer_transport_order.h"
#include "app/services/printing/receipt_ticket_data.h"
#include "app/utils/clock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class DocumentPrinter;
class LandiPrintService;
class WindowsRawPrinterService;

// A print path that did not finish within its time limit.
class ReceiptPrintTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one entry point through which a finished sale becomes a printed receipt: the printer built
// into a handheld terminal, an ESC/POS ticket printer (by the transport order), or an A4/A5
// document on an office printer, with the second copy when double printing is on.
//
// Every operation gives true only when the receipt was handed to a printer; a print that did not
// happen (no printer, every transport refused, no paper) gives false. The calling screen is the
// context: short messages are shown over it while it is still there.
class ReceiptPrintService {
public:
    // The parts the service prints through.
    struct Parts {
        std::shared_ptr<WindowsRawPrinterService> windows;
        std::shared_ptr<platform::BluetoothPrinterConnector> bluetooth;
        LandiPrintService* landi = nullptr;
        std::shared_ptr<DocumentPrinter> documents;
        Clock* clock = nullptr;

        // The OS's spooler, serial ports, Bluetooth connector, terminal channel and printing
        // service, on the system clock.
        static Parts system();
    };

    static constexpr std::chrono::milliseconds kBuiltInPrinterCheckLimit{5000};
    static constexpr std::chrono::milliseconds kPrintLimit{20000};
    static constexpr std::chrono::milliseconds kBuiltInCopyPause{2000};

    static ReceiptPrintService& instance();
    explicit ReceiptPrintService(Parts parts);

    // The built-in printer when the terminal says within 5 s that it can print (the copy 2 s
    // after the receipt); else, when a printer is configured, printOnWindows (the copy right
    // after); else onNotConfigured is called. The copy is printed only after the receipt was.
    // Each print may take 20 s; a longer one fails with ReceiptPrintTimeout, and errors of the
    // print paths reach the caller unchanged.
    QCoro::Task<bool> printReceipt(QPointer<QWidget> context, ReceiptTicketData data, bool doublePrint,
                                   std::function<void()> onNotConfigured);
    // The A4 document or the ESC/POS ticket, by the Windows printer mode: a mode the user chose is
    // kept; otherwise the preferred printer's name decides (WindowsRawPrinterService::printerModeFromName),
    // and a name that tells neither is taken for an office printer.
    QCoro::Task<bool> printOnWindows(QPointer<QWidget> context, ReceiptTicketData data);
    // The ESC/POS ticket, sent by the printer transport order.
    QCoro::Task<bool> printBluetooth(QPointer<QWidget> context, ReceiptTicketData data,
                                     PrinterTransportOrder::OnDeviceConnected onDeviceConnected = {});
    // The A4/A5 document on the preferred Windows printer, without a dialog. A preferred printer
    // that is missing or not installed is reported, never replaced by another printer.
    QCoro::Task<bool> printA4(QPointer<QWidget> context, ReceiptTicketData data);
    // The receipt on the terminal's built-in printer; its failures are logged, not raised.
    QCoro::Task<bool> printLandiVector(QPointer<QWidget> context, ReceiptTicketData data, bool extraTopSeparator = false);
    // The built-in printer can print (it has 5 s to say so), or a Windows printer, a
    // Bluetooth/serial printer or a network printer is stored.
    QCoro::Task<bool> isPrinterConfigured();
    // The built-in printer's answer within 5 s; no answer, or a channel error, is no.
    QCoro::Task<bool> canUseBuiltInPrinter();
    // A Windows, Bluetooth/serial or network printer is stored (the stored choices only).
    QCoro::Task<bool> isOtherPrinterConfigured();

private:
    QCoro::Task<bool> withinPrintLimit(QCoro::Task<bool> print);

    Parts m_parts;
    PrinterTransportOrder m_transports;
};
