/*
 * Builds and paints the main screen's sidebar: a scrolled column of entries, an account tile and a
 * footer. It holds the selected index and the collapsed flag, and applyState() copies both into
 * the entries, the tile and the header, so a setter stores its value and then calls applyState().
 * Clicks change no state here: they leave as selectRequested() or toggleRequested(), and the
 * sidebar follows when setSelectedIndex() or setCollapsed() is called. setTabs() supplies the
 * entries and the account tab's index, and has the tile read the session again.
 */
#include "app/presentation/screens/shell/windows_sidebar.h"

#include "app/config/app_colors.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/enter_activation.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/utils/globals.h"
#include "app/config/app_localizations.h"
#include "app/data/signed_in_session.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLogoHeight = 28;

// The accent colour at an alpha from 0 to 255; 26, for example, is about 10 %.
QColor accentAt(int alpha)
{
    QColor color = appColor;
    color.setAlpha(alpha);
    return color;
}

// An empty strip one pixel high that paints nothing itself: it keeps the room in the layout, and
// WindowsSidebar::paintEvent() finds it by its object name and fills it. Under another name the
// line would not be drawn.
QWidget* divider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(false);
    line->setAttribute(Qt::WA_StyledBackground, false);
    line->setObjectName(QStringLiteral("sidebarDivider"));
    return line;
}

// A screen named SellProductsScreen gives sidebarEntry_sellProductsScreen.
QString entryName(TabScreen screen)
{
    QString name = tabScreenName(screen);
    name[0] = name[0].toLower();
    return QStringLiteral("sidebarEntry_") + name;
}

} // namespace

SidebarColors SidebarColors::of(const QWidget* widget)
{
    // Alpha 179 of 255 makes the night's muted white about 70 % opaque, and 20 makes the dividers
    // about 8 %, so both blend with what lies under them.
    if (isNightTheme(widget))
        return {QColor::fromRgba(0xFF23272E), QColor(255, 255, 255, 179), QColor(255, 255, 255, 20)};
    return {Qt::white, QColor::fromRgba(0xFF6B7280), QColor(0, 0, 0, 20)};
}

SidebarEntry::SidebarEntry(const NavItem& item, QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    markLayoutControl(this);
    setItem(item);
}

void SidebarEntry::setItem(const NavItem& item)
{
    m_item = item;
    // paintEvent() draws the label from m_item; the button's text is what Qt offers to assistive
    // tools as its name.
    setText(item.label);
    // The tooltip holds a copy of the label, so it has to be set again for the new item.
    setCollapsed(m_collapsed);
    update();
}

void SidebarEntry::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void SidebarEntry::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // Collapsed, the label is the icon's tooltip.
    setToolTip(collapsed ? m_item.label : QString());
    update();
}

void SidebarEntry::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SidebarColors colors = SidebarColors::of(this);
    // The highlight keeps 8 from the sides and 2 from the top and bottom; the icon and the label
    // are placed from this area too.
    const QRectF area = QRectF(rect()).adjusted(8, 2, -8, -2);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentAt(26));
        painter.drawRoundedRect(area, 10, 10);
    } else if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(colors.muted.red(), colors.muted.green(), colors.muted.blue(), 18));
        painter.drawRoundedRect(area, 10, 10);
    }
    const QColor color = m_selected ? appColor : colors.muted;
    const ShellIcon icon = m_selected ? m_item.selectedIcon : m_item.unselectedIcon;
    if (m_collapsed) {
        constexpr qreal side = 22;
        paintShellIcon(painter, icon, QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), color);
        return;
    }
    constexpr qreal side = 20;
    const QRectF iconBox(area.left() + 12, area.center().y() - side / 2, side, side);
    paintShellIcon(painter, icon, iconBox, color);
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(color);
    // In an entry 220 wide the area runs from 8 to 212 and the icon from 20 to 40, so the label
    // starts at 50 and is 212 - 40 - 18 = 154 wide. The 18 is the gap of 10 before it and 8 left
    // free after it.
    const QRectF label(iconBox.right() + 10, area.top(), area.right() - iconBox.right() - 18, area.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(font).elidedText(m_item.label, Qt::ElideRight, label.width()));
}

SidebarAccountTile::SidebarAccountTile(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("sidebarAccountTile"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    markLayoutControl(this);
    refresh();
}

// Copies what the tile shows out of the session, so painting does not read the session and a later
// change shows only after another call. Without a session both names are empty.
void SidebarAccountTile::refresh()
{
    const QString first = signedInRecord() ? signedInRecord()->firstName.value_or(QString()) : QString();
    const QString last = signedInRecord() ? signedInRecord()->lastName.value_or(QString()) : QString();
    m_merchantName = signedInRecord() ? signedInRecord()->beneficiaryName.value_or(QString()) : QString();
    // The first name's initial is preferred, then the merchant's, then a question mark; the last
    // name is not used for it.
    m_letter = !first.isEmpty() ? first.left(1).toUpper() : !m_merchantName.isEmpty() ? m_merchantName.left(1).toUpper() : QStringLiteral("?");
    // When one of the two names is absent, the join leaves a space at one end, which trimmed()
    // removes.
    m_fullName = (signedInRecord() && (signedInRecord()->firstName || signedInRecord()->lastName)) ? (first + QLatin1Char(' ') + last).trimmed() : QString();
    setText(m_fullName);
    // Rewrites the tooltip, which shows the full name while collapsed.
    setCollapsed(m_collapsed);
    update();
}

void SidebarAccountTile::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void SidebarAccountTile::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    setToolTip(collapsed ? m_fullName : QString());
    update();
}

void SidebarAccountTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SidebarColors colors = SidebarColors::of(this);
    const QRectF area = QRectF(rect()).adjusted(8, 4, -8, -4);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentAt(20));
        painter.drawRoundedRect(area, 10, 10);
    }
    constexpr qreal radius = 16;
    // In a tile 220 wide the expanded centre is at 8 + 8 + 16 = 32; in one 60 wide the collapsed
    // centre is at 30, so the avatar hardly moves when the sidebar folds.
    const QPointF centre = m_collapsed ? area.center() : QPointF(area.left() + 8 + radius, area.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentAt(m_selected ? 51 : 31));
    painter.drawEllipse(centre, radius, radius);
    QFont letterFont = font();
    letterFont.setPixelSize(14);
    letterFont.setWeight(QFont::Bold);
    painter.setFont(letterFont);
    painter.setPen(appColor);
    painter.drawText(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), Qt::AlignCenter, m_letter);
    if (m_collapsed)
        return;

    const qreal left = centre.x() + radius + 10;
    const qreal width = area.right() - left - 6;
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    QFont merchantFont = font();
    merchantFont.setPixelSize(11);
    const bool twoLines = !m_fullName.isEmpty() && !m_merchantName.isEmpty();
    const qreal lineHeight = 17;
    // In a tile 56 high the centre is at 28: two lines start at 11 and 28, while a single one
    // starts at 19.5 and is centred.
    qreal top = area.center().y() - (twoLines ? lineHeight : lineHeight / 2);
    const QColor text = isNightTheme(this) ? QColor(Qt::white) : QColor::fromRgba(0xFF1A1D21);
    if (!m_fullName.isEmpty()) {
        painter.setFont(nameFont);
        painter.setPen(text);
        painter.drawText(QRectF(left, top, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(m_fullName, Qt::ElideRight, width));
        // Moves down only past a name that was drawn, so a merchant's name on its own takes the
        // single centred line.
        top += lineHeight;
    }
    if (!m_merchantName.isEmpty()) {
        painter.setFont(merchantFont);
        painter.setPen(colors.muted);
        painter.drawText(QRectF(left, top, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(merchantFont).elidedText(m_merchantName, Qt::ElideRight, width));
    }
}

WindowsSidebar::WindowsSidebar(QWidget* parent)
    : QWidget(parent)
    , m_logo(new QLabel)
    , m_collapseButton(new QToolButton)
    , m_entryColumn(new QVBoxLayout)
    , m_accountDivider(divider())
    , m_accountTile(new SidebarAccountTile)
    , m_footer(new QLabel(Texts::brivoDezidu()))
{
    setObjectName(QStringLiteral("windowsSidebar"));
    setFixedWidth(kExpandedWidth);

    m_logo->setObjectName(QStringLiteral("sidebarLogo"));
    m_collapseButton->setObjectName(QStringLiteral("sidebarCollapseButton"));
    m_collapseButton->setAutoRaise(true);
    m_collapseButton->setIconSize(QSize(20, 20));
    m_collapseButton->setCursor(Qt::PointingHandCursor);
    // Folding is for the mouse: the focus never rests here, where an Enter would fold the sidebar.
    m_collapseButton->setFocusPolicy(Qt::NoFocus);
    markLayoutControl(m_collapseButton);
    // The button only asks; m_collapsed changes in setCollapsed().
    connect(m_collapseButton, &QToolButton::clicked, this, &WindowsSidebar::toggleRequested);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 10, 0);
    headerRow->addWidget(m_logo);
    headerRow->addStretch();
    headerRow->addWidget(m_collapseButton);

    auto* entries = new QWidget;
    entries->setObjectName(QStringLiteral("sidebarEntries"));
    entries->setLayout(m_entryColumn);
    m_entryColumn->setContentsMargins(0, 8, 0, 8);
    m_entryColumn->setSpacing(4);
    // The stretch stays last and holds the entries at the top; setTabs() inserts each new entry in
    // front of it.
    m_entryColumn->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    // Scrolled by the wheel; the keyboard's focus goes to the page beside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(entries);
    makeTransparent(scroll);

    // The index is read at the click, because setTabs() can change it after this connection is
    // made.
    connect(m_accountTile, &QAbstractButton::clicked, this, [this] { emit selectRequested(m_accountIndex); });

    m_footer->setObjectName(QStringLiteral("sidebarFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    QFont footerFont = m_footer->font();
    footerFont.setPixelSize(11);
    m_footer->setFont(footerFont);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(divider());
    column->addWidget(scroll, 1);
    column->addWidget(m_accountDivider);
    column->addWidget(m_accountTile);
    column->addWidget(m_footer);

    m_width.setDuration(kAnimationMs);
    m_width.setEasingCurve(QEasingCurve::InOutCubic);
    // Each step of the animation fixes a new width, which makes the surrounding layout give the
    // page beside it the rest.
    connect(&m_width, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setFixedWidth(value.toInt()); });

    updateLogo();
    applyState();
}

void WindowsSidebar::setTabs(const std::vector<MainTab>& tabs)
{
    // The list must hold at least the account tab. Five tabs give four entries with the indexes 0
    // to 3 and the account index 4; one tab gives no entries and the account index 0.
    const int entryCount = int(tabs.size()) - 1; // the last tab is the account's
    m_accountIndex = entryCount;
    // Surplus entries go from the end; deleting a widget also takes it out of its layout.
    while (m_entries.size() > entryCount)
        delete m_entries.takeLast();
    for (int i = 0; i < entryCount; ++i) {
        const MainTab& tab = tabs[size_t(i)];
        // Entries are reused by position: they only receive another item and name, and just a
        // missing one is made and connected, so no click is reported twice.
        if (i == m_entries.size()) {
            auto* entry = new SidebarEntry(tab.item);
            connect(entry, &QAbstractButton::clicked, this, [this, entry] { emit selectRequested(int(m_entries.indexOf(entry))); });
            m_entryColumn->insertWidget(i, entry);
            m_entries << entry;
        }
        m_entries[i]->setItem(tab.item);
        m_entries[i]->setObjectName(entryName(tab.screen));
    }
    m_accountTile->refresh();
    // Entries made above do not know the selection or the collapsed flag yet.
    applyState();
}

void WindowsSidebar::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    applyState();
}

