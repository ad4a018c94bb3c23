// The "Imprimante Windows" section of the account screen: the spooler printer, its mode, paper,
// A5 page options and code table, and the two test prints.
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_localizations.h"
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
const QStringList kCodeTables = {QStringLiteral("CP437"), QStringLiteral("CP850"), QStringLiteral("CP1252")};
constexpr int kMarginMin = 5, kMarginMax = 25, kMarginDefault = 12;
constexpr int kScaleMin = 80, kScaleMax = 110, kScaleDefault = 100;

// A number stored as a number (a whole or a real one); nothing otherwise.
QCoro::Task<std::optional<double>> storedNumber(const char* key)
{
    const QVariant value = co_await LocalStorage(key).getData();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        co_return value.toDouble();
    co_return std::nullopt;
}

QWidget* infoLine()
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    QLabel* icon = styledLabel(QStringLiteral("windowsPrinterInfoIcon"), 12, QFont::Bold, Qt::white, QStringLiteral("i"));
    icon->setFixedSize(18, 18);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 9px; }").arg(kInfoBlue.name()));
    QLabel* text = styledLabel(QStringLiteral("windowsPrinterInfo"), 13, QFont::Normal, std::nullopt,
                               AppLocalizations::of().choose(QStringLiteral("Configurez votre imprimante USB, Réseau ou Bluetooth (jumelée avec %1) ici"), QStringLiteral("Set up your USB, network or Bluetooth (paired with %1) printer here")).arg(platformName()));
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

} // namespace

