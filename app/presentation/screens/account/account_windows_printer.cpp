// The "Imprimante Windows" section of the account screen: the spooler printer, its mode, paper,
// A5 page options and code table, and the two test prints.
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/settings_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/screens/account/settings_controls.h"
#include "app/services/printing/test_tickets.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/platform_name.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace settings_controls;

namespace {

const QColor kInfoBlue = QColor(0x21, 0x96, 0xF3);
const QColor kRed = QColor(0xD3, 0x2F, 0x2F);
// The code tables the section offers, in list order. The same list decides whether a stored table
// can be shown as the current choice.
const QStringList kCodeTables = {QStringLiteral("CP437"), QStringLiteral("CP850"), QStringLiteral("CP1252")};
// The bounds feed the A5 sliders. The defaults are what a slider shows while no usable number is
// stored.
constexpr int kMarginMin = 5, kMarginMax = 25, kMarginDefault = 12;
constexpr int kScaleMin = 80, kScaleMax = 110, kScaleDefault = 100;

// A number stored as a number (a whole or a real one); nothing otherwise.
QCoro::Task<std::optional<double>> storedNumber(const char* key)
{
    // The type is checked before conversion, so text is never parsed: a stored string "12" gives
    // nothing, while a stored 12 or 12.0 gives 12.0. Callers apply their own default to an empty
    // result.
    const QVariant value = co_await LocalStorage(key).getData();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        co_return value.toDouble();
    co_return std::nullopt;
}

// Builds the hint row at the top of the section. It is created without a parent; the layout it is
// added to takes ownership.
QWidget* infoLine()
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    QLabel* icon = styledLabel(QStringLiteral("windowsPrinterInfoIcon"), 12, QFont::Bold, Qt::white, QStringLiteral("i"));
    // A fixed 18 by 18 square with a corner radius of 9, half its side, draws as a full circle.
    // Changing one size means changing the other.
    icon->setFixedSize(18, 18);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 9px; }").arg(kInfoBlue.name()));
    QLabel* text = styledLabel(QStringLiteral("windowsPrinterInfo"), 13, QFont::Normal, std::nullopt,
                               Texts::setUpYourUsbNetworkOr().arg(platformName()));
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

} // namespace

