/*
 * Shows the modules open to the signed-in merchant as tiles and opens the one clicked. Each time
 * the screen is shown, buildGrid deletes the tiles and makes new ones from menuServices(),
 * filtered and labelled by the session record. layoutTiles then places them, with gridShape
 * choosing columns and tile size and tileMetrics the icon and label sizes; it runs again whenever
 * the screen or the scroll viewport is resized. The tiles paint themselves from the metrics handed
 * to them, and a click makes the module's main screen the only page.
 */
#include "app/presentation/screens/shell/menu_choice.h"

#include "app/config/app_localizations.h"
#include "app/config/app_colors.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/focus_ring.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/components/exit_confirmation.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeSide = 88;
constexpr int kTileRadius = 18;

// The chooser's surfaces: white under the day theme, the theme's raised surface at night.
QColor surfaceOf(const QWidget* widget)
{
    return isNightTheme(widget) ? widget->palette().color(QPalette::Button) : QColor(Qt::white);
}

// The shop symbol in a white disc with an orange ring.
class BrandBadge : public QWidget {
public:
    explicit BrandBadge(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("menuChoiceBadge"));
        setFixedSize(kBadgeSide, kBadgeSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 3 px pen is centred on the outline and reaches 1.5 px beyond it, so an inset of 2 px
        // keeps the ring from being clipped at the widget's edge.
        const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(appColor, 3));
        painter.setBrush(surfaceOf(this));
        painter.drawEllipse(disc);
        const qreal side = kBadgeSide * 0.5;
        paintShellIcon(painter, ShellIcon::store, QRectF(disc.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), appColor);
    }
};

// Empty both when nobody is signed in and when the merchant has no code. getServiceLabel has to
// tell a missing code from an empty one, so it reads the optional itself.
QString sessionCategoryCode()
{
    return signedInRecord() ? signedInRecord()->beneficiaryCatCode.value_or(QString()) : QString();
}

} // namespace

MenuTile::MenuTile(const MenuService& module, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_type(module.type)
    , m_icon(module.icon)
{
    setObjectName(QStringLiteral("menuTile_") + enumName(module.type));
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("ownFocusRing", true);
}

void MenuTile::setMetrics(const MenuChoice::TileMetrics& metrics)
{
    // Changes only what paintEvent draws; the tile's geometry is set separately by layoutTiles.
    m_metrics = metrics;
    update();
}

void MenuTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MenuTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margins leave room for the shadow and the focus ring. The widest shadow layer reaches 6
    // px past the sides and 9 px below the card, within the 6 and 10 px kept here, and the ring's
    // box lies 4 px outside, which is the whole top margin.
    const QRectF card = QRectF(rect()).adjusted(6, 4, -6, -10);

    // A soft shadow below the card.
    painter.setPen(Qt::NoPen);
    // Six faint layers, each a pixel wider than the last, overlap most near the card, so the
    // shadow fades outwards. Hovering raises the alpha of each layer from 6 to 10.
    for (int i = 1; i <= 6; ++i) {
        painter.setBrush(QColor(0xDC, 0x5D, 0x2A, m_hovered ? 10 : 6));
        painter.drawRoundedRect(card.translated(0, 2).adjusted(-i, -i + 2, i, i + 1), kTileRadius + i, kTileRadius + i);
    }
    painter.setBrush(surfaceOf(this));
    painter.setPen(QPen(QColor(0xDC, 0x5D, 0x2A, hasFocus() || m_hovered ? 150 : 70), 1.5));
    painter.drawRoundedRect(card, kTileRadius, kTileRadius);

    // The icon square and the label, centred together.
    QFont font = this->font();
    font.setPixelSize(m_metrics.label);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF text(font);
    const qreal gap = m_metrics.square / 10.0 + 6;
    // The square shrinks when the card is too low for it, but not below 24 px. With metrics {240,
    // 180, 18} the gap is 30; a tile 170 high has a card of 156, so a text height of 22 leaves 156
    // - 22 - 30 - 24 = 80 for the square, and the icon keeps its proportion at 80 * 180 / 240 =
    // 60.
    const qreal square = std::min<qreal>(m_metrics.square, std::max<qreal>(24, card.height() - text.height() - gap - 24));
    const qreal icon = square * m_metrics.icon / m_metrics.square;
    const qreal top = card.top() + (card.height() - square - gap - text.height()) / 2;
    const QRectF squareBox(card.center().x() - square / 2, top, square, square);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColorSurface);
    painter.drawRoundedRect(squareBox, square / 5, square / 5);
    paintShellIcon(painter, m_icon, QRectF(squareBox.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), appColor);

    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF labelBox(card.left() + 8, squareBox.bottom() + gap, card.width() - 16, text.height());
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop, text.elidedText(this->text(), Qt::ElideRight, labelBox.width()));
    paintFocusRing(painter, this, card.adjusted(-4, -4, 4, 4), kTileRadius + 4);
}

