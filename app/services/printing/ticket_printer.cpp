/*
 * Takes sold tickets from check to delivery: print turns away unusable input, gathers the
 * settings, has the chosen layout build one complete stream and hands it to the transports.
 * Nothing is sent until the build has succeeded, so an unreadable date on the last ticket means
 * that none of them prints. Failures caught here or reported by the transports end as false, and
 * silent holds back only the messages on screen.
 */
#include "app/services/printing/ticket_printer.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/ticket_print_layout.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <QDebug>

#include <algorithm>

namespace {

QByteArray build(const std::vector<TicketOrderDetailItemModel>& tickets, TicketPrinter::Layout layout,
                 const TicketPrintSettings& settings)
{
    switch (layout) {
    case TicketPrinter::Layout::single:
        // Only the first ticket is printed and others are ignored. front() relies on print having
        // turned away an empty list.
        return TicketPrintLayout::single(tickets.front(), settings);
    case TicketPrinter::Layout::all:
        return TicketPrintLayout::all(tickets, settings);
    case TicketPrinter::Layout::justSold:
        break;
    }
    return TicketPrintLayout::justSold(tickets, settings);
}

} // namespace

// The arguments are taken by value because the coroutine can outlast the call that started it.
// context is a QPointer, so it reads as null if the widget is destroyed during a wait.
QCoro::Task<bool> TicketPrinter::print(std::vector<TicketOrderDetailItemModel> tickets, Layout layout,
                                       QPointer<QWidget> context, bool silent) const
{
    if (tickets.empty())
        co_return false;
    // Being a local copy, it spares the coroutine from reading a member after its first co_await.
    const PrinterTransportOrder transports = m_transports.loggingAs(PrinterTransportOrder::LogPath::ticket);
    // A ticket without a reference would print an empty QR box that no gate can read.
    if (std::any_of(tickets.begin(), tickets.end(),
                    [](const TicketOrderDetailItemModel& ticket) { return ticket.reference.trimmed().isEmpty(); })) {
        qWarning().noquote() << "[TICKET-WIN] A ticket without a reference is not printed";
        if (!silent)
            print_notice::show(context, Texts::cannotPrintATicketHasNo());
        co_return false;
    }
    QByteArray stream;
    try {
        TicketPrintSettings settings;
        settings.language = AppLocalizations::of().languageCode();
        // No co_await lies between this test and the reads, so the coroutine does not suspend
        // while using the record. When nobody is signed in, both texts stay empty.
        if (signedInRecord()) {
            settings.login = signedInRecord()->login.value_or(QString());
            settings.beneficiaryName = signedInRecord()->beneficiaryName.value_or(QString());
        }
        settings.bottomFeedLines = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines(1);
        settings.paper = co_await WindowsRawPrinterService::getConfiguredPaperSize();
        // The receipts' code table, selected and encoded for as a receipt's texts are.
        settings.codeTable = EscPosReceiptLayout::receiptCodeTable(co_await WindowsRawPrinterService::getPreferredCodeTable());
        // The number is looked up from the resolved name set just above: name and number must
        // denote the same table, or the encoded bytes would print as other characters.
        settings.codeTableNumber = CapabilityProfile::loadForReceipts().requireCodeTableNumber(settings.codeTable);
        stream = build(tickets, layout, settings);
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        qWarning().noquote() << "Print error: " + reason;
        if (!silent)
            print_notice::show(context, QStringLiteral("Echec impression: ") + reason);
        co_return false;
    }
    const PrinterTransportOrder::Outcome outcome = co_await transports.deliver(std::move(stream), true);
    if (!outcome.ok && !silent)
        print_notice::show(context, outcome.failureMessage(QStringLiteral("Impression échouée. Vérifiez la configuration imprimante.")));
    co_return outcome.ok;
}