// Fills the body of an expansion entry that is already on screen. Every setting is read first and
// the widgets are added afterwards without another suspension, so the rows appear together and a
// single check of the entry is enough.
QCoro::Task<> AccountScreen::fillWindowsPrinterSection(QPointer<ExpansionEntry> entry)
{
    using preference_values::readBoolOr;
    // Each read names the value that applies while nothing is stored: direct printing and raster
    // start off, while the Unicode font and A5 autofit start on.
    const bool printDirect = co_await readBoolOr(StorageKeys::winPrintDirect, false);
    const bool unicode = co_await readBoolOr(StorageKeys::pdfUseUnicode, true);
    const bool raster = co_await readBoolOr(StorageKeys::a4RasterPrint, false);
    const QString mode = co_await WindowsRawPrinterService::getPrinterMode();
    const QString paper = co_await WindowsRawPrinterService::getA4PaperSize();
    const bool autofit = co_await readBoolOr(StorageKeys::winA5Autofit, true);
    const std::optional<double> storedMargin = co_await storedNumber(StorageKeys::winA5MarginMm);
    const std::optional<double> storedScale = co_await storedNumber(StorageKeys::winA5ScalePct);
    const std::optional<QString> printer = co_await WindowsRawPrinterService::getPreferredPrinter();
    const QString reported = (co_await WindowsRawPrinterService::getPreferredCodeTable()).trimmed();
    // A rebuild or the end of the screen can delete the entry while the reads are suspended. The
    // guarded pointer is then null and nothing below may run, since it uses both the entry and
    // this.
    if (!entry)
        co_return;

    QVBoxLayout* body = entry->body();
    body->addWidget(infoLine());
    // The switches share one pattern: the tile shows the value read above, and a flip goes through
    // storeSetting, which stores it and rebuilds the screen. The row is therefore redrawn from
    // storage rather than patched in place.
    body->addWidget(switchTile(QStringLiteral("winPrintDirect"), QStringLiteral("W"), Texts::printWithoutADialog(),
                               Texts::sendsStraightToTheDriverWhen().arg(platformName()), printDirect,
                               [this](bool on) { unawaited(storeSetting(StorageKeys::winPrintDirect, on)); }));
    body->addWidget(switchTile(QStringLiteral("pdfUseUnicode"), QStringLiteral("Aa"), Texts::unicodeFontNotoSans(),
                               Texts::betterRenderingOfAccentsAndSpecial(), unicode,
                               [this](bool on) { unawaited(storeSetting(StorageKeys::pdfUseUnicode, on)); }));
    body->addWidget(switchTile(QStringLiteral("a4RasterPrint"), QStringLiteral("R"), Texts::modeRasterA4(),
                               Texts::widestCompatibilityTurnsThePageInto(), raster,
                               [this](bool on) { unawaited(storeSetting(StorageKeys::a4RasterPrint, on)); }));
    // The printer type is written by the service's own setter, so rebuildAfter waits for that task
    // before redrawing. The rebuild is what makes the paper rows below appear or disappear.
    body->addWidget(listTile(QStringLiteral("winPrinterModeTile"), QStringLiteral("T"), Texts::printerType2().arg(platformName()),
                             Texts::chooseA4Or5880mmReceipt(),
                             choiceBox(QStringLiteral("winPrinterMode"),
                                       {{Texts::n5880mmReceipt(), QStringLiteral("ticket")}, {QStringLiteral("A4"), QStringLiteral("a4")}},
                                       mode, [this](const QVariant& value) { unawaited(rebuildAfter(WindowsRawPrinterService::setPrinterMode(value.toString()))); })));
    // Paper size matters only in A4 mode, and the autofit, margin and scale rows only for A5
    // within it. In ticket mode a stored "a5" stays in storage but shows none of these rows.
    if (mode == QStringLiteral("a4")) {
        body->addWidget(listTile(QStringLiteral("winA4PaperSizeTile"), QStringLiteral("A4"), Texts::paperSizeForTheA4Printer(),
                                 Texts::printOnA4OrA52(),
                                 choiceBox(QStringLiteral("winA4PaperSize"),
                                           {{QStringLiteral("A4"), QStringLiteral("a4")}, {QStringLiteral("A5"), QStringLiteral("a5")}}, paper,
                                           [this](const QVariant& value) {
                                               // Storing the size also rebuilds, so picking A5
                                               // brings in its three extra rows and picking A4
                                               // drops them.
                                               unawaited(storeSetting(StorageKeys::winA4PaperSize, value.toString()));
                                           })));
        if (paper == QStringLiteral("a5")) {
            body->addWidget(switchTile(QStringLiteral("winA5Autofit"), QStringLiteral("A5"), QStringLiteral("A5 auto\u2011fit (1 page)"),
                                       Texts::fitsThePrintOnASingle(), autofit,
                                       [this](bool on) { unawaited(storeSetting(StorageKeys::winA5Autofit, on)); }));
            // A missing, zero or negative margin falls back to 12 mm. A stored 7.6 is kept here
            // and rounded to 8 for the slider, which works in whole numbers.
            const double margin = storedMargin && *storedMargin > 0 ? *storedMargin : kMarginDefault;
            // The scale is forced into the slider's range: 130 shows as 110, 60 as 80, and no
            // stored value as 100. Only the displayed value is limited; storage is not rewritten
            // here.
            const double scale = std::clamp(storedScale.value_or(kScaleDefault), double(kScaleMin), double(kScaleMax));
            // A move is stored at once; the slider stays under the pointer (no rebuild while dragging).
            body->addWidget(sliderRow(QStringLiteral("winA5Margin"), Texts::a5MarginMm(), kMarginMin, kMarginMax,
                                      int(std::lround(margin)), QStringLiteral("mm"), [](int value) {
                                          // Saved as a double, one of the types storedNumber
                                          // accepts, so the next fill can read it back. The
                                          // handler captures nothing and goes straight to storage
                                          // instead of through storeSetting, which would rebuild.
                                          unawaited(LocalStorage(StorageKeys::winA5MarginMm).setData(double(value)));
                                      }));
            body->addWidget(sliderRow(QStringLiteral("winA5Scale"), Texts::a5Scaling(), kScaleMin, kScaleMax,
                                      int(std::lround(scale)), QStringLiteral("%"), [](int value) {
                                          unawaited(LocalStorage(StorageKeys::winA5ScalePct).setData(double(value)));
                                      }));
        }
    }

    // The buttons sit in a grid of three rows by two columns: printer and code table, the two test
    // prints, then footer and removal.
    auto* controls = new QWidget;
    auto* grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // The button doubles as the display of the current choice: it carries the preferred printer's
    // name, or the invitation to choose when there is none.
    QAbstractButton* chooser = actionButton(QStringLiteral("windowsPrinterChooser"),
                                        printer ? printer->trimmed() : Texts::chooseText(),
                                        [this] { unawaited(chooseWindowsPrinter()); }, std::nullopt,
                                        accountIcon(AccountIcon::print, Qt::white, 18));
    // The comparison is exact and case-sensitive after trimming: " CP850 " shows as CP850, but
    // "cp850" or a table outside the list shows as CP1252. This changes only what the box
    // displays, not what is stored.
    const QString shownTable = kCodeTables.contains(reported) ? reported : QStringLiteral("CP1252");
    QList<Choice> tables;
    for (const QString& table : kCodeTables)
        tables << Choice{table, table};
    QComboBox* codeTable = choiceBox(QStringLiteral("windowsCodeTable"), tables, shownTable,
                                     [this](const QVariant& value) { unawaited(chooseWindowsCodeTable(value.toString())); });
    codeTable->setPlaceholderText(QStringLiteral("Codepage"));
    grid->addWidget(chooser, 0, 0);
    grid->addWidget(codeTable, 0, 1);
    grid->addWidget(actionButton(QStringLiteral("windowsTestPrint"), Texts::printATest(),
                                 [this] { unawaited(printWindowsTestTicket()); }),
                    1, 0);
    // Unlike the other test, this one needs neither a capability profile nor the configured paper
    // size. The failure text is passed with its marker unfilled, because the code is known only
    // after the job ends.
    grid->addWidget(actionButton(QStringLiteral("windowsRawTestPrint"), Texts::printASimpleTestRaw(),
                                 [this] {
                                     unawaited(printOnWindowsPrinter(test_tickets::rawTicket(), Texts::rawTestSent(),
                                                                     Texts::rawErrorCode()));
                                 }),
                    1, 1);
    grid->addWidget(actionButton(QStringLiteral("windowsFooterButton"), Texts::editTheReceiptFooterMessage(),
                                 [this] { unawaited(_editReceiptFooterMessage()); }),
                    2, 0);
    grid->addWidget(actionButton(QStringLiteral("windowsPrinterRemove"), Texts::removeTheConfiguration(),
                                 [this] { unawaited(removeWindowsPrinter()); }, kRed),
                    2, 1);
    body->addWidget(controls);
}

