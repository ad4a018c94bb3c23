/*
 * Puts two layers over the selling screen: a bottom sheet with the printers and the last sale's
 * state, and an overlay for a mobile-money payment that is awaited. install() ties both to the
 * state's redraw signal, and their refresh() methods fill the widgets from the state. The buttons
 * call the free functions below, which change the state or talk to the printers rather than edit
 * the widgets. Functions that wait hold a guard on the screen and check it before they use the
 * screen again. Back requests, at the end, share the overlay's condition, so that back cannot drop
 * an awaited payment.
 */
#include "app/presentation/screens/selling/sell_printer_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/escape_action.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/selling/sell_barcode_input.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sell_keyboard_focus.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/selling/sell_screen_startup.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/app_log.h"
#include "app/utils/typed_amount.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/platform_name.h"
#include "app/utils/unawaited.h"

#include <QBoxLayout>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>

namespace SellPrinterSheet {
namespace {

const QColor kBrand = PosSellProductTileDelegate::kAccent;
// The printer sheet is as tall as what it holds, at most this wide, centred at the bottom.
constexpr int kSheetMaximumWidth = 560;
// Kept free on both sides and above the sheet: on a screen 400 wide the sheet gets 400 - 2 * 12 =
// 376.
constexpr int kSheetMargin = 12;

// The status of the last transaction in the pending sale's list. Empty means that there is no
// pending sale or no transaction yet, which stillWaiting() counts as waiting.
QString pendingStatus(const SellProductsScreenState& state)
{
    if (!state.lastSale().pendingSale() || state.lastSale().pendingSale()->beneficiaryTransactions.empty())
        return QString();
    return state.lastSale().pendingSale()->beneficiaryTransactions.back().transactionstatus;
}

// Needs both the waiting flag and a pending sale id. onBackRequested() asks the same question, so
// the overlay and the back action agree on when a payment is awaited.
bool overlayShown(const SellProductsScreenState& state)
{
    return state.paymentProgress().awaitingPayment() && state.lastSale().pendingSaleId().has_value();
}

// After a failed payment, tells whether the sale goes on with another payment or the overlay just
// closes. It holds for a multi-payment sale with something left to pay; the button's label, its
// action and Escape all rely on it.
bool overlayContinues(const SellProductsScreenState& state)
{
    return state.saleInProgress().saleType() == PosSaleType::multiPayment && state.lastSale().pendingSale() && !state.lastSale().pendingSale()->isFullyPaid;
}

QFrame* rule()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 90);"));
    return line;
}

// The 44 px side matches the 22 px radius in the style of the print and scan buttons, which makes
// them full circles; changing one means changing the other.
QToolButton* smallRound(const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setFixedSize(44, 44);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Covers the screen and follows its size.
class CoverLayer : public QWidget {
public:
    CoverLayer(SellProductsScreen& screen, const QString& objectName, QColor shade)
        : QWidget(&screen), m_screen(screen), m_shade(shade)
    {
        setObjectName(objectName);
        // The shade comes from paintEvent(), not from a style sheet background.
        setAttribute(Qt::WA_StyledBackground, false);
        // A scan made while it shows goes nowhere, never to the cart behind it.
        SellBarcodeInput::markCover(this);
        // No layout manages this layer, so it learns of the screen's new size by watching its
        // resize events. The filter passes them on, as the screen needs them too.
        screen.installEventFilter(this);
        setGeometry(screen.rect());
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_screen && event->type() == QEvent::Resize)
            setGeometry(m_screen.rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_shade);
    }
    // The focus may have been on one of the panel's buttons: it goes back to the screen.
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        SellKeyboardFocus::rest(m_screen);
    }

    SellProductsScreen& m_screen;
    QColor m_shade;
};