QCoro::Task<> AccountScreen::fillWindowsPrinterSection(QPointer<ExpansionEntry> entry)
{
    using preference_values::readBoolOr;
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
    if (!entry)
        co_return;

    QVBoxLayout* body = entry->body();
    body->addWidget(infoLine());
    body->addWidget(switchTile(QStringLiteral("winPrintDirect"), QStringLiteral("W"), AppLocalizations::of().choose(QStringLiteral("Imprimer sans dialogue"), QStringLiteral("Print without a dialog")),
                               AppLocalizations::of().choose(QStringLiteral("Envoie directement au pilote %1 (si supporté)"), QStringLiteral("Sends straight to the %1 driver (when supported)")).arg(platformName()), printDirect,
                               [this](bool on) { unawaited(storeSetting(StorageKeys::winPrintDirect, on)); }));
    body->addWidget(switchTile(QStringLiteral("pdfUseUnicode"), QStringLiteral("Aa"), AppLocalizations::of().choose(QStringLiteral("Police Unicode (Noto Sans)"), QStringLiteral("Unicode font (Noto Sans)")),
                               AppLocalizations::of().choose(QStringLiteral("Meilleur rendu des accents et caractères spéciaux"), QStringLiteral("Better rendering of accents and special characters")), unicode,
                               [this](bool on) { unawaited(storeSetting(StorageKeys::pdfUseUnicode, on)); }));
    body->addWidget(switchTile(QStringLiteral("a4RasterPrint"), QStringLiteral("R"), AppLocalizations::of().choose(QStringLiteral("Mode raster (A4)"), QStringLiteral("Mode raster (A4)")),
                               AppLocalizations::of().choose(QStringLiteral("Compatibilité maximale – convertit en image avant impression"), QStringLiteral("Widest compatibility – turns the page into an image before printing")), raster,
                               [this](bool on) { unawaited(storeSetting(StorageKeys::a4RasterPrint, on)); }));
    body->addWidget(listTile(QStringLiteral("winPrinterModeTile"), QStringLiteral("T"), AppLocalizations::of().choose(QStringLiteral("Type d'imprimante %1"), QStringLiteral("%1 printer type")).arg(platformName()),
                             AppLocalizations::of().choose(QStringLiteral("Choisissez A4 ou Ticket 58/80mm"), QStringLiteral("Choose A4 or 58/80mm receipt")),
                             choiceBox(QStringLiteral("winPrinterMode"),
                                       {{AppLocalizations::of().choose(QStringLiteral("Ticket 58/80mm"), QStringLiteral("58/80mm receipt")), QStringLiteral("ticket")}, {QStringLiteral("A4"), QStringLiteral("a4")}},
                                       mode, [this](const QVariant& value) { unawaited(rebuildAfter(WindowsRawPrinterService::setPrinterMode(value.toString()))); })));
    if (mode == QStringLiteral("a4")) {
        body->addWidget(listTile(QStringLiteral("winA4PaperSizeTile"), QStringLiteral("A4"), AppLocalizations::of().choose(QStringLiteral("Format papier pour imprimante A4"), QStringLiteral("Paper size for the A4 printer")),
                                 AppLocalizations::of().choose(QStringLiteral("Imprimer en format A4 ou A5"), QStringLiteral("Print on A4 or A5")),
                                 choiceBox(QStringLiteral("winA4PaperSize"),
                                           {{QStringLiteral("A4"), QStringLiteral("a4")}, {QStringLiteral("A5"), QStringLiteral("a5")}}, paper,
                                           [this](const QVariant& value) {
                                               unawaited(storeSetting(StorageKeys::winA4PaperSize, value.toString()));
                                           })));
        if (paper == QStringLiteral("a5")) {
            body->addWidget(switchTile(QStringLiteral("winA5Autofit"), QStringLiteral("A5"), QStringLiteral("A5 auto\u2011fit (1 page)"),
                                       AppLocalizations::of().choose(QStringLiteral("Force l'ajustement sur une seule page A5"), QStringLiteral("Fits the print on a single A5 page")), autofit,
                                       [this](bool on) { unawaited(storeSetting(StorageKeys::winA5Autofit, on)); }));
            const double margin = storedMargin && *storedMargin > 0 ? *storedMargin : kMarginDefault;
            const double scale = std::clamp(storedScale.value_or(kScaleDefault), double(kScaleMin), double(kScaleMax));
            // A move is stored at once; the slider stays under the pointer (no rebuild while dragging).
            body->addWidget(sliderRow(QStringLiteral("winA5Margin"), AppLocalizations::of().choose(QStringLiteral("Marge A5 (mm)"), QStringLiteral("A5 margin (mm)")), kMarginMin, kMarginMax,
                                      int(std::lround(margin)), QStringLiteral("mm"), [](int value) {
                                          unawaited(LocalStorage(StorageKeys::winA5MarginMm).setData(double(value)));
                                      }));
            body->addWidget(sliderRow(QStringLiteral("winA5Scale"), AppLocalizations::of().choose(QStringLiteral("Réduction A5 (%)"), QStringLiteral("A5 scaling (%)")), kScaleMin, kScaleMax,
                                      int(std::lround(scale)), QStringLiteral("%"), [](int value) {
                                          unawaited(LocalStorage(StorageKeys::winA5ScalePct).setData(double(value)));
                                      }));
        }
    }

    auto* controls = new QWidget;
    auto* grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    QAbstractButton* chooser = actionButton(QStringLiteral("windowsPrinterChooser"),
                                        printer ? printer->trimmed() : AppLocalizations::of().choose(QStringLiteral("Choisir"), QStringLiteral("Choose")),
                                        [this] { unawaited(chooseWindowsPrinter()); }, std::nullopt,
                                        accountIcon(AccountIcon::print, Qt::white, 18));
    const QString shownTable = kCodeTables.contains(reported) ? reported : QStringLiteral("CP1252");
    QList<Choice> tables;
    for (const QString& table : kCodeTables)
        tables << Choice{table, table};
    QComboBox* codeTable = choiceBox(QStringLiteral("windowsCodeTable"), tables, shownTable,
                                     [this](const QVariant& value) { unawaited(chooseWindowsCodeTable(value.toString())); });
    codeTable->setPlaceholderText(QStringLiteral("Codepage"));
    grid->addWidget(chooser, 0, 0);
    grid->addWidget(codeTable, 0, 1);
    grid->addWidget(actionButton(QStringLiteral("windowsTestPrint"), AppLocalizations::of().choose(QStringLiteral("Imprimer test"), QStringLiteral("Print a test")),
                                 [this] { unawaited(printWindowsTestTicket()); }),
                    1, 0);
    grid->addWidget(actionButton(QStringLiteral("windowsRawTestPrint"), AppLocalizations::of().choose(QStringLiteral("Imprimer test simple (RAW)"), QStringLiteral("Print a simple test (RAW)")),
                                 [this] {
                                     unawaited(printOnWindowsPrinter(test_tickets::rawTicket(), AppLocalizations::of().choose(QStringLiteral("Test RAW envoyé"), QStringLiteral("RAW test sent")),
                                                                     AppLocalizations::of().choose(QStringLiteral("Erreur RAW (code %1)"), QStringLiteral("RAW error (code %1)"))));
                                 }),
                    1, 1);
    grid->addWidget(actionButton(QStringLiteral("windowsFooterButton"), AppLocalizations::of().choose(QStringLiteral("Modifier message pied de ticket"), QStringLiteral("Edit the receipt footer message")),
                                 [this] { unawaited(_editReceiptFooterMessage()); }),
                    2, 0);
    grid->addWidget(actionButton(QStringLiteral("windowsPrinterRemove"), AppLocalizations::of().choose(QStringLiteral("Supprimer la configuration"), QStringLiteral("Remove the configuration")),
                                 [this] { unawaited(removeWindowsPrinter()); }, kRed),
                    2, 1);
    body->addWidget(controls);
}

