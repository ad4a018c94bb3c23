/*
 * Builds a sheet that lets a merchant pick an installed printer or a Bluetooth one, stores the
 * choice and closes its route with a result. The widgets are made once; afterwards the member
 * fields hold the state, and the methods that change them call refresh(), which derives what is
 * shown and enabled. Listing, saving and searching are coroutines started without being awaited,
 * so the sheet can be destroyed while one is suspended: each holds a QPointer to it and tests that
 * before using members again. Bluetooth devices from three successive searches gather through
 * addDevice() in one list keyed by address. Both storing paths end in close(true), the later
 * button in close(false).
 */
#include "app/presentation/screens/selling/printer_setup_wizard.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <qcoro/qcorosignal.h>

namespace {

const QColor kBrand = PosSellProductTileDelegate::kAccent;

QLabel* sectionLabel(const QString& objectName)
{
    return styledLabel(objectName, 14, QFont::DemiBold);
}

// Turns the end of a discovery into a task, so that a time limit can be put on the wait. The
// shared pointer is taken by value and lives in the coroutine's frame, which keeps the connector
// alive while suspended, even if the sheet has gone.
QCoro::Task<bool> discoveryEnd(std::shared_ptr<platform::BluetoothPrinterConnector> access)
{
    // Tested first because the signal tells only of an end still to come: if the discovery is
    // already over, waiting for it would last until the caller's limit.
    if (access->isScanning())
        co_await qCoro(access.get(), &platform::BluetoothPrinterConnector::discoveryFinished);
    // The value says nothing about the outcome; fallbackDiscovery() ignores it and handles an end
    // and a time-out alike.
    co_return true;
}

// One search of the connector within its limit; each device found goes to add. Logged as the
// given kind ("Classic", "BLE").
QCoro::Task<> runSearch(QPointer<PrinterSetupWizardSheet> wizard,
                        std::shared_ptr<platform::BluetoothPrinterConnector> access, Clock& clock, bool lowEnergy,
                        std::chrono::milliseconds limit, std::function<void(const platform::BluetoothPrinterDevice&)> add)
{
    const QString kind = lowEnergy ? QStringLiteral("BLE") : QStringLiteral("Classic");
    qCInfo(appLog).noquote() << QStringLiteral("[BT-WIZARD] Starting %1 scan").arg(lowEnergy ? QStringLiteral("BLE") : QStringLiteral("classic"));
    try {
        QCoro::Task<std::vector<platform::BluetoothPrinterDevice>> search = access->search(lowEnergy, limit);
        // The limit is given to the search itself and again to this outer wait, so a search that
        // does not end by itself still cannot hold the wizard up.
        std::optional<std::vector<platform::BluetoothPrinterDevice>> found =
            co_await withTimeLimit(std::move(search), limit, clock);
        // An empty optional means the limit was reached. No device of this search is then added,
        // and the normal return lets _startBtScan() go on to its next step.
        if (!found) {
            qCWarning(appLog).noquote() << QStringLiteral("[BT-WIZARD] %1 scan error: time limit reached").arg(kind);
            co_return;
        }
        int count = 0;
        for (const platform::BluetoothPrinterDevice& device : *found) {
            // Tested before each device, since the sheet may have been destroyed; the rest of the
            // list is then of no use.
            if (!wizard)
                co_return;
            add(device);
            ++count;
        }
        // Counts the devices handed to add, not the rows shown: addDevice() drops those without an
        // address and those whose address is already known.
        qCInfo(appLog).noquote() << QStringLiteral("[BT-WIZARD] %1 scan complete: %2").arg(kind).arg(count);
    } catch (const std::exception& error) {
        // The exception stops here, so a failed classic search does not prevent the BLE search
        // that follows it.
        qCWarning(appLog).noquote() << QStringLiteral("[BT-WIZARD] %1 scan error: %2").arg(kind, QString::fromUtf8(error.what()));
    }
}

} // namespace

// ---- small parts ------------------------------------------------------------------------------