void WindowsSidebar::setCollapsed(bool collapsed)
{
    // A repeated call leaves a running animation alone.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_width.stop();
    // Starting from the present width lets a change of direction halfway continue from there
    // without a jump. The end value comes from m_collapsed, which therefore has to be set first.
    m_width.setStartValue(width());
    m_width.setEndValue(targetWidth());
    m_width.start();
    // Labels, logo and footer switch at the start of the movement, not at its end.
    applyState();
}

void WindowsSidebar::applyState()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->setSelected(i == m_selectedIndex);
        m_entries[i]->setCollapsed(m_collapsed);
    }
    // Without a session the tile and the divider above it are hidden, and the layout gives their
    // room to the entries.
    const bool signedIn = signedInRecord().has_value();
    m_accountDivider->setVisible(signedIn);
    m_accountTile->setVisible(signedIn);
    // The account's index is one past the last entry, so once the tabs are set, selecting it
    // matches no entry in the loop above and marks the tile instead.
    m_accountTile->setSelected(m_selectedIndex == m_accountIndex);
    m_accountTile->setCollapsed(m_collapsed);
    m_logo->setVisible(!m_collapsed);
    m_footer->setVisible(!m_collapsed);
    const SidebarColors colors = SidebarColors::of(this);
    m_collapseButton->setIcon(shellIcon(m_collapsed ? ShellIcon::chevronRight : ShellIcon::chevronLeft, colors.muted, 20));
    m_collapseButton->setToolTip(m_collapsed ? Texts::expand()
                                              : Texts::collapse());
    // HexArgb keeps the alpha: the night's muted white becomes #b3ffffff, where the plain form
    // would turn it opaque.
    m_footer->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.muted.name(QColor::HexArgb)));
    update();
}

void WindowsSidebar::updateLogo()
{
    const QString asset = isNightTheme(this) ? QStringLiteral("assets/images/tessaly_white.png") : QStringLiteral("assets/images/marchant.png");
    const QPixmap logo = loadAssetImage(asset);
    if (logo.isNull()) {
        m_logo->clear();
        return;
    }
    // Scaled to device pixels and then marked with the ratio, so the logo stays sharp: at a ratio
    // of 1.5 the picture is 42 pixels high and still takes 28 in the layout.
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = logo.scaledToHeight(qRound(kLogoHeight * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_logo->setPixmap(scaled);
}

void WindowsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const SidebarColors colors = SidebarColors::of(this);
    painter.fillRect(rect(), colors.background);
    // The dividers under the header and above the account tile.
    for (const QWidget* line : findChildren<QWidget*>(QStringLiteral("sidebarDivider"), Qt::FindDirectChildrenOnly)) {
        // The divider above the tile is skipped while no session exists.
        if (line->isVisible())
            painter.fillRect(line->geometry(), colors.divider);
    }
}

void WindowsSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The logo and the chevron are pictures made for one theme and the footer's colour is fixed in
    // its style sheet, so a new palette needs them made again; the painted parts look their
    // colours up at each paint.
    if (event->type() == QEvent::PaletteChange) {
        updateLogo();
        applyState();
    }
}