// The dim layer under the printer sheet only shades the screen: a press outside the sheet, or
// Escape, closes the sheet as the back action does, and the press still reaches what it was made
// on, so that nothing a cashier does after a sale is lost to the leaving sheet.
class PrinterSheetLayer : public CoverLayer {
public:
    explicit PrinterSheetLayer(SellProductsScreen& screen)
        : CoverLayer(screen, QStringLiteral("printerSheetLayer"), QColor(0, 0, 0, 128))
    {
        // Clicks go through the shade to the screen below. Presses outside the sheet are noticed
        // by the application-wide filter that refresh() installs.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child of the screen and not of this layer, because the attribute above would cut the
        // layer's children off from the mouse as well. The sheet must therefore be shown, hidden
        // and raised separately.
        m_sheet = new QFrame(&screen);
        m_sheet->hide();
        // Its layout requests tell when the content wants another height, for example after a
        // label was shown or hidden.
        m_sheet->installEventFilter(this);
        m_sheet->setObjectName(QStringLiteral("printerSheet"));
        m_sheet->setStyleSheet(QStringLiteral("#printerSheet { background: palette(window); border-top-left-radius: 18px;"
                                              " border-top-right-radius: 18px; }"));
        auto* column = new QVBoxLayout(m_sheet);
        column->setContentsMargins(20, 14, 20, 14);
        auto* header = new QHBoxLayout;
        m_state = styledLabel(QStringLiteral("printerSheetState"), 16, QFont::Bold);
        m_close = smallRound(QStringLiteral("printerSheetClose"));
        m_close->setText(QStringLiteral("✕"));
        m_close->setAutoRaise(true);
        QObject::connect(m_close, &QToolButton::clicked, this, [this] { _closeSheet(m_screen); });
        header->addWidget(m_state, 1);
        header->addWidget(m_close);
        column->addLayout(header);
        // No printer set up is no fault of the sale: a notice, while none is.
        m_noPrinter = new InfoBox(QStringLiteral("printerSheetNoPrinter"), InfoBox::Kind::information);
        m_noPrinter->hide();
        column->addWidget(m_noPrinter);

        m_btHeading = styledLabel(QStringLiteral("printerSheetBluetoothHeading"), 14, QFont::DemiBold);
        column->addWidget(m_btHeading);
        column->addWidget(rule());
        m_connected = styledLabel(QStringLiteral("printerSheetConnectedDevice"), 13, QFont::Normal);
        column->addWidget(m_connected);
        m_devices = new QStandardItemModel(this);
        m_list = new QListView;
        m_list->setObjectName(QStringLiteral("printerSheetDevices"));
        m_list->setModel(m_devices);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        QObject::connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
            SellProductsScreenState& state = m_screen.state();
            SellPrinterChoice& printers = state.printers();
            // The row is looked up in the connector's present list, not in the model; the bounds
            // check covers a list that has become shorter since the rows were filled.
            const auto& found = printers.bluetooth() ? printers.bluetooth()->devices()
                                                     : std::vector<platform::BluetoothPrinterDevice>();
            if (index.row() >= 0 && size_t(index.row()) < found.size())
                printers.selectBluetoothDevice(found[size_t(index.row())]);
        });
        column->addWidget(m_list);

        m_winHeading = styledLabel(QStringLiteral("printerSheetWindowsHeading"), 14, QFont::DemiBold);
        column->addSpacing(12);
        column->addWidget(m_winHeading);
        column->addWidget(rule());
        m_windows = new QPushButton;
        m_windows->setObjectName(QStringLiteral("printerSheetWindowsPrinter"));
        m_windows->setIcon(printerIcon(kBrand, 18));
        m_windows->setMinimumHeight(40);
        m_windows->setCursor(Qt::PointingHandCursor);
        m_windows->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 0 12px; }").arg(kBrand.name()));
        QObject::connect(m_windows, &QPushButton::clicked, this, [this] { unawaited(_chooseWindowsPrinter(m_screen)); });
        column->addWidget(m_windows);
        column->addSpacing(8);

        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        m_connect = new QPushButton;
        m_connect->setObjectName(QStringLiteral("printerSheetConnect"));
        m_connect->setMinimumHeight(40);
        QObject::connect(m_connect, &QPushButton::clicked, this, [this] { unawaited(_toggleConnection(m_screen)); });
        m_print = smallRound(QStringLiteral("printerSheetPrint"));
        m_print->setIcon(printerIcon(Qt::white, 22));
        m_print->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 22px; }").arg(kBrand.name()));
        QObject::connect(m_print, &QToolButton::clicked, this, [this] { unawaited(_printLastTransaction(m_screen)); });
        m_scan = smallRound(QStringLiteral("printerSheetScan"));
        m_scan->setIcon(paintedIcon(PaintedIcon::search, Qt::white, 20));
        QObject::connect(m_scan, &QToolButton::clicked, this, [this] { _toggleScan(m_screen); });
        actions->addWidget(m_connect);
        actions->addWidget(m_print);
        actions->addWidget(m_scan);
        column->addLayout(actions);

        // The connector's own signals refresh the sheet as well, so that a device found during a
        // scan appears without waiting for a redraw of the state. The layer is the context object,
        // which ends the connections with it even if the shared connector lives on.
        if (auto access = screen.state().printers().bluetooth()) {
            QObject::connect(access.get(), &platform::BluetoothPrinterConnector::deviceFound, this, [this] { refresh(); });
            QObject::connect(access.get(), &platform::BluetoothPrinterConnector::scanningChanged, this, [this] { refresh(); });
        }
    }

    QFrame* sheet() const { return m_sheet; }

    // The sheet is as tall as its content asks (never taller than the screen), at most
    // kSheetMaximumWidth wide, centred at the bottom of the screen.
    void placeSheet()
    {
        // On a screen of 1000 by 700 with content asking for 300, the sheet is 560 wide, starts at
        // x = (1000 - 560) / 2 = 220 and y = 400. Content asking for 900 is held to 700 - 12 =
        // 688.
        const QRect area = m_screen.rect();
        const int width = std::min(kSheetMaximumWidth, std::max(0, area.width() - 2 * kSheetMargin));
        // The width is settled first, because wrapped labels need more height on a narrow sheet.
        const int wanted = m_sheet->hasHeightForWidth() ? m_sheet->heightForWidth(width) : m_sheet->sizeHint().height();
        const int height = std::min(std::max(wanted, m_sheet->minimumSizeHint().height()), std::max(0, area.height() - kSheetMargin));
        // QRect::bottom() is one less than top plus height, hence the + 1 that puts the sheet
        // flush with the lower edge.
        m_sheet->setGeometry(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
    }

    // Rebuilds what the sheet shows from the state, so it can run at any redraw, connector signal
    // or answer of checkConfigured(). It also keeps the application-wide filter in step with the
    // sheet's visibility.
    void refresh()
    {
        SellProductsScreenState& state = m_screen.state();
        setVisible(state.printerSheet().shown());
        m_sheet->setVisible(state.printerSheet().shown());
        if (!state.printerSheet().shown()) {
            qApp->removeEventFilter(this);
            return;
        }
        // Repeated refreshes leave one entry, as Qt removes a filter object already installed
        // before adding it again.
        qApp->installEventFilter(this);
        // The layer goes up first and the sheet after it; the other way round, the shade would be
        // painted over the sheet.
        raise();
        m_sheet->raise();
        m_state->setText(Texts::saleState() + saleStateText(state.lastSale().transaction()));
        m_close->setToolTip(Texts::close());
        m_btHeading->setText(Texts::bluetoothDeviceS());
        const SellPrinterChoice& printers = state.printers();
        const std::optional<platform::BluetoothPrinterDevice>& selected = printers.bluetoothDevice();
        m_connected->setVisible(printers.bluetoothConnected() && selected);
        if (selected)
            m_connected->setText(QStringLiteral("✔ ") + Texts::appareilConnecte() + QLatin1Char('\n') + selected->name
                                 + (selected->address.isEmpty() ? QString() : QStringLiteral(" - ") + selected->address));
        // The rows are filled in the order of the connector's list, which the click handler relies
        // on to find the device by its row number.
        m_devices->clear();
        if (printers.bluetooth())
            for (const platform::BluetoothPrinterDevice& device : printers.bluetooth()->devices()) {
                // Devices are matched by address, since names may repeat. One without an address
                // is not ticked: two empty addresses would otherwise count as the same device.
                const bool chosen = selected && !device.address.isEmpty() && selected->address == device.address;
                auto* item = new QStandardItem((chosen ? QStringLiteral("✔ ") : QString()) + device.name
                                               + (device.address.isEmpty() ? QString() : QLatin1Char('\n') + device.address));
                m_devices->appendRow(item);
            }
        m_list->setVisible(m_devices->rowCount() > 0);
        m_noPrinter->setText(SellProductsScreenState::noPrinterText());
        // Stays hidden until the first check has answered, so that a merchant with a printer does
        // not see the notice flash up.
        m_noPrinter->setVisible(m_configuredKnown && !m_printerConfigured);
        m_winHeading->setText(Texts::printer().arg(platformName()));
        const std::optional<QString>& systemPrinter = printers.systemPrinterName();
        m_windows->setText(systemPrinter && !systemPrinter->isEmpty() ? *systemPrinter : Texts::chooseText());
        m_connect->setVisible(selected.has_value());
        m_connect->setText(printers.bluetoothConnected() ? Texts::disconnect()
                                                       : Texts::connectDevice());
        // Needs a sale, its recorded receipt and a printer known to be set up. As
        // m_printerConfigured starts false, the button cannot appear before the first check has
        // ended.
        m_print->setVisible(state.lastSale().transaction().has_value() && state.lastSale().receipt().has_value() && m_printerConfigured);
        m_print->setEnabled(!state.printerSheet().printing());
        const bool scanning = printers.bluetooth() && printers.bluetooth()->isScanning();
        m_scan->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 22px; }")
                                  .arg(scanning ? QStringLiteral("#E53935") : kBrand.name()));
        m_scan->setToolTip(scanning ? Texts::stop() : Texts::search2());
        placeSheet();
        // Asked again at each refresh of a shown sheet, because a printer may have been set up
        // since. The check refreshes in turn only when its answer is new, which keeps the two from
        // calling each other without end.
        unawaited(checkConfigured());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        CoverLayer::resizeEvent(event);
        placeSheet();
    }

    // Serves three sources: the screen, whose resizing the base class handles; the sheet, for its
    // layout requests; and the whole application while the sheet is shown, for presses and keys.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The screen's events come from the start, while the sheet is still being made.
        if (!m_sheet)
            return CoverLayer::eventFilter(watched, event);
        if (watched == m_sheet && event->type() == QEvent::LayoutRequest)
            placeSheet();
        if (m_sheet->isVisible() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            leaveOnOutsideInput(watched, event);
        return CoverLayer::eventFilter(watched, event);
    }

