#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"
#include "app/services/printing/ticket_printer.h"
#include "platform/bluetooth_printer_connector.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class BoughtTicketListModel;
class MerchantBloc;
class QLabel;
class QListView;
class TicketRequestPage;

// The tickets of one ticket sale, opened from the ticket history: each ticket opens its QR code
// dialog (print that ticket alone, share its code); "Imprimer tout" prints them all in one
// stream. After its first frame it connects once to the saved Bluetooth printer.
class TicketingSaleDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TicketingSaleDetailsScreen(const AppOwners& owners, TicketOrderHistoryModel sale, QWidget* parent = nullptr);
    ~TicketingSaleDetailsScreen() override;

    // "Tickets (Aujourd'hui à 09:30)", or the short date and the time for another day.
    static QString titleText(const TicketOrderHistoryModel& sale, const QDate& today, const QString& language);

    const std::vector<TicketOrderDetailItemModel>& tickets() const { return m_tickets; }
    void setTicketPrinter(TicketPrinter printer) { m_printer = std::move(printer); }
    void _getSaleDetails();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void retranslate();
    QCoro::Task<> _initBluetooth();
    QCoro::Task<> _printTicketAutoDetect(std::vector<TicketOrderDetailItemModel> tickets, TicketPrinter::Layout layout);

    TicketOrderHistoryModel m_sale;
    MerchantBloc* m_bloc = nullptr;
    TicketPrinter m_printer;
    std::vector<TicketOrderDetailItemModel> m_tickets;
    std::shared_ptr<platform::BluetoothPrinterConnector> m_connector;

    QLabel* m_title = nullptr;
    TicketRequestPage* m_page = nullptr;
    QListView* m_list = nullptr;
    BoughtTicketListModel* m_model = nullptr;
    QLabel* m_printAllLabel = nullptr;
};
