/*
 * Puts the products and the supplements side by side as two tabs under a title bar with a sort
 * menu and a refresh button. The screen holds no items itself: it passes the sort order and the
 * refresh to both pages, shown or not, so they stay in step when the tab is turned. The tab bar
 * leads and the page stack follows its index, whether the change comes from a click, a swipe or
 * selectTab. Texts are set in one place, which runs at the end of building and again on a language
 * change.
 */
#include "app/presentation/screens/orders/products_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/steady_tab_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/orders/products_tab.h"
#include "app/presentation/state/merchant_bloc.h"

#include <QActionGroup>
#include <QEvent>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QSwipeGesture>
#include <QTabBar>
#include <QToolButton>

namespace {

// One line of the sort menu. The object name is also the key by which the action is found again
// later, and the text is a function so that it can be read anew in another language.
struct SortEntry {
    SortProductBy key;
    const char* objectName;
    QString (*text)();
};

const SortEntry kSortEntries[] = {
    {SortProductBy::status, "sortByStatus", [] { return Texts::active(); }},
    {SortProductBy::name, "sortByName", [] { return Texts::name(); }},
    {SortProductBy::price, "sortByPrice", [] { return Texts::price(); }},
};

// The radius of 19 is half the fixed side of 38, which makes the button's background a circle. The
// menu indicator is hidden so that the sort button looks like the refresh button.
QToolButton* titleBarButton(const QString& objectName, PaintedIcon icon)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFixedSize(38, 38);
    button->setIconSize(QSize(22, 22));
    button->setIcon(paintedIcon(icon, Qt::white, 22));
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 19px; background: rgba(255, 255, 255, 40); }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 80); }"
                                         "QToolButton::menu-indicator { image: none; }"));
    return button;
}

} // namespace

// The bloc and the connectivity are stored before build, which hands them to the two pages.
// Without grabGesture Qt would deliver no swipe to event().
ProductsScreen::ProductsScreen(const AppOwners& owners, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productsScreen"));
    m_bloc = owners.merchantBloc.get();
    m_connectivity = owners.connectivity;
    build();
    grabGesture(Qt::SwipeGesture);
}

void ProductsScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The title bar, on the brand colour.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("productsTitleBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, appColor);
    barPalette.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barPalette);
    bar->setFixedHeight(64);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);

    m_sortButton = titleBarButton(QStringLiteral("sortMenuButton"), PaintedIcon::sort);
    // Opens the menu on a plain press; the default mode of a tool button would ask for a longer
    // one.
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu = new QMenu(m_sortButton);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    // An action group is exclusive by default, so checking one entry unchecks the others.
    auto* group = new QActionGroup(m_sortMenu);
    for (const SortEntry& entry : kSortEntries) {
        QAction* action = m_sortMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setCheckable(true);
        action->setChecked(entry.key == m_sort);
        group->addAction(action);
        // triggered comes from the user's choice and not from setChecked, so the checks made in
        // setSortBy do not call it again.
        connect(action, &QAction::triggered, this, [this, key = entry.key] { setSortBy(key); });
    }
    m_sortButton->setMenu(m_sortMenu);
    row->addWidget(m_sortButton);

    m_title = styledLabel(QStringLiteral("productsTitle"), 20, QFont::Bold, Qt::white, Texts::brivoDezidu());
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_title, 1);

    QToolButton* refresh = titleBarButton(QStringLiteral("refreshProductsButton"), PaintedIcon::refresh);
    connect(refresh, &QToolButton::clicked, this, &ProductsScreen::_getAllProducts);
    row->addWidget(refresh);
    column->addWidget(bar);

    _tabCtrl = new SteadyTabBar(15, 24);
    _tabCtrl->setObjectName(QStringLiteral("productsTabBar"));
    _tabCtrl->setExpanding(true);
    _tabCtrl->setDrawBase(false);
    _tabCtrl->setCursor(Qt::PointingHandCursor);
    _tabCtrl->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 10px 24px; font-size: 15px; border: none; border-bottom: 2px solid transparent; }"
        "QTabBar::tab:selected { color: #DC5D2A; font-weight: bold; border-bottom: 3px solid #DC5D2A; }"));
    // The tabs are added without text, which retranslate fills in by position: 0 for the products,
    // 1 for the supplements.
    _tabCtrl->addTab(QString());
    _tabCtrl->addTab(QString());
    column->addWidget(_tabCtrl);

    m_pages = new QStackedWidget;
    m_products = new ProductsTab(m_bloc, m_connectivity);
    m_supplements = new SupplementsTab(m_bloc, m_connectivity);
    // The pages go in the same order as the tabs, since the tab's index is used directly as the
    // stack's. The casts give the list one element type, which the range needs.
    for (QWidget* page : {static_cast<QWidget*>(m_products), static_cast<QWidget*>(m_supplements)}) {
        auto* holder = new QWidget;
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(16, 4, 16, 8);
        margins->addWidget(page);
        m_pages->addWidget(holder);
    }
    column->addWidget(m_pages, 1);
    connect(_tabCtrl, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    retranslate();
}

int ProductsScreen::currentIndex() const
{
    return _tabCtrl->currentIndex();
}

void ProductsScreen::selectTab(int index)
{
    // An index out of range is ignored, and the swipe relies on it: on tab 1 of 2, a swipe to the
    // left asks for 2 and nothing moves.
    if (index >= 0 && index < _tabCtrl->count())
        _tabCtrl->setCurrentIndex(index);
}

// Works for a choice in the menu and for a call from code alike: the checks are set here again,
// then both pages sort the items they already hold, with no new request.
void ProductsScreen::setSortBy(SortProductBy sort)
{
    m_sort = sort;
    for (const SortEntry& entry : kSortEntries) {
        if (QAction* action = m_sortMenu->findChild<QAction*>(QString::fromLatin1(entry.objectName)))
            action->setChecked(entry.key == sort);
    }
    m_products->setSortBy(sort);
    m_supplements->setSortBy(sort);
}

void ProductsScreen::_getAllProducts()
{
    m_products->sendRequest();
    m_supplements->sendRequest();
}

bool ProductsScreen::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event);
        // gesture() gives null when the event carries no swipe. Only the finished state counts, so
        // that one movement of the fingers turns one tab and not one for each update on the way.
        if (auto* swipe = static_cast<QSwipeGesture*>(gesture->gesture(Qt::SwipeGesture)); swipe && swipe->state() == Qt::GestureFinished) {
            // The content follows the fingers: a swipe to the left brings the next tab, one to the
            // right the previous.
            if (swipe->horizontalDirection() == QSwipeGesture::Left)
                selectTab(currentIndex() + 1);
            else if (swipe->horizontalDirection() == QSwipeGesture::Right)
                selectTab(currentIndex() - 1);
            gesture->accept(swipe);
            return true;
        }
    }
    // All other events must reach the base class, which also hands the language change on to
    // changeEvent.
    return QWidget::event(event);
}

// Needs the tab bar, the sort button and the menu to exist already, so build calls it last. The
// actions are found by the object names given there.
void ProductsScreen::retranslate()
{
    _tabCtrl->setTabText(0, StoreItemsTabKind::products().title());
    _tabCtrl->setTabText(1, StoreItemsTabKind::supplements().title());
    for (const SortEntry& entry : kSortEntries) {
        if (QAction* action = m_sortMenu->findChild<QAction*>(QString::fromLatin1(entry.objectName)))
            action->setText(entry.text());
    }
    m_sortButton->setToolTip(Texts::sort());
}

void ProductsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