private:
    // Hides the sheet at once, as the back action does, for a press outside it or Escape on the
    // screen's window while no dialog is over the screen. The event goes on to its target.
    void leaveOnOutsideInput(QObject* watched, QEvent* event)
    {
        auto* target = qobject_cast<QWidget*>(watched);
        // The application filter also sees objects that are not widgets and widgets of other
        // windows; neither counts as outside the sheet. Presses on the sheet and its children stay
        // with them.
        if (!target || target->window() != m_screen.window() || m_sheet == target || m_sheet->isAncestorOf(target))
            return;
        const Navigator* navigator = Navigator::of(&m_screen);
        // The printer list opens as a dialog over the sheet, and a click in it must not close the
        // sheet underneath.
        if (navigator && navigator->isModalOnTop())
            return;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return;
        m_screen.onBackRequested();
        // onBackRequested() refuses while the payment overlay is shown, so the state is asked
        // again before anything is hidden.
        if (!m_screen.state().printerSheet().shown()) {
            hide();
            m_sheet->hide();
            qApp->removeEventFilter(this);
        }
    }

    // Asks whether a printer is set up and refreshes the sheet when the answer differs from the
    // one shown.
    QCoro::Task<> checkConfigured()
    {
        // One check at a time: refresh() can run many times before an answer arrives.
        if (m_checking)
            co_return;
        m_checking = true;
        // The layer may be deleted during the wait, so its members are touched again only through
        // this check.
        QPointer<PrinterSheetLayer> self = this;
        const bool configured = co_await m_screen.state().saleReceipts().isPrinterConfigured();
        if (!self)
            co_return;
        m_checking = false;
        // The first answer counts as new even when it is false like the starting value; otherwise
        // the notice about a missing printer would never appear.
        if (configured != m_printerConfigured || !m_configuredKnown) {
            // Both fields are stored before refresh(), which reads them and starts one more check.
            // That check finds the same answer and stops there.
            m_configuredKnown = true;
            m_printerConfigured = configured;
            refresh();
        }
    }

    QFrame* m_sheet = nullptr;
    QLabel* m_state;
    QLabel* m_noPrinter;
    QToolButton* m_close;
    QLabel* m_btHeading;
    QLabel* m_connected;
    QStandardItemModel* m_devices;
    QListView* m_list;
    QLabel* m_winHeading;
    QPushButton* m_windows;
    QPushButton* m_connect;
    QToolButton* m_print;
    QToolButton* m_scan;
    bool m_printerConfigured = false;
    // Tells a printer known to be missing from one not yet asked about, as m_printerConfigured is
    // false in both cases.
    bool m_configuredKnown = false;
    bool m_checking = false;
};