// Lists the spooler's printers, lets the user pick one and stores it as the preferred printer. The
// screen may be destroyed during any of the three waits, so self is tested after each one before
// members are touched.
QCoro::Task<> AccountScreen::chooseWindowsPrinter()
{
    QPointer<AccountScreen> self(this);
    // The local shared pointer keeps the service alive for the whole listing, even if the screen
    // and its m_devices go away meanwhile.
    const std::shared_ptr<WindowsRawPrinterService> windows = m_devices.windows;
    const QStringList printers = co_await windows->listPrinters();
    if (!self)
        co_return;
    if (printers.isEmpty()) {
        snackBar(this, Texts::noPrinterFound());
        co_return;
    }
    // Blank names are left out of the dialog. The others are passed on untrimmed, so the stored
    // name matches the one the spooler reported, surrounding spaces included.
    QList<PickEntry> entries;
    for (const QString& name : printers)
        if (!name.trimmed().isEmpty())
            entries << PickEntry{name, QString(), name};
    const std::optional<QString> picked =
        co_await pickFromList(this, QStringLiteral("windowsPrinterDialog"), Texts::selectAPrinter(), entries);
    // Leaving the dialog without a choice ends here, and the printer configured before stays in
    // place.
    if (!self || !picked || picked->trimmed().isEmpty())
        co_return;
    co_await WindowsRawPrinterService::setPreferredPrinter(*picked);
    if (!self)
        co_return;
    // The rebuild rereads the preferred printer, which puts the new name on the chooser button.
    scheduleBuild();
    snackBar(this,
             Texts::configuredPrinter2() + *picked + QLatin1Char('\n')
                 + Texts::pleaseSelectThePrinterTypeReceipt(),
             messageOptions(MessageKind::success, std::chrono::seconds(4)));
}

