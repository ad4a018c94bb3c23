#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/services/printing/printer_transport_order.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

// Prints sold event tickets on the ticket printer: reads the printer settings, the language and
// the signed-in seller at every print, builds the layout and sends it through the transport
// order (Bluetooth only to an address that looks like one). Unless silent, a failure is shown
// over `context` while it is still there: "Impression échouée. Vérifiez la configuration
// imprimante." with the last transport that failed, or "Echec impression: " and the reason when
// the stream could not be built. An empty list prints nothing.
class TicketPrinter {
public:
    enum class Layout { single, all, justSold };

    TicketPrinter() = default;
    explicit TicketPrinter(PrinterTransportOrder transports) : m_transports(std::move(transports)) {}

    // True when a transport took the stream.
    QCoro::Task<bool> print(std::vector<TicketOrderDetailItemModel> tickets, Layout layout, QPointer<QWidget> context,
                            bool silent) const;

private:
    PrinterTransportOrder m_transports;
};