// What the overlay says of the payment it waits for: the operator, the amount and the number
// the request went to, as far as they are known ("Moov Money · 1 500 F CFA · 90 00 00 01").
QString awaitedPaymentDetail(const SellProductsScreenState& state)
{
    QStringList parts;
    const std::optional<CreateTransactionModel>& request = state.lastSale().pendingRequest();
    if (request && request->provider && !request->provider->isEmpty()) {
        // The provider's code stands in for the name while no operator list has been read, or when
        // the list has no name for it.
        QString name = *request->provider;
        if (state.paymentProgress().activeProviders())
            for (const OperatorModel& op : *state.paymentProgress().activeProviders())
                if (op.code == request->provider && op.name && !op.name->isEmpty())
                    name = *op.name;
        parts << name;
    }
    if (request && request->amount > 0)
        parts << NumFormat::money(request->amount);
    if (request && request->number && !request->number->isEmpty())
        parts << *request->number;
    // Unknown parts are left out before joining, so no stray separator remains: without a provider
    // the text is "1 500 F CFA · 90 00 00 01", and with nothing known it is empty, which hides the
    // label.
    return parts.join(QStringLiteral(" · "));
}

// Whether the payment may still change: no answer yet, or awaiting its validation.
bool stillWaiting(const QString& status)
{
    return status.isEmpty() || status == QLatin1String("03");
}