MenuChoice::MenuChoice(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_scroll(new QScrollArea)
    , m_grid(new QWidget)
    , m_pattern(loadAssetImage(QStringLiteral("assets/images/pattern.png")))
{
    setObjectName(QStringLiteral("menuChoice"));

    QLabel* title = styledLabel(QStringLiteral("menuChoiceTitle"), 28, QFont::Bold, std::nullopt, Texts::brivoDezidu());

    m_grid->setObjectName(QStringLiteral("menuChoiceGrid"));
    m_scroll->setObjectName(QStringLiteral("menuChoiceScroll"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from tile to tile
    // The scroll area takes ownership of the grid but does not resize it, since widgetResizable
    // stays off; layoutTiles sets its size, and scrolls() relies on that height.
    m_scroll->setWidget(m_grid);
    makeTransparent(m_scroll);
    // The viewport can change width without this widget being resized, for example when a vertical
    // scroll bar takes space, so its resizes are watched separately.
    m_scroll->viewport()->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 24);
    column->setSpacing(0);
    column->addWidget(new BrandBadge, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(m_scroll, 1);

    buildGrid();
}

bool MenuChoice::isServiceAccessible(const MenuService& module)
{
    // A tile is hidden only when the module is restricted and both codes are known and differ. A
    // merchant with the restaurant's code thus sees the restaurant tile and the unrestricted
    // shopping and pos tiles, while a merchant without a code sees all five.
    if (!module.categoryRestricted)
        return true;
    const QString merchantCode = sessionCategoryCode();
    if (merchantCode.isEmpty())
        return true;
    const QString moduleCode = beneficiaryCategoryCode(module.type);
    if (moduleCode.isEmpty())
        return true;
    return merchantCode == moduleCode;
}

QString MenuChoice::getServiceLabel(const MenuService& module)
{
    const QString categoryName = signedInRecord() ? signedInRecord()->beneficiaryCatName.value_or(QString()) : QString();
    // A non-empty name also proves that a record exists, which the dereferences below depend on.
    if (categoryName.isEmpty())
        return module.label;
    // A merchant without any code has no category of its own (not even the empty one).
    if (signedInRecord()->beneficiaryCatCode && *signedInRecord()->beneficiaryCatCode == beneficiaryCategoryCode(module.type))
        return categoryName;
    return module.label;
}

MenuChoice::TileMetrics MenuChoice::tileMetrics(const QSize& window)
{
    // The largest tier that fits wins, by width alone or by the shorter side. A 1280x720 window
    // gets {240, 180, 18}, while 1000x950 gets the largest sizes because its shorter side reaches
    // 900.
    const int shortest = std::min(window.width(), window.height());
    if (window.width() >= 1600 || shortest >= 900)
        return {280, 210, 20};
    if (window.width() >= 1200 || shortest >= 700)
        return {240, 180, 18};
    return {50, 30, 14};
}

QList<MenuTile*> MenuChoice::tiles() const
{
    return m_tiles;
}

bool MenuChoice::scrolls() const
{
    return m_grid->height() > m_scroll->viewport()->height();
}

void MenuChoice::buildGrid()
{
    // The filter and the labels follow the session as it is now.
    qDeleteAll(m_tiles);
    // The tiles were deleted at once, so pointers obtained earlier from tiles() do not survive a
    // rebuild.
    m_tiles.clear();
    for (const MenuService& module : menuServices()) {
        if (!isServiceAccessible(module))
            continue;
        auto* tile = new MenuTile(module, getServiceLabel(module), m_grid);
        // Copied for the lambda, because module refers into a temporary list that is gone after
        // the loop.
        const BeneficiaryType type = module.type;
        connect(tile, &QAbstractButton::clicked, this, [this, type] { _navigateToService(type); });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        tile->show();
        m_tiles << tile;
    }
    layoutTiles();
}

// Five tiles in a room of 1000x600: two columns need three rows, and the height allows (600 - 30)
// / 3 = 190 per tile. Three columns need two rows and allow (600 - 15) / 2 = 292, so the result is
// three columns of 321x292.
MenuChoice::GridShape MenuChoice::gridShape(int tileCount, const QSize& room)
{
    // The largest tiles that keep every tile in sight, in two columns or, when the window is
    // short, three; below the least height the tiles stop shrinking and the grid scrolls.
    GridShape best;
    for (int columns = 2; columns <= 3; ++columns) {
        // Rounds up, and counts at least one row so that an empty grid does not divide by zero
        // below.
        const int rows = std::max(1, (tileCount + columns - 1) / columns);
        // The cap grows with the columns: 900 px for two, 1350 for three.
        const int widest = std::min(room.width(), kGridMaximumWidth * columns / 2);
        int tileWidth = std::max(1, (widest - (columns - 1) * kGridSpacing) / columns);
        int tileHeight = int(tileWidth / kTileAspectRatio);
        const int fitting = (room.height() - (rows - 1) * kGridSpacing) / rows;
        if (fitting < tileHeight) {
            // Once height is the limit, the width follows it to keep the aspect ratio. Five tiles
            // in three columns and a room 300 high would fit at 142, are held at 170, and make a
            // grid of 355 that scrolls.
            tileHeight = std::max(fitting, kMinimumTileHeight);
            tileWidth = std::min(tileWidth, int(tileHeight * kTileAspectRatio));
        }
        // A tie keeps two columns. If the room is too narrow to give a tile any height, the
        // default shape remains, so columns is 2 or 3 in every case and layoutTiles can divide by
        // it.
        if (tileHeight > best.tile.height())
            best = {columns, QSize(tileWidth, tileHeight)};
    }
    return best;
}

void MenuChoice::layoutTiles()
{
    const TileMetrics metrics = tileMetrics(window() ? window()->size() : size());
    // The viewport's width already excludes a scroll bar that takes space, so the tiles do not
    // slide under it.
    const int available = m_scroll->viewport()->width();
    const GridShape shape = gridShape(int(m_tiles.size()), QSize(available, m_scroll->height()));
    const int width = shape.columns * shape.tile.width() + (shape.columns - 1) * kGridSpacing;
    // Centres the columns: three of 321 px with two gaps take 993 of 1000 px, which leaves 3 px on
    // the left.
    const int left = std::max(0, (available - width) / 2);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / shape.columns;
        const int col = i % shape.columns;
        m_tiles[i]->setGeometry(left + col * (shape.tile.width() + kGridSpacing), row * (shape.tile.height() + kGridSpacing),
                                shape.tile.width(), shape.tile.height());
        m_tiles[i]->setMetrics(metrics);
    }
    // Without tiles there are no rows and the formula gives -15, hence the lower bound of 0.
    const int rows = int((m_tiles.size() + shape.columns - 1) / shape.columns);
    m_grid->resize(available, std::max(0, rows * shape.tile.height() + (rows - 1) * kGridSpacing));
}

// Does nothing when no Navigator is found for the chooser.
void MenuChoice::_navigateToService(BeneficiaryType type)
{
    // The chosen module's main screen alone: neither the chooser nor the main screen it was
    // opened from stays beneath it, polling and holding the alert's callbacks.
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushAndRemoveAll(new MainScreen(m_owners, type));
}

void MenuChoice::onBackRequested()
{
    confirmExit(this);
}

void MenuChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool night = isNightTheme(this);
    painter.fillRect(rect(), night ? palette().color(QPalette::Window) : QColor(Qt::white));
    if (!m_pattern.isNull()) {
        painter.setOpacity(night ? 0.12 : 0.5);
        // Scales a 1100x2400 box until it covers the whole widget, centred across and anchored at
        // the top, so any excess height is cut at the bottom. At 400x1200 the factor is 0.5, and
        // the image is 550 wide starting at x = -75.
        const QSizeF shown = QSizeF(1100, 2400).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(QRectF(QPointF((width() - shown.width()) / 2, 0), shown), m_pattern, m_pattern.rect());
        // Painter opacity multiplies with a colour's alpha, so the circles would nearly vanish
        // without this reset.
        painter.setOpacity(1);
    }
    // Two decorative circles in the corners.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xDC, 0x5D, 0x2A, 22));
    painter.drawEllipse(QPointF(width() + 40, -40), 220, 220);
    painter.setBrush(QColor(0xDC, 0x5D, 0x2A, 16));
    painter.drawEllipse(QPointF(-60, height() + 60), 200, 200);
}

void MenuChoice::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

bool MenuChoice::eventFilter(QObject* watched, QEvent* event)
{
    // The tiles follow the room the scroll area gives them.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    // The filter only observes; the resize still has to reach the viewport.
    return QWidget::eventFilter(watched, event);
}

void MenuChoice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Replaces the tiles made by the constructor or an earlier show, since the session may have
    // changed while the chooser was hidden.
    buildGrid();
}