// The table is taken by value because the coroutine still needs it for the message after the wait,
// when the caller's string may be gone.
QCoro::Task<> AccountScreen::chooseWindowsCodeTable(QString table)
{
    QPointer<AccountScreen> self(this);
    co_await WindowsRawPrinterService::setPreferredCodeTable(table);
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, Texts::codepageColon() + table);
}

QCoro::Task<> AccountScreen::printWindowsTestTicket()
{
    // The formatted ticket is composed from a capability profile. Without one the test stops
    // before anything reaches the printer, leaving only a log line and no message on screen.
    const std::optional<CapabilityProfile> profile = test_tickets::loadProfile();
    if (!profile) {
        qWarning().noquote() << "[WIN-TEST] Unable to load printer profile";
        co_return;
    }
    // The paper size is read at each test, so the ticket follows the settings as they are now, not
    // as they were when the section was built.
    const PaperSize paper = co_await WindowsRawPrinterService::getConfiguredPaperSize();
    // QString::arg fills the lowest-numbered marker left. The platform name therefore goes in
    // here, and the marker that remains takes the error code in printOnWindowsPrinter; swapping
    // the two steps would swap the values.
    co_await printOnWindowsPrinter(test_tickets::windowsTicket(*profile, paper), Texts::receiptSentToThePrinter(),
                                   Texts::printingErrorCode()
                                       .arg(platformName()));
}

// Both test prints end here. The bytes and texts are taken by value so that the coroutine owns
// them while the job runs.
QCoro::Task<> AccountScreen::printOnWindowsPrinter(QByteArray bytes, QString sent, QString failure)
{
    QPointer<AccountScreen> self(this);
    const std::shared_ptr<WindowsRawPrinterService> windows = m_devices.windows;
    const PrinterSendResult result = co_await windows->printEscPos(bytes);
    // The job is not tied to the screen: if the screen closes during printing, the job's result is
    // simply not shown.
    if (self)
        snackBar(this, result.ok ? sent : failure.arg(result.code));
}

QCoro::Task<> AccountScreen::removeWindowsPrinter()
{
    QPointer<AccountScreen> self(this);
    // Nothing is cleared before the user agrees; refusing leaves the configuration untouched.
    const bool confirmed = co_await confirm(
        this, QStringLiteral("windowsRemoveDialog"), Texts::removeTheConfiguration(),
        Texts::thisRemovesTheConfiguredPrinterAnd().arg(platformName()),
        Texts::remove());
    if (!self || !confirmed)
        co_return;
    co_await WindowsRawPrinterService::clearConfiguration();
    if (!self)
        co_return;
    // The section is filled again from storage, so it shows what remains after the clearing.
    scheduleBuild();
    snackBar(this, Texts::printerConfigurationRemoved());
}