QIcon printerIcon(const QColor& color, int side)
{
    // All shapes are fractions of the box, so one drawing serves every size asked for.
    return iconFromPainter(side, [color](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        // The pen grows with the box but stays at 1.5 or more: a box 24 wide gets 2, and from 18
        // downwards the minimum applies.
        p.setPen(QPen(color, qMax(1.5, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Leaves a tenth of the box free on each side, so a width of 24 gives 19.2 to draw in and
        // the thick outline is not cut at the edge.
        const QRectF b = box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1);
        p.drawRect(QRectF(b.left() + b.width() * 0.25, b.top(), b.width() * 0.5, b.height() * 0.3));
        p.drawRoundedRect(QRectF(b.left(), b.top() + b.height() * 0.3, b.width(), b.height() * 0.45), 2, 2);
        // This sheet starts at 0.6 of the height while the body ends at 0.75, so the two outlines
        // overlap; with no brush set, both stay visible.
        p.drawRect(QRectF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.6, b.width() * 0.5, b.height() * 0.4));
    });
}

PTypeCard::PTypeCard(const QString& objectName, const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setObjectName(objectName);
    // A checkable button flips its own state on a click, before clicked is sent. Clicking the card
    // already selected therefore unchecks it for a moment, until setPrinterType() and refresh()
    // check it again from m_type.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);
    setSelected(false);
}

// Sets the checked state and the style together so they cannot disagree. setChecked() does not
// send clicked, so refresh() can call this without running the cards' click handlers again.
void PTypeCard::setSelected(bool selected)
{
    setChecked(selected);
    // The border takes its colour from kBrand but the tint behind it is written out as numbers, so
    // a change of the brand colour has to be made in both.
    setStyleSheet(selected ? QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 10px; background: rgba(220, 93, 42, 30);"
                                            " font-weight: bold; padding: 8px; }")
                                 .arg(kBrand.name())
                           : QStringLiteral("QPushButton { border: 1px solid rgba(128, 128, 128, 110); border-radius: 10px;"
                                            " background: transparent; padding: 8px; }"));
}

InfoBox::InfoBox(const QString& objectName, Kind kind, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setWordWrap(true);
    // One red, green, blue triple serves twice below: arg() replaces both %1, giving a strong
    // border (alpha 160) and a faint background (alpha 30) of the same hue.
    const QString colour = kind == Kind::information ? QStringLiteral("33, 150, 243") : QStringLiteral("255, 152, 0");
    setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(%1, 160); border-radius: 8px; background: rgba(%1, 30);"
                                 " padding: 10px; }")
                      .arg(colour));
}

// ---- the wizard -------------------------------------------------------------------------------

PrinterSetupWizardSheet::PrinterSetupWizardSheet(std::shared_ptr<platform::BluetoothPrinterConnector> access, Clock& clock,
                                                 WindowsRawPrinterService windows, QWidget* parent)
    : QWidget(parent), m_access(std::move(access)), m_clock(clock), m_windows(std::move(windows))
{
    setObjectName(QStringLiteral("printerSetupWizard"));
    // The order matters: retranslate() and refresh() write into widgets through pointers that are
    // null until build() has run.
    build();
    retranslate();
    // The system's printers are listed once the sheet shows (it may be made ahead of that).
    m_loading = true;
    refresh();
}

void PrinterSetupWizardSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, but only the first showing starts the listing. The flag is
    // set before the coroutine starts, and later listings come from the reload button.
    if (!m_listed) {
        m_listed = true;
        unawaited(_loadWinPrinters());
    }
}

PrinterSetupWizardSheet::~PrinterSetupWizardSheet()
{
    // The connector is shared and may outlive the sheet, so a background discovery still running
    // for this sheet is stopped here.
    cancelFallback();
}

