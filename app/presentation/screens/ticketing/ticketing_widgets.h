#pragma once

#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"
#include "platform/bluetooth_printer_connector.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListView;
class QStackedLayout;
class QToolButton;

// Pieces the ticketing screens share.

// The round white reload button of a title bar, its arrow in the brand colour.
QToolButton* ticketingReloadButton(const QString& objectName);

// The printer start-up of the ticket screens: connects once through connector to the saved
// Bluetooth printer, if any; gives it (named as saved) once connected, else nothing (a failure
// is logged under logTag).
QCoro::Task<std::optional<platform::BluetoothPrinterDevice>> connectSavedTicketPrinter(
    std::shared_ptr<platform::BluetoothPrinterConnector> connector, QString logTag);

// The view of one request of a ticket screen: nothing (before its first state), the loader, the
// error view whose retry calls retry, "Aucun ticket trouvé" / "No tickets found", or the
// content.
class TicketRequestPage : public QWidget {
    Q_OBJECT
public:
    enum Shown { nothing, loading, error, empty, content };

    TicketRequestPage(const QString& objectName, QWidget* content, OwnerRef<ConnectivityCubit> connectivity, std::function<void()> retry,
                      QWidget* parent = nullptr);
    void setShown(Shown shown);
    Shown shown() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QStackedLayout* m_stack;
    QLabel* m_empty;
};

// Shows a loading or error state of the request kind Kind on page; gives the data of its success
// state (which the caller shows), else nullptr.
template <typename Kind>
const typename RequestState<Kind, RequestPhase::success>::Data* showRequestState(TicketRequestPage* page, const MerchantStatePtr& state)
{
    if (stateAs<RequestState<Kind, RequestPhase::loading>>(state))
        page->setShown(TicketRequestPage::loading);
    else if (stateAs<RequestState<Kind, RequestPhase::error>>(state))
        page->setShown(TicketRequestPage::error);
    else if (const auto* success = stateAs<RequestState<Kind, RequestPhase::success>>(state))
        return &success->data;
    return nullptr;
}