QCoro::Task<> AccountScreen::chooseWindowsPrinter()
{
    QPointer<AccountScreen> self(this);
    const std::shared_ptr<WindowsRawPrinterService> windows = m_devices.windows;
    const QStringList printers = co_await windows->listPrinters();
    if (!self)
        co_return;
    if (printers.isEmpty()) {
        snackBar(this, AppLocalizations::of().choose(QStringLiteral("Aucune imprimante détectée"), QStringLiteral("No printer found")));
        co_return;
    }
    QList<PickEntry> entries;
    for (const QString& name : printers)
        if (!name.trimmed().isEmpty())
            entries << PickEntry{name, QString(), name};
    const std::optional<QString> picked =
        co_await pickFromList(this, QStringLiteral("windowsPrinterDialog"), AppLocalizations::of().choose(QStringLiteral("Sélectionner une imprimante"), QStringLiteral("Select a printer")), entries);
    if (!self || !picked || picked->trimmed().isEmpty())
        co_return;
    co_await WindowsRawPrinterService::setPreferredPrinter(*picked);
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this,
             AppLocalizations::of().choose(QStringLiteral("Imprimante configurée: "), QStringLiteral("Configured printer: ")) + *picked + QLatin1Char('\n')
                 + AppLocalizations::of().choose(QStringLiteral("Veuillez sélectionner le type d'imprimante (Ticket/A4) ci-dessus"), QStringLiteral("Please select the printer type (receipt/A4) above")),
             messageOptions(MessageKind::success, std::chrono::seconds(4)));
}

QCoro::Task<> AccountScreen::chooseWindowsCodeTable(QString table)
{
    QPointer<AccountScreen> self(this);
    co_await WindowsRawPrinterService::setPreferredCodeTable(table);
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, QStringLiteral("Codepage: ") + table);
}

QCoro::Task<> AccountScreen::printWindowsTestTicket()
{
    const std::optional<CapabilityProfile> profile = test_tickets::loadProfile();
    if (!profile) {
        qWarning().noquote() << "[WIN-TEST] Unable to load printer profile";
        co_return;
    }
    const PaperSize paper = co_await WindowsRawPrinterService::getConfiguredPaperSize();
    co_await printOnWindowsPrinter(test_tickets::windowsTicket(*profile, paper), AppLocalizations::of().choose(QStringLiteral("Ticket envoyé à l'imprimante"), QStringLiteral("Receipt sent to the printer")),
                                   AppLocalizations::of()
                                       .choose(QStringLiteral("Erreur impression %1 (code %2)"), QStringLiteral("%1 printing error (code %2)"))
                                       .arg(platformName()));
}

QCoro::Task<> AccountScreen::printOnWindowsPrinter(QByteArray bytes, QString sent, QString failure)
{
    QPointer<AccountScreen> self(this);
    const std::shared_ptr<WindowsRawPrinterService> windows = m_devices.windows;
    const PrinterSendResult result = co_await windows->printEscPos(bytes);
    if (self)
        snackBar(this, result.ok ? sent : failure.arg(result.code));
}

QCoro::Task<> AccountScreen::removeWindowsPrinter()
{
    QPointer<AccountScreen> self(this);
    const bool confirmed = co_await confirm(
        this, QStringLiteral("windowsRemoveDialog"), AppLocalizations::of().choose(QStringLiteral("Supprimer la configuration"), QStringLiteral("Remove the configuration")),
        AppLocalizations::of().choose(QStringLiteral("Cette action supprime l'imprimante %1 configurée et les options associées. Continuer ?"), QStringLiteral("This removes the configured %1 printer and its options. Continue?")).arg(platformName()),
        AppLocalizations::of().choose(QStringLiteral("Supprimer"), QStringLiteral("Remove")));
    if (!self || !confirmed)
        co_return;
    co_await WindowsRawPrinterService::clearConfiguration();
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, AppLocalizations::of().choose(QStringLiteral("Configuration imprimante supprimée"), QStringLiteral("Printer configuration removed")));
}