// Covers the screen while the last sale's mobile-money payment is awaited. It keeps no copy of the
// payment: refresh() reads the status from the state and chooses texts and buttons by it. Unlike
// the printer sheet's layer it accepts the mouse, so clicks land on it and not on the widgets
// behind.
class SaleStatusLayer : public CoverLayer {
public:
    explicit SaleStatusLayer(SellProductsScreen& screen)
        : CoverLayer(screen, QStringLiteral("saleStatusOverlay"), QColor(128, 128, 128, 150))
    {
        // A child of the layer, so it is shown, hidden and raised together with it.
        m_box = new QFrame(this);
        m_box->setObjectName(QStringLiteral("saleStatusBox"));
        m_box->setAutoFillBackground(true);
        m_box->setFixedWidth(350);
        auto* column = new QVBoxLayout(m_box);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(14);
        m_title = styledLabel(QStringLiteral("saleStatusTitle"), 17, QFont::Bold);
        m_title->setAlignment(Qt::AlignCenter);
        m_detail = styledLabel(QStringLiteral("saleStatusDetail"), 14, QFont::Normal);
        m_detail->setWordWrap(true);
        m_detail->setAlignment(Qt::AlignCenter);
        m_progress = new QProgressBar;
        m_progress->setObjectName(QStringLiteral("saleStatusProgress"));
        m_progress->setRange(0, 0); // moves for as long as the payment is awaited
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(6);
        m_text = styledLabel(QStringLiteral("saleStatusText"), 15, QFont::DemiBold);
        m_text->setWordWrap(true);
        m_text->setAlignment(Qt::AlignCenter);
        m_hint = styledLabel(QStringLiteral("saleStatusHint"), 13, QFont::Normal);
        m_hint->setWordWrap(true);
        m_hint->setAlignment(Qt::AlignCenter);
        m_button = new QPushButton;
        m_button->setObjectName(QStringLiteral("saleStatusButton"));
        m_button->setMinimumHeight(40);
        m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-weight: bold; }"
                                               "QPushButton:disabled { background: rgba(128, 128, 128, 110); }")
                                    .arg(kBrand.name()));
        QObject::connect(m_button, &QPushButton::clicked, this, [this] { unawaited(_overlayAction(m_screen)); });
        m_checkNow = new QPushButton;
        m_checkNow->setObjectName(QStringLiteral("saleStatusCheckNow"));
        m_checkNow->setMinimumHeight(36);
        QObject::connect(m_checkNow, &QPushButton::clicked, this, [this] { unawaited(checkNow()); });
        m_stopWaiting = new QPushButton;
        m_stopWaiting->setObjectName(QStringLiteral("saleStatusStopWaiting"));
        m_stopWaiting->setMinimumHeight(36);
        QObject::connect(m_stopWaiting, &QPushButton::clicked, this, [this] { _stopWaiting(m_screen); });
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        actions->addWidget(m_checkNow);
        actions->addWidget(m_stopWaiting);
        column->addWidget(m_title);
        column->addWidget(m_detail);
        column->addWidget(m_progress);
        column->addWidget(m_text);
        column->addWidget(m_hint);
        column->addWidget(m_button);
        column->addLayout(actions);
        // Escape leaves the overlay as its own leave button does: "Stop waiting" while the
        // payment may still change (the sale stays pending, never called failed), "Close" once
        // it failed. It never prints nor finishes a sale.
        new EscapeAction(this, [this] { leaveOnEscape(); }, [this] { return escapeLeaves(); });
    }

    void refresh()
    {
        SellProductsScreenState& state = m_screen.state();
        setVisible(overlayShown(state));
        if (!isVisible())
            return;
        raise();
        // The status is read once, so that the texts and buttons of one refresh all speak of the
        // same moment.
        const QString status = pendingStatus(state);
        const bool waiting = stillWaiting(status);
        m_title->setText(Texts::mobileMoneyPayment());
        const QString detail = awaitedPaymentDetail(state);
        m_detail->setText(detail);
        m_detail->setVisible(!detail.isEmpty());
        m_progress->setVisible(waiting);
        // An empty status means that the request has no answer yet. For a status without overlay
        // words, such as "02", nothing follows the label.
        m_text->setText(Texts::saleState()
                        + (status.isEmpty() ? Texts::requestSentWaitingForTheCustomer()
                                            : overlayStatusText(status)));
        m_hint->setText(Texts::theCustomerConfirmsThePaymentOn());
        m_hint->setVisible(waiting);
        // The main button exists for three answers: "01" prints, "03" may finish the sale and "04"
        // continues or closes. Before any answer, checking and stopping are the choices offered.
        m_button->setVisible(status == QLatin1String("01") || status == QLatin1String("03") || status == QLatin1String("04"));
        // Enabled again at each refresh, so that a button disabled under "03" comes back once the
        // status has moved on.
        m_button->setEnabled(true);
        if (status == QLatin1String("01")) {
            m_button->setText(Texts::printTicket());
        } else if (status == QLatin1String("03")) {
            const bool multi = state.saleInProgress().saleType() == PosSaleType::multiPayment;
            m_button->setText(multi ? Texts::continueText() : Texts::finishSale());
            // A multi-payment sale cannot take its next part while this one awaits validation, so
            // its button is shown but disabled. A normal sale may be finished, after the question
            // _overlayAction() asks.
            m_button->setEnabled(!multi);
        } else if (status == QLatin1String("04")) {
            // The same condition as in _overlayAction(), so that the label promises what the click
            // does.
            m_button->setText(overlayContinues(state) ? Texts::continueText() : Texts::close());
        }
        m_checkNow->setText(m_checking ? Texts::checking() : Texts::checkNow());
        m_checkNow->setEnabled(!m_checking);
        m_checkNow->setVisible(waiting);
        m_stopWaiting->setText(Texts::stopWaiting());
        m_stopWaiting->setVisible(waiting);
        // The width is fixed but the height depends on which rows are visible, so the box is
        // resized before it is centred.
        m_box->adjustSize();
        placeBox();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        CoverLayer::resizeEvent(event);
        placeBox();
    }