void PrinterSetupWizardSheet::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    makeTransparent(scroll); // on the sheet's own surface
    auto* content = new QWidget;
    // Kept because wantedHeight() needs the natural height of the content, not that of the scroll
    // area around it.
    m_content = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 8);
    column->setSpacing(8);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 22px; }").arg(kBrand.name()));
    icon->setPixmap(printerIcon(Qt::white, 24).pixmap(24, 24));
    auto* titles = new QVBoxLayout;
    m_title = styledLabel(QStringLiteral("printerWizardTitle"), 17, QFont::Bold);
    m_intro = styledLabel(QStringLiteral("printerWizardIntro"), 13, QFont::Normal, QColor(Qt::gray));
    m_intro->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_intro);
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addLayout(titles, 1);
    column->addLayout(head);

    m_mandatory = new InfoBox(QStringLiteral("printerWizardMandatory"), InfoBox::Kind::information);
    column->addWidget(m_mandatory);
    m_selectLabel = sectionLabel(QStringLiteral("printerWizardSelectLabel"));
    column->addWidget(m_selectLabel);
    m_printerArea = new QStackedWidget;
    // The order of the pages is a rule: refresh() picks them by index, 0 for the loader, 1 for the
    // no-printer box and 2 for the printer box.
    m_printerArea->addWidget(loader());
    m_noPrinter = new InfoBox(QStringLiteral("printerWizardNoPrinter"), InfoBox::Kind::warning);
    m_printerArea->addWidget(m_noPrinter);
    m_printerBox = new QComboBox;
    m_printerBox->setObjectName(QStringLiteral("printerWizardPrinterBox"));
    m_printerBox->setFixedHeight(40);
    // activated is sent when the user picks an entry, not when code sets the index, so
    // choosePrinter() can move the box without calling itself.
    connect(m_printerBox, &QComboBox::activated, this, [this](int index) { choosePrinter(m_printerBox->itemText(index)); });
    m_printerArea->addWidget(m_printerBox);
    // The height is the same whichever page shows, so the parts below do not move when the listing
    // ends.
    m_printerArea->setFixedHeight(64);
    column->addWidget(m_printerArea);

    m_typeLabel = sectionLabel(QStringLiteral("printerWizardTypeLabel"));
    column->addWidget(m_typeLabel);
    auto* cards = new QHBoxLayout;
    m_ticketCard = new PTypeCard(QStringLiteral("printerTypeTicketCard"), Texts::receiptEscPos5880mm());
    m_a4Card = new PTypeCard(QStringLiteral("printerTypeA4Card"), Texts::a4A5PdfPrinting());
    connect(m_ticketCard, &QPushButton::clicked, this, [this] { setPrinterType(QStringLiteral("ticket")); });
    connect(m_a4Card, &QPushButton::clicked, this, [this] { setPrinterType(QStringLiteral("a4")); });
    cards->addWidget(m_ticketCard);
    cards->addWidget(m_a4Card);
    column->addLayout(cards);

    auto* saveRow = new QHBoxLayout;
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("printerWizardSave"));
    m_save->setMinimumHeight(40);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-weight: bold; }"
                                         "QPushButton:disabled { background: rgba(128, 128, 128, 90); }")
                              .arg(kBrand.name()));
    connect(m_save, &QPushButton::clicked, this, [this] { unawaited(_saveWinPrinter()); });
    m_reload = new QPushButton;
    m_reload->setObjectName(QStringLiteral("printerWizardReload"));
    m_reload->setIcon(paintedIcon(PaintedIcon::refresh, kBrand, 20));
    m_reload->setFixedSize(40, 40);
    connect(m_reload, &QPushButton::clicked, this, [this] { unawaited(_loadWinPrinters()); });
    saveRow->addWidget(m_save, 1);
    saveRow->addWidget(m_reload);
    column->addLayout(saveRow);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 80);"));
    column->addWidget(rule);
    m_orBluetooth = sectionLabel(QStringLiteral("printerWizardOrBluetooth"));
    column->addWidget(m_orBluetooth);
    auto* btRow = new QHBoxLayout;
    m_btLabel = sectionLabel(QStringLiteral("printerWizardBluetoothLabel"));
    m_search = new QPushButton;
    m_search->setObjectName(QStringLiteral("printerWizardSearch"));
    m_search->setCursor(Qt::PointingHandCursor);
    connect(m_search, &QPushButton::clicked, this, [this] { unawaited(_startBtScan()); });
    btRow->addWidget(m_btLabel, 1);
    btRow->addWidget(m_search);
    column->addLayout(btRow);
    // The model holds only the text of the rows. The devices themselves are in m_found, and row n
    // stands for m_found[n].
    m_devices = new QStandardItemModel(this);
    m_deviceList = new QListView;
    m_deviceList->setObjectName(QStringLiteral("printerWizardDevices"));
    m_deviceList->setModel(m_devices);
    m_deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_deviceList->setMinimumHeight(120);
    m_deviceList->setToolTip(Texts::chooseText());
    connect(m_deviceList, &QListView::activated, this, [this](const QModelIndex& index) {
        // The row is checked against m_found before it is used as an index, which also refuses the
        // row -1 of an invalid index.
        if (index.row() >= 0 && size_t(index.row()) < m_found.size())
            unawaited(_selectBtDevice(m_found[size_t(index.row())]));
    });
    // Signal to signal: a plain click runs the activated handler above too, on platforms where
    // activation otherwise takes a double click.
    connect(m_deviceList, &QListView::clicked, m_deviceList, &QListView::activated);
    column->addWidget(m_deviceList);
    m_btHint = new InfoBox(QStringLiteral("printerWizardBluetoothHint"), InfoBox::Kind::information);
    column->addWidget(m_btHint);
    column->addStretch(1);

    // Under the part that scrolls: the way out is in sight however small the window.
    m_later = new QPushButton;
    m_later->setObjectName(QStringLiteral("printerWizardLater"));
    m_later->setFlat(true);
    m_later->setMinimumHeight(40);
    m_later->setCursor(Qt::PointingHandCursor);
    connect(m_later, &QPushButton::clicked, this, [this] { close(false); });
    auto* laterRow = new QHBoxLayout;
    laterRow->setContentsMargins(20, 0, 20, 10);
    laterRow->addWidget(m_later);
    outer->addLayout(laterRow);
}

