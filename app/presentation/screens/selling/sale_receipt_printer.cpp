/*
 * Runs each kind of print through one shared path: check the permission, build the ticket, make
 * sure the screen is still there, print. The public methods differ only in the small function they
 * pass to printIfAllowed, which names the receipt service's call to make. The printer object must
 * live until the returned task ends, because the shared path reads its members after a wait.
 * Mobile-money receipts also go through a set of sale ids that stops a second print.
 */
#include "app/presentation/screens/selling/sale_receipt_printer.h"

#include "app/services/printing/receipt_print_service.h"

#include <QDebug>

SaleReceiptPrinter::SaleReceiptPrinter(ReceiptPrintService& service, QPointer<QWidget> context, TellUser tellUser)
    : m_service(service), m_context(std::move(context)), m_tellUser(std::move(tellUser))
{
}

bool SaleReceiptPrinter::refused(const QString& blockedMessage) const
{
    // Copies are captured so that the callback needs nothing from this object. If the screen is
    // gone the message is dropped, but the print is still refused.
    QPointer<QWidget> context = m_context;
    const TellUser tell = m_tellUser;
    return _blockPrintForCashierModeSeller(
        [context, tell](const QString& text) {
            if (context && tell)
                tell(text);
        },
        blockedMessage);
}

QCoro::Task<bool> SaleReceiptPrinter::printIfAllowed(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                                     QString blockedMessage, Print print)
{
    // Checked before the build, so a refused print doesn't read the stored footer.
    if (refused(blockedMessage))
        co_return false;
    const ReceiptTicketData data = co_await _buildReceiptTicketData(std::move(sale), std::move(args));
    // The footer is read asynchronously and the screen may close meanwhile; the ticket is then
    // dropped.
    if (!m_context)
        co_return false;
    co_return co_await print(m_context, data);
}

QCoro::Task<bool> SaleReceiptPrinter::_landiPrintVectorReceipt(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                                               bool doublePrint, QString blockedMessage)
{
    // The lambda captures the service itself and not this object; the service has to outlive the
    // print.
    ReceiptPrintService& service = m_service;
    // The print step is named: g++ 12 destroys a capturing lambda made inside a co_await
    // expression twice.
    const Print print = [&service, doublePrint](QPointer<QWidget> context, ReceiptTicketData data) {
        return service.printLandiVector(context, std::move(data), doublePrint);
    };
    co_return co_await printIfAllowed(std::move(sale), std::move(args), std::move(blockedMessage), print);
}

QCoro::Task<bool> SaleReceiptPrinter::_printOnWindows(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                                      QString blockedMessage)
{
    qInfo().noquote() << "=== WINDOWS PRINT START ===";
    ReceiptPrintService& service = m_service;
    const Print print = [&service](QPointer<QWidget> context, ReceiptTicketData data) {
        return service.printOnWindows(context, std::move(data));
    };
    // Awaited into a variable so that the end marker is logged after the print, including one that
    // was refused or didn't reach a printer.
    const bool printed = co_await printIfAllowed(std::move(sale), std::move(args), std::move(blockedMessage), print);
    qInfo().noquote() << "=== WINDOWS PRINT END ===";
    co_return printed;
}

QCoro::Task<bool> SaleReceiptPrinter::_printA4Receipt(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                                      QString blockedMessage)
{
    ReceiptPrintService& service = m_service;
    const Print print = [&service](QPointer<QWidget> context, ReceiptTicketData data) {
        return service.printA4(context, std::move(data));
    };
    co_return co_await printIfAllowed(std::move(sale), std::move(args), std::move(blockedMessage), print);
}

QCoro::Task<bool> SaleReceiptPrinter::_bluetoothPrintReceipt(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                                             PrinterTransportOrder::OnDeviceConnected onDeviceConnected,
                                                             QString blockedMessage)
{
    ReceiptPrintService& service = m_service;
    // The callback is captured by value because the print runs after the ticket is built, possibly
    // in a later turn of the event loop.
    const Print print = [&service, onDeviceConnected](QPointer<QWidget> context, ReceiptTicketData data) {
        return service.printBluetooth(context, std::move(data), onDeviceConnected);
    };
    co_return co_await printIfAllowed(std::move(sale), std::move(args), std::move(blockedMessage), print);
}

QCoro::Task<bool> SaleReceiptPrinter::_printReceiptOnMomoPayment(QString saleId, ReceiptSaleValues sale,
                                                                 ReceiptPrintArgs args, bool doublePrint,
                                                                 std::function<void()> onNotConfigured)
{
    // The test and the insertion both come before the first wait, so two calls for the same sale
    // can't both pass, even when the second arrives while the first is still building its ticket.
    if (m_momoSales.contains(saleId))
        co_return false;
    m_momoSales.insert(saleId);
    ReceiptPrintService& service = m_service;
    // Named locals: a temporary of class type inside a co_await is destroyed twice by g++ 12.
    const QString blocked = saleRecordedMessage();
    const Print print = [&service, doublePrint, onNotConfigured](QPointer<QWidget> context, ReceiptTicketData data) {
        return service.printReceipt(context, std::move(data), doublePrint, onNotConfigured);
    };
    co_return co_await printIfAllowed(std::move(sale), std::move(args), blocked, print);
}