private:
    // Escape is refused under "01", where the button would print, and under "04" with a
    // multi-payment to go on with, where the button would continue. It works before an answer,
    // under "03", and under "04" when the button reads close.
    bool escapeLeaves() const
    {
        const QString status = pendingStatus(m_screen.state());
        return stillWaiting(status) || (status == QLatin1String("04") && !overlayContinues(m_screen.state()));
    }
    // The second branch is reached under "04" without a further payment, as escapeLeaves() lets
    // nothing else through; _overlayAction() then takes its closing path.
    void leaveOnEscape()
    {
        if (stillWaiting(pendingStatus(m_screen.state())))
            _stopWaiting(m_screen);
        else
            unawaited(_overlayAction(m_screen));
    }

    // Centred over the screen, whatever its size now.
    void placeBox() { m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2); }

    // Asks the backend at once instead of at the next tick; the button stays busy until this
    // check has ended.
    QCoro::Task<> checkNow()
    {
        QPointer<SaleStatusLayer> self = this;
        // Set and drawn before the wait, so that the button is disabled and cannot start a second
        // check.
        m_checking = true;
        refresh();
        co_await SellScreenStartup::_pollPendingPayment(m_screen);
        if (!self)
            co_return;
        // Cleared before the refresh, which reads it to give the button its normal text again.
        m_checking = false;
        refresh();
    }

    QFrame* m_box;
    QLabel* m_title;
    QLabel* m_detail;
    QProgressBar* m_progress;
    QLabel* m_text;
    QLabel* m_hint;
    QPushButton* m_button;
    QPushButton* m_checkNow;
    QPushButton* m_stopWaiting;
    bool m_checking = false;
};

} // namespace

// Call it once for a screen: another call would add a second pair of layers. The screen owns both
// as their parent.
void install(SellProductsScreen& screen)
{
    auto* sheet = new PrinterSheetLayer(screen);
    auto* overlay = new SaleStatusLayer(screen);
    QObject::connect(&screen.state(), &SellProductsScreenState::redraw, sheet, [sheet, overlay] {
        // The sheet comes last on purpose of stacking: both raise themselves when shown, and the
        // later one ends on top.
        overlay->refresh();
        sheet->refresh();
    });
}

// Every status other than "02", "03" and "04", an empty one included, reads as validated. Callers
// that must not claim this check first, as saleStateText() and overlayStatusText() do.
QString sheetStatusText(const QString& status)
{
    if (status == QLatin1String("02"))
        return Texts::canceled();
    if (status == QLatin1String("03"))
        return Texts::awaitingValidation();
    if (status == QLatin1String("04"))
        return Texts::transactionFailed();
    return Texts::saleValidated();
}

QString saleStateText(const std::optional<TransactionResponseModel>& sale)
{
    if (!sale)
        return sheetStatusText(QString());
    // A missing status is treated like "01" below, so it too is checked for an amount left to pay.
    const QString status = sale->status.value_or(QString());
    // A sale the backend recorded with something left to pay is not told validated.
    const double remaining = sale->saleHistoryDetail && !sale->saleHistoryDetail->isFullyPaid
                                 ? sale->saleHistoryDetail->remainingAmount.toDouble()
                                 : sale->resteTransaction.toDouble();
    // With status "01" and 500 left, the text says that the sale is recorded and 500 remain; with
    // 0 left it reads validated. Amounts under kSmallestAmount count as paid. Status "03" keeps
    // its own text whatever remains. Rounding up keeps the remainder from being told too small.
    if ((status.isEmpty() || status == QLatin1String("01")) && remaining >= kSmallestAmount)
        return Texts::recordedLeftToPay() + NumFormat::money(remaining, NumFormat::Rounding::up);
    return sheetStatusText(status);
}

QString overlayPrintQuestion()
{
    return Texts::paymentHasNotYetSucceededIf();
}

// Passes on the three statuses the overlay has words for. Others give an empty text, because
// sheetStatusText() would call an unknown status validated.
QString overlayStatusText(const QString& status)
{
    if (status == QLatin1String("01") || status == QLatin1String("03") || status == QLatin1String("04"))
        return sheetStatusText(status);
    return QString();
}