int PrinterSetupWizardSheet::wantedHeight() const
{
    // The 14 equals the spacing of 4 between the two parts plus the margin of 10 under the later
    // button, both set in build(); change them together. The content's hint depends on whether the
    // device list or the hint box is visible at the time.
    return m_content->sizeHint().height() + m_later->sizeHint().height() + 14;
}

// Runs once after build() and again at each language change, so it only writes texts into widgets
// that exist and can be repeated freely. The search button's text depends on m_searching and is
// written by refresh().
void PrinterSetupWizardSheet::retranslate()
{
    m_title->setText(Texts::setUpAPrinter());
    m_intro->setText(Texts::noPrinterIsSetUpThe());
    m_mandatory->setText(Texts::mandatoryConfigurationRequiredBeforePrintingPlease());
    m_selectLabel->setText(Texts::selectPrinter());
#ifdef Q_OS_WIN
    m_noPrinter->setText(Texts::noPrinterFoundCheckThatYour());
#else
    // Elsewhere the printers are those of the system's print service, never Windows'.
    m_noPrinter->setText(Texts::noPrinterFoundCheckThatYour2());
#endif
    m_printerBox->setPlaceholderText(Texts::chooseAPrinter());
    m_typeLabel->setText(Texts::printerType());
    m_save->setText(Texts::save());
    m_reload->setToolTip(Texts::refresh());
    m_orBluetooth->setText(Texts::orSetUpABluetoothPrinter());
    m_btLabel->setText(Texts::bluetoothPrinters());
    m_btHint->setText(Texts::makeSureYourPrinterIsTurned());
    m_later->setText(Texts::setUpLater());
}

