/*
 * Lays out the hub's six tiles and opens the screen behind the one clicked. Screens are found
 * through a table of factories that other source files can fill during static initialization, so
 * the hub can open pages it does not include. A click looks up the factory, builds the screen with
 * the stored owners and pushes it on the navigator. The tiles have no layout: placeTiles computes
 * their places again whenever the tab or the scroll viewport changes size. Titles are set apart
 * from the building of the tiles, so a language change can set them anew.
 */
#include "app/presentation/screens/catalogue/pos_products_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/categories_management_screen.h"
#include "app/presentation/screens/catalogue/products_management_screen.h"
#include "app/presentation/screens/catalogue/units_management_screen.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace {

// Describes one tile. The title is a function and not a string because the table is built before a
// language is chosen, and retranslate must be able to ask again. screenName serves the log line
// for a tile without a screen.
struct ManagementTileEntry {
    ManagementScreen screen;
    const char* objectName;
    const char* screenName;
    QString (*title)(); // in the language in force
    QRgb color;
    ManagementIcon icon;
};

// The rows must follow the order of ManagementScreen, because open uses the enum value as index:
// categories has the value 4 and so must be the fifth row. A new screen needs a row here and
// larger arrays, both here and for m_tiles.
const std::array<ManagementTileEntry, 6> kTiles{{
    {ManagementScreen::customers, "managementCustomersTile", "CustomersManagementScreen",
     [] { return Texts::customer(); }, 0xFF2A7ADC, ManagementIcon::people},
    {ManagementScreen::products, "managementProductsTile", "ProductsManagementScreen",
     [] { return Texts::products(); }, 0xFFDC5D2A, ManagementIcon::storageBox},
    {ManagementScreen::packages, "managementPackagesTile", "PackagesManagementScreen",
     [] { return Texts::packages(); }, 0xFF2AB87A, ManagementIcon::disc},
    {ManagementScreen::servicePackages, "managementServicePackagesTile", "ServicePackagesManagementScreen",
     [] { return Texts::servicePackages(); }, 0xFF16A596, ManagementIcon::spa},
    {ManagementScreen::categories, "managementCategoriesTile", "CategoriesManagementScreen",
     [] { return Texts::categories(); }, 0xFFE67E22,
     ManagementIcon::categories},
    {ManagementScreen::units, "managementUnitsTile", "UnitsManagementScreen",
     [] { return Texts::unitsOfMeasure(); }, 0xFF8E44AD,
     ManagementIcon::ruler},
}};

} // namespace

// The map is a local static, so it exists as soon as another file's static initializer calls this.
// Three factories are set at once. For a screen not yet in the map, operator[] adds an empty
// function, which the caller can assign or test. The reference stays valid when entries are added,
// as std::map does not move its nodes.
PosProductsScreen::ScreenFactory& PosProductsScreen::screenFactory(ManagementScreen screen)
{
    static std::map<ManagementScreen, ScreenFactory> factories{
        {ManagementScreen::units, [](const AppOwners& owners) { return new UnitsManagementScreen(owners); }},
        {ManagementScreen::products, [](const AppOwners& owners) { return new ProductsManagementScreen(owners); }},
        {ManagementScreen::categories, [](const AppOwners& owners) { return new CategoriesManagementScreen(owners); }},
    };
    return factories[screen];
}

// The tiles become children of the canvas without a layout and stay unplaced until the first
// resize. retranslate comes last because it goes through m_tiles, which the loop must have filled.
PosProductsScreen::PosProductsScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_scroll(new QScrollArea)
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("posProductsScreen"));
    for (const ManagementTileEntry& entry : kTiles) {
        auto* tile = new ManagementTile(QString::fromLatin1(entry.objectName), entry.icon, QColor::fromRgba(entry.color), m_canvas);
        connect(tile, &QAbstractButton::clicked, this, [this, screen = entry.screen] { open(screen); });
        m_tiles[size_t(entry.screen)] = tile;
    }
    m_canvas->setObjectName(QStringLiteral("managementGrid"));
    m_canvas->setAutoFillBackground(false);
    m_scroll->setObjectName(QStringLiteral("managementScroll"));
    m_scroll->setWidget(m_canvas);
    // placeTiles sets the canvas size itself; a resizable scroll area would overrule it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The viewport can change width while the tab does not, for instance when the vertical scroll
    // bar appears, so resizeEvent alone would miss it.
    m_scroll->viewport()->installEventFilter(this);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("managementTitle"), 18, QFont::Bold, std::nullopt, Texts::management());
    bar.showBackBtn = false;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(m_scroll, 1);
    retranslate();
}

int PosProductsScreen::columnsFor(int availableWidth)
{
    if (availableWidth < 600)
        return 2;
    if (availableWidth < 900)
        return 3;
    return 4;
}

// Sets the tiles' places and the canvas size from the current widths. With the tab and viewport
// 1000 wide there are 4 columns, the room is 952 and the grid takes 880. A cell is (880 - 3 * 20)
// / 4 = 205 wide and 164 high, the six tiles need (6 + 3) / 4 = 2 rows, and the grid starts at
// (1000 - 880) / 2 = 60.
void PosProductsScreen::placeTiles()
{
    const int available = width();
    // Uses the width of the tab, not of the viewport, so a scroll bar that comes or goes cannot
    // change the number of columns.
    m_columns = columnsFor(available);
    const int room = std::max(0, m_scroll->viewport()->width() - 2 * kMargin);
    const int gridWidth = std::min(room, kColumnWidth * m_columns);
    // In a very narrow viewport the subtraction goes negative; the lower bound keeps a cell at
    // least 1 wide.
    const int cell = std::max(1, (gridWidth - (m_columns - 1) * kGap) / m_columns);
    const int cellHeight = cell * 4 / 5;
    const int rows = (int(m_tiles.size()) + m_columns - 1) / m_columns;
    const int left = std::max(kMargin, (m_scroll->viewport()->width() - gridWidth) / 2);
    m_gridGeometry = QRect(left, kMargin, gridWidth, rows * cellHeight + (rows - 1) * kGap);
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        const int row = i / m_columns;
        const int col = i % m_columns;
        m_tiles[size_t(i)]->setGeometry(left + col * (cell + kGap), kMargin + row * (cellHeight + kGap), cell, cellHeight);
    }
    // QRect::bottom() is one less than top plus height, hence the + 1. In the example above the
    // grid is 348 high and ends at 371, so the canvas becomes 396 high.
    m_canvas->resize(m_scroll->viewport()->width(), m_gridGeometry.bottom() + 1 + kMargin);
}

void PosProductsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

bool PosProductsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeTiles();
    // The resize is only observed, not consumed, so the scroll area still handles it.
    return QWidget::eventFilter(watched, event);
}

void PosProductsScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PosProductsScreen::retranslate()
{
    for (const ManagementTileEntry& entry : kTiles)
        m_tiles[size_t(entry.screen)]->setText(entry.title());
}

void PosProductsScreen::open(ManagementScreen screen)
{
    const ScreenFactory& make = screenFactory(screen);
    const ManagementTileEntry& entry = kTiles[size_t(screen)];
    // An empty std::function throws when called, so a tile without a factory stops here with a log
    // line.
    if (!make) {
        qCInfo(appLog).noquote() << QStringLiteral("Gestion: %1 is not available yet").arg(QLatin1String(entry.screenName));
        return;
    }
    // The navigator is looked up first, so no screen is built that nobody would take over.
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->push(make(m_owners)));
}
