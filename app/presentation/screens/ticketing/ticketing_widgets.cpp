/*
 * Builds the parts the ticket screens have in common: a reload button, the connection to the saved
 * printer, and a page showing one stage of a request at a time. The page is a stack indexed by
 * Shown; showRequestState switches it to the loader or the error view and leaves a success to its
 * caller. The printer coroutine stands apart and touches no widget.
 */
#include "app/presentation/screens/ticketing/ticketing_widgets.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/request_state_pages.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/components/styled_label.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/utils/app_log.h"
#include "app/utils/device_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QToolButton>

QToolButton* ticketingReloadButton(const QString& objectName)
{
    auto* reload = new QToolButton;
    reload->setObjectName(objectName);
    reload->setCursor(Qt::PointingHandCursor);
    reload->setFixedSize(38, 38);
    reload->setIconSize(QSize(20, 20));
    reload->setIcon(paintedIcon(PaintedIcon::refresh, QColor::fromRgba(0xFFDC5D2A), 20));
    // The radius is half the fixed 38 pixel side, which turns the square button into a circle;
    // change both together.
    reload->setStyleSheet(QStringLiteral("QToolButton { border-radius: 19px; background: white; border: none; }"));
    return reload;
}

QCoro::Task<std::optional<platform::BluetoothPrinterDevice>> connectSavedTicketPrinter(
    std::shared_ptr<platform::BluetoothPrinterConnector> connector, QString logTag)
{
    const std::optional<QString> saved = co_await BluetoothPrinterService::getPreferredPrinterAddress();
    const std::optional<QString> address = normalizeBluetoothAddress(saved);
    if (!address)
        co_return std::nullopt;
    // The connection is made with the address alone; the saved name is read after it succeeds, for
    // the device handed back.
    const platform::BluetoothPrinterDevice device{QString(), *address};
    try {
        co_await connector->connect(device, false);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << logTag + QStringLiteral(" Auto-connect failed: ") + QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
    qCInfo(appLog).noquote() << logTag + QStringLiteral(" Auto-connected to Bluetooth printer");
    const std::optional<QString> name = co_await BluetoothPrinterService::getPreferredPrinterName();
    co_return platform::BluetoothPrinterDevice{name.value_or(QStringLiteral("Imprimante Bluetooth")), *address};
}

TicketRequestPage::TicketRequestPage(const QString& objectName, QWidget* content, OwnerRef<ConnectivityCubit> connectivity,
                                     std::function<void()> retry, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this))
{
    setObjectName(objectName);
    addRequestStatePages(m_stack, std::move(connectivity), std::move(retry));
    m_empty = styledLabel(objectName + QStringLiteral("Empty"), 18, QFont::Bold);
    m_empty->setAlignment(Qt::AlignCenter);
    // The enum value is the page index, so the order of adding matters: this label has to land at
    // 3 (empty) and the content at 4, behind the pages for nothing, loading and error.
    m_stack->addWidget(m_empty);
    m_stack->addWidget(content);
    changeEvent(nullptr);
}

void TicketRequestPage::setShown(Shown shown)
{
    m_stack->setCurrentIndex(int(shown));
}

TicketRequestPage::Shown TicketRequestPage::shown() const
{
    return Shown(m_stack->currentIndex());
}

// The constructor passes null to fill the label the first time; the base class is then skipped,
// since it needs a real event.
void TicketRequestPage::changeEvent(QEvent* event)
{
    if (event)
        QWidget::changeEvent(event);
    if (!event || event->type() == QEvent::LanguageChange)
        m_empty->setText(Texts::noTicketsFound());
}