// Derives the widgets' state from the fields and changes no field itself, so it can be called
// after any change, in any number.
void PrinterSetupWizardSheet::refresh()
{
    // Loading wins over an empty list: during a listing the loader shows even if no printer is
    // known yet, and the warning appears only once the listing has ended with nothing.
    m_printerArea->setCurrentIndex(m_loading ? 0 : (m_printers.isEmpty() ? 1 : 2));
    m_ticketCard->setSelected(m_type == QLatin1String("ticket"));
    m_a4Card->setSelected(m_type == QLatin1String("a4"));
    // Saving needs a chosen printer and no save under way; _saveWinPrinter() tests the same two
    // conditions again.
    m_save->setEnabled(m_chosen.has_value() && !m_saving);
    m_save->setIcon(m_saving ? QIcon() : printerIcon(Qt::white, 18));
    m_reload->setEnabled(!m_loading);
    m_search->setText(m_searching ? Texts::searching() : Texts::search2());
    m_search->setEnabled(!m_searching);
    // The rows are rebuilt from scratch in the order of foundDevices(), which is that of m_found.
    // The click handler relies on this, so sorting or filtering here would make it select another
    // device.
    m_devices->clear();
    for (const FoundDevice& device : foundDevices()) {
        const QString name = device.name.trimmed().isEmpty() ? Texts::bluetoothPrinter() : device.name;
        auto* item = new QStandardItem(name + QLatin1Char('\n') + device.address + (device.bleOnly ? QStringLiteral(" (BLE)") : QString())
                                       + QStringLiteral("    ›  ") + Texts::chooseText());
        m_devices->appendRow(item);
    }
    // The list also shows while a search runs without results yet. The hint box takes its place
    // only when nothing is found and nothing is being searched.
    const bool listShown = !m_found.empty() || m_searching;
    m_deviceList->setVisible(listShown);
    m_btHint->setVisible(!listShown);
}

void PrinterSetupWizardSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_title stands for the whole set of widgets: a language event handled before build() would
    // meet null pointers in retranslate().
    if (event->type() == QEvent::LanguageChange && m_title)
        retranslate();
}

void PrinterSetupWizardSheet::paintEvent(QPaintEvent*)
{
    // Rounded top corners; the part that scrolls and the row under it lie on it.
    constexpr qreal radius = 18;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    // The shape reaches 18 px below the widget, so its lower rounded corners fall outside and are
    // clipped. At a height of 600 the path ends at 618 and the bottom edge stays straight.
    surface.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    painter.fillPath(surface, palette().color(QPalette::Window));
}

void PrinterSetupWizardSheet::setPrinterType(const QString& type)
{
    // Anything other than "a4" becomes "ticket", so m_type holds one of two values and refresh()
    // finds exactly one card to select.
    m_type = type == QLatin1String("a4") ? QStringLiteral("a4") : QStringLiteral("ticket");
    refresh();
}

void PrinterSetupWizardSheet::choosePrinter(const QString& name)
{
    // An empty name means no choice, which disables saving. A name may be given before the listing
    // has ended: _loadWinPrinters() then selects it if it is listed and drops it if not.
    if (name.isEmpty())
        m_chosen.reset();
    else
        m_chosen = name;
    // findText() gives -1 for a name that is not in the box, which leaves the box on its
    // placeholder.
    const int index = m_printerBox->findText(name);
    if (index != m_printerBox->currentIndex())
        m_printerBox->setCurrentIndex(index);
    refresh();
}

std::vector<PrinterSetupWizardSheet::FoundDevice> PrinterSetupWizardSheet::foundDevices() const
{
    std::vector<FoundDevice> devices;
    // A device counts as BLE only when no classic search reported its address. One found by both
    // searches has its address in both sets and gets false.
    for (const platform::BluetoothPrinterDevice& device : m_found)
        devices.push_back({device.name, device.address,
                           m_bleAddresses.contains(device.address) && !m_classicAddresses.contains(device.address)});
    return devices;
}