// Lists the system's printers, lets the merchant pick one, stores it as preferred and shows it on
// the sheet. An exception from any of these steps ends in a message, provided the screen is still
// there.
QCoro::Task<> _chooseWindowsPrinter(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    try {
        const QStringList listed = co_await screen.state().printers().systemPrinters().listPrinters();
        if (!self)
            co_return;
        // Empty names are dropped, as an empty result is read further down as a dialog left
        // without a choice.
        QStringList names;
        for (const QString& name : listed)
            if (!name.isEmpty())
                names << name;
        if (names.isEmpty()) {
            snackBar(self, Texts::noPrinterFound2());
            co_return;
        }
        Navigator* navigator = Navigator::of(self);
        if (!navigator)
            co_return;
        auto* dialog = new QWidget;
        dialog->setObjectName(QStringLiteral("windowsPrinterChoice"));
        auto* column = new QVBoxLayout(dialog);
        column->addWidget(styledLabel(QStringLiteral("windowsPrinterChoiceTitle"), 17, QFont::Bold));
        static_cast<QLabel*>(column->itemAt(0)->widget())->setText(Texts::selectionnerUneImprimante());
        auto* model = new QStandardItemModel(dialog);
        for (const QString& name : names)
            model->appendRow(new QStandardItem(name));
        auto* list = new QListView;
        list->setObjectName(QStringLiteral("windowsPrinterChoiceList"));
        list->setModel(model);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QObject::connect(list, &QListView::clicked, dialog, [dialog, navigator](const QModelIndex& index) {
            // Closes the dialog with the printer's name as its result, which the waiting
            // showModal() call below returns.
            navigator->popRoute(dialog, index.data().toString());
        });
        column->addWidget(list);
        ModalOptions options;
        options.dialogWidth = 420;
        const QVariant picked = co_await navigator->showModal(dialog, RouteKind::dialog, options);
        // Leaving the dialog without a pick gives an empty name, and the printer stored earlier is
        // kept.
        const QString name = picked.toString();
        if (name.isEmpty())
            co_return;
        // The one rule of this system decides the mode from the name (stored with the printer).
        co_await WindowsRawPrinterService::setPreferredPrinter(name);
        const QString mode = co_await WindowsRawPrinterService::getPrinterMode();
        // Checked after the choice was stored: storing does not need the screen, while the sheet's
        // text and the message do.
        if (!self)
            co_return;
        self->state().printers().setSystemPrinterName(name);
        snackBar(self, QStringLiteral("Imprimante: ") + name + QStringLiteral(" (Mode: ")
                           + (mode == QLatin1String("a4") ? QStringLiteral("A4") : QStringLiteral("Ticket")) + QStringLiteral(")"),
                 messageOptions(MessageKind::success));
    } catch (const std::exception& error) {
        if (self)
            snackBar(self, Texts::printingError2().arg(platformName()) + QString::fromUtf8(error.what()));
    }
}

// Prints the last sale's receipt, with a copy when double printing is on, then clears the pending
// values that belong to that sale and hides the sheet. The next sale may begin while it prints, so
// it notes beforehand what it is about.
QCoro::Task<> _printLastTransaction(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    SellProductsScreenState& state = screen.state();
    // The printing flag turns away a second tap, which would print the same receipt again.
    if (!state.lastSale().transaction() || !state.lastSale().receipt() || state.printerSheet().printing())
        co_return;
    // The receipt as the sale recorded it: the screen has started the next sale since.
    const ReceiptTicketData data = *state.lastSale().receipt();
    const bool doublePrint = state.doublePrintOn();
    // These references lead into the screen's state, so after a wait they may be used only once
    // self is known to be set.
    ReceiptPrintService& service = state.saleReceipts();
    Clock& clock = state.clock();
    // What this print is about: a sale made while it prints (a copy comes 2 s after the receipt,
    // each may take long) keeps its own pending values.
    const QString printedSale = state.lastSale().transaction()->salesId;
    const std::optional<CreateTransactionModel> printedRequest = state.lastSale().pendingRequest();
    const std::optional<QString> printedPendingId = state.lastSale().pendingSaleId();
    const std::optional<QString> printedPendingSale =
        state.lastSale().pendingSale() ? std::optional<QString>(state.lastSale().pendingSale()->saleId) : std::nullopt;
    state.setState([&state] { state.printerSheet().setPrinting(true); });
    // Arguments of class type are built as named locals (no temporary inside a co_await).
    const QPointer<QWidget> context = self.data();
    const std::function<void()> noFallback;
    const ReceiptTicketData copy = data.copyWith();
    try {
        const bool printed = co_await service.printReceipt(context, data, false, noFallback);
        // The copy follows only a receipt that was printed, and the screen is checked both before
        // and after the pause.
        if (printed && doublePrint && self) {
            co_await clock.sleep(ReceiptPrintService::kBuiltInCopyPause);
            if (self)
                co_await service.printReceipt(context, copy, false, noFallback);
        }
    } catch (const std::exception& error) {
        // A failed print is logged and goes no further up. Control still reaches the block below,
        // so the printing flag is cleared and the print button works again.
        qCWarning(appLog).noquote() << QStringLiteral("Print error (printer sheet): ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    state.setState([&state, &printedSale, &printedRequest, &printedPendingId, &printedPendingSale] {
        state.printerSheet().setPrinting(false);
        SellLastSale& last = state.lastSale();
        // Each value is dropped only if it is still the one noted before printing. If sale A was
        // printing while sale B set a new pending id, the ids differ and B's stays.
        if (last.pendingRequest() == printedRequest)
            last.setPendingRequest(std::nullopt);
        if (last.pendingSaleId() == printedPendingId)
            last.setPendingSaleId(std::nullopt);
        // When nothing was pending at the start, printedPendingSale is empty and equals no sale
        // id, so a pending sale that came up meanwhile is kept.
        if (last.pendingSale() && last.pendingSale()->saleId == printedPendingSale)
            last.setPendingSale(std::nullopt);
        // If another sale has become the last one, the sheet now speaks of that sale and must stay
        // open.
        const bool stillLastSale = state.lastSale().transaction() && state.lastSale().transaction()->salesId == printedSale;
        if (!stillLastSale)
            return;
        state.printerSheet().hide();
        const std::optional<SaleHistoryModel>& detail = state.lastSale().transaction()->saleHistoryDetail;
        // The amount given is cleared only when the recorded sale has nothing left to pay; without
        // a detail or with a remainder it is kept.
        if (detail && detail->remainingAmount.toDouble() == 0)
            state.saleInProgress().setAmountGiven(std::nullopt);
    });
}

// Disconnects when a printer is connected, otherwise connects the selected one. A device without
// an address cannot be reached, so the tap then does no more than redraw.
QCoro::Task<> _toggleConnection(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    std::shared_ptr<platform::BluetoothPrinterConnector> access = screen.state().printers().bluetooth();
    if (!access)
        co_return;
    // A copy, because the selection may change while the connection is being made.
    const std::optional<platform::BluetoothPrinterDevice> selected = screen.state().printers().bluetoothDevice();
    // The connector's own status decides, not the flag in SellPrinterChoice, which follows it
    // through a signal.
    if (access->status() == platform::BluetoothPrinterStatus::connected) {
        co_await access->disconnect();
    } else if (selected && !selected->address.isEmpty()) {
        const platform::BluetoothPrinterDevice device = *selected;
        co_await access->connect(device, false);
    }
    if (self)
        self->state().setState();
}

void _toggleScan(SellProductsScreen& screen)
{
    std::shared_ptr<platform::BluetoothPrinterConnector> access = screen.state().printers().bluetooth();
    if (!access)
        return;
    if (access->isScanning())
        access->stopDiscovery();
    else
        access->startDiscovery(std::chrono::seconds(5));
    // Changes nothing in the state; the redraw lets the scan button take its colour and tooltip
    // from isScanning().
    screen.state().setState();
}

// Drops the pending request and hides the sheet. The last sale is not forgotten here, unlike in
// onBackRequested().
void _closeSheet(SellProductsScreen& screen)
{
    SellProductsScreenState& state = screen.state();
    state.setState([&state] {
        state.lastSale().setPendingRequest(std::nullopt);
        state.printerSheet().hide();
    });
}

// The overlay's main button, with the same cases by status as SaleStatusLayer::refresh(). The
// status is read at the click, and one without a button does nothing.
QCoro::Task<> _overlayAction(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    SellProductsScreenState& state = screen.state();
    const QString status = pendingStatus(state);
    if (status == QLatin1String("01")) {
        co_await SellScreenStartup::_printPendingSale(screen);
    } else if (status == QLatin1String("03")) {
        // Mirrors the disabled button: the next part of a multi-payment waits until this one is
        // settled.
        if (state.saleInProgress().saleType() == PosSaleType::multiPayment)
            co_return;
        bool confirmed = false;
        const QString question = overlayPrintQuestion();
        const std::optional<QString> noTitle;
        // Writes to a local of this coroutine, which stays alive until the dialog awaited below
        // has closed. Leaving the dialog without OK keeps confirmed false, and nothing is printed.
        const std::function<void()> onOk = [&confirmed] { confirmed = true; };
        co_await yesDialog(&screen, question, noTitle, onOk);
        if (self && confirmed)
            co_await SellScreenStartup::_printPendingSale(*self);
    } else if (status == QLatin1String("04")) {
        if (overlayContinues(state)) {
            // overlayContinues() has just made sure that there is a pending sale to read. A sale
            // with 3 000 left goes on with 3 000 to pay under the same sale id.
            state.continueMultiPayment(state.lastSale().pendingSale()->remainingAmount.toDouble(),
                                       state.lastSale().pendingSaleId().value_or(QString()));
            co_return;
        }
        // Nothing more can come of this payment, so the waiting ends and the pending values go;
        // with the flag off, overlayShown() turns false.
        state.setState([&state] {
            state.paymentProgress().setAwaitingPayment(false);
            state.lastSale().forgetPending();
        });
    }
}

// Ends the waiting on this screen only. Nothing is sent to the backend here, so the sale keeps the
// status it has there, and the message tells the seller so.
void _stopWaiting(SellProductsScreen& screen)
{
    SellProductsScreenState& state = screen.state();
    state.setState([&state] {
        state.paymentProgress().setAwaitingPayment(false);
        state.lastSale().forgetPending();
    });
    state.tell(Texts::theSaleStaysAwaitingPaymentFind(),
               MessageKind::standard);
}

} // namespace SellPrinterSheet

// ---- back requests ---------------------------------------------------------------------------

bool SellProductsScreen::answersBack() const
{
    // Depends on the sheet alone: it stays true while the overlay is shown as well, although
    // onBackRequested() then changes nothing.
    return m_state->printerSheet().shown();
}

// Also called by the printer sheet's layer for a press outside the sheet or Escape, so these ways
// of leaving end in the same state.
void SellProductsScreen::onBackRequested()
{
    SellProductsScreenState& state = *m_state;
    if (!state.printerSheet().shown())
        return;
    // Going back would forget the last sale while its payment is awaited; the overlay has its own
    // ways out.
    if (SellPrinterSheet::overlayShown(state))
        return;
    state.setState([&state] {
        state.printerSheet().hide();
        state.lastSale().forgetLastSale();
    });
}