QCoro::Task<> PrinterSetupWizardSheet::_loadWinPrinters()
{
    // Taken before the first suspension; after it, this may point to a destroyed sheet, while the
    // QPointer has then become null.
    QPointer<PrinterSetupWizardSheet> self = this;
    m_loading = true;
    refresh();
    QStringList printers;
    // On failure printers stays empty, so the sheet leaves the loader and shows the no-printer
    // box, with the reload button usable again.
    try {
        printers = co_await m_windows.listPrinters();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Printer list error: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Empty names are taken out because choosePrinter() reads an empty name as no choice.
    printers.removeAll(QString());
    m_printers = printers;
    m_loading = false;
    m_printerBox->clear();
    m_printerBox->addItems(m_printers);
    // Refilling the box loses its selection, so it is set again from m_chosen: -1, the
    // placeholder, when nothing was chosen or the chosen printer is no longer listed.
    m_printerBox->setCurrentIndex(m_chosen ? m_printerBox->findText(*m_chosen) : -1);
    // A choice that has disappeared from the new list is forgotten, and refresh() then disables
    // saving.
    if (m_chosen && !m_printers.contains(*m_chosen))
        m_chosen.reset();
    refresh();
}

QCoro::Task<> PrinterSetupWizardSheet::_saveWinPrinter()
{
    // Refuses a second call while the first is suspended, so the settings are not written twice at
    // once.
    if (!m_chosen || m_saving)
        co_return;
    QPointer<PrinterSetupWizardSheet> self = this;
    // The name and type are copied because the fields may change, or go with the sheet, during the
    // waits below.
    const QString name = *m_chosen;
    const QString type = m_type;
    m_saving = true;
    refresh();
    // Both calls are static and use the copies, so the type is still stored if the sheet is
    // destroyed between them; self is tested only before members are touched again.
    co_await WindowsRawPrinterService::setPreferredPrinter(name);
    // The type is the merchant's choice: it wins over the one guessed from the name.
    co_await WindowsRawPrinterService::setPrinterMode(type);
    if (!self)
        co_return;
    m_saving = false;
    // The message comes before close(), while the sheet is still in place to show it from. Closing
    // stays last because the sheet may not be usable afterwards.
    snackBar(this, Texts::printerSetUp() + name, messageOptions(MessageKind::success));
    close(true);
}

void PrinterSetupWizardSheet::addDevice(const platform::BluetoothPrinterDevice& device, bool isBle)
{
    // The address identifies a device here and is what gets stored on selection, so a device
    // without one could not be used.
    if (device.address.isEmpty())
        return;
    (isBle ? m_bleAddresses : m_classicAddresses).insert(device.address);
    // An address already listed gets no second row and keeps the name first reported. The kind was
    // recorded in its set just above, so refresh() shows the right BLE mark.
    for (const platform::BluetoothPrinterDevice& known : m_found)
        if (known.address == device.address) {
            refresh();
            return;
        }
    m_found.push_back(device);
    refresh();
}

void PrinterSetupWizardSheet::cancelFallback()
{
    // The connection doubles as the sign that this sheet has a discovery running. Without it the
    // method does nothing, so it can be called at any time and more than once.
    if (!m_fallback)
        return;
    // Disconnected before the discovery is stopped, so a device reported during the stop no longer
    // reaches addDevice().
    QObject::disconnect(m_fallback);
    m_fallback = {};
    if (m_access)
        m_access->stopDiscovery();
}

QCoro::Task<> PrinterSetupWizardSheet::_startBtScan()
{
    if (m_searching)
        co_return;
    QPointer<PrinterSetupWizardSheet> self = this;
    // The connector and the clock are read from the members now, because the steps after a
    // suspension must not go through a sheet that may be gone.
    std::shared_ptr<platform::BluetoothPrinterConnector> access = m_access;
    Clock& clock = m_clock;
    // The list and both address sets are cleared together: an address left from an earlier search
    // would give a wrong BLE mark.
    m_found.clear();
    m_classicAddresses.clear();
    m_bleAddresses.clear();
    m_searching = true;
    // Drops a connection left behind when an earlier background discovery ended with an exception,
    // which is only logged there.
    cancelFallback();
    refresh();
    // Makes the callback for one kind of search. It holds the QPointer rather than this, so a
    // device arriving after the sheet's end is ignored.
    auto adder = [self](bool isBle) {
        return [self, isBle](const platform::BluetoothPrinterDevice& device) {
            if (self)
                self->addDevice(device, isBle);
        };
    };
    // Arguments of class type are built as named locals (no temporary inside a co_await).
    const std::function<void(const platform::BluetoothPrinterDevice&)> addClassic = adder(false);
    const std::function<void(const platform::BluetoothPrinterDevice&)> addBle = adder(true);
    // The searches run one after the other, not together. With limits of 14 s, 14 s and 12 s, the
    // whole can take about 40 s, and m_searching keeps the search button disabled throughout.
    co_await runSearch(self, access, clock, false, classicSearchLimit, addClassic);
    if (!self)
        co_return;
    co_await runSearch(self, access, clock, true, bleSearchLimit, addBle);
    if (!self)
        co_return;
    // The background discovery is a last resort: a single device from either search is enough to
    // skip it.
    if (m_found.empty())
        co_await fallbackDiscovery();
    if (!self)
        co_return;
    m_searching = false;
    refresh();
}

QCoro::Task<> PrinterSetupWizardSheet::fallbackDiscovery()
{
    QPointer<PrinterSetupWizardSheet> self = this;
    std::shared_ptr<platform::BluetoothPrinterConnector> access = m_access;
    Clock& clock = m_clock;
    qCInfo(appLog).noquote() << "[BT-WIZARD] Fallback BLE stream scan start";
    try {
        // Connected before the discovery starts, so that the first devices are not missed. Unlike
        // the two searches, this one fills the list device by device, and all of them are recorded
        // as BLE.
        m_fallback = connect(access.get(), &platform::BluetoothPrinterConnector::deviceFound, this,
                             [this](const platform::BluetoothPrinterDevice& device) { addDevice(device, true); });
        access->startDiscovery(fallbackLimit);
        QCoro::Task<bool> ended = discoveryEnd(access);
        co_await withTimeLimit(std::move(ended), fallbackLimit, clock);
        // With the sheet alive, cancelFallback() also clears the connection, and does nothing if a
        // selection has already cancelled it. With the sheet gone, only the local shared pointer
        // can still stop the discovery.
        if (self)
            cancelFallback();
        else
            access->stopDiscovery();
        qCInfo(appLog).noquote() << "[BT-WIZARD] Fallback BLE stream scan complete";
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("[BT-WIZARD] Fallback BLE stream scan error: ") + QString::fromUtf8(error.what());
    }
}

// The device is taken by value, so the coroutine keeps its own copy: a new search clears m_found,
// and a reference into it would no longer be valid.
QCoro::Task<> PrinterSetupWizardSheet::_selectBtDevice(platform::BluetoothPrinterDevice device)
{
    QPointer<PrinterSetupWizardSheet> self = this;
    const QString address = device.address.trimmed();
    // addDevice() refuses only an empty address, so one made of spaces can reach this point; once
    // trimmed it is refused with a message and the sheet stays open.
    if (address.isEmpty()) {
        snackBar(this, Texts::invalidPrinterAddress());
        co_return;
    }
    const QString name = device.name.trimmed().isEmpty() ? Texts::bluetoothPrinter() : device.name;
    co_await BluetoothPrinterService::setPreferredPrinter(address, name);
    if (!self)
        co_return;
    // A device can be picked while the background discovery is still running, so that is stopped
    // before the sheet closes.
    cancelFallback();
    snackBar(this, Texts::printerSetUp() + name, messageOptions(MessageKind::success));
    close(true);
}

void PrinterSetupWizardSheet::close(bool stored)
{
    // stored becomes the result of the route, by which the opener learns whether a printer was set
    // up. Without a navigator around the sheet nothing happens.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, stored);
}
