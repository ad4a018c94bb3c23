/*
 * Shows the merchant's main screen: a sidebar beside a stack of tab screens, with a connection
 * banner, an update card and a loader laid over them. Sidebar clicks, order alerts and language
 * changes all go through rebuildTabs, which brings the stack and the sidebar in line with the
 * account type, the roles and the selected index. Connectivity and the shared unauthorized flag
 * arrive as signals and lead to the banner or to a sign-in page pushed on top. The member
 * coroutines can outlast the screen, so they hold a QPointer to it and test it after their waits.
 */
#include "app/presentation/screens/shell/main_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/server_settings.h"
#include "app/presentation/components/exit_confirmation.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_watch.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/navigation/tab_back_guard.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/screens/shell/update_card.h"
#include "app/presentation/screens/shell/windows_sidebar.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/services/audio/custom_audio_handler.h"
#include "app/services/notification/background_order_service.h"
#include "app/services/notification/new_order_notification_service.h"
#include "app/utils/app_log.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/utils/temporary_files.h"
#include "app/utils/unawaited.h"
#include "app/data/version_check.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>

namespace {


// The line between the sidebar and the content: black at 8 % on a light theme, white at 8 % on
// a dark one.
class ShellDivider : public QWidget {
public:
    ShellDivider()
    {
        setObjectName(QStringLiteral("shellDivider"));
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Alpha 20 of 255 is about 8 %. The theme is asked at each paint, so a repaint is enough
        // after a theme change.
        QPainter(this).fillRect(rect(), isNightTheme(this) ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 20));
    }
};

// Files left by sharing go at the start; nothing is reported.
QCoro::Task<> clearSharedFiles()
{
    // The caller does not wait for this task, so a failure is caught and logged here.
    try {
        co_await deleteTemporaryFiles();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("deleteTemporaryFiles: ") + QString::fromUtf8(error.what());
    }
}

// The main screen that runs the background order poll and the new-order alert: the latest one
// made, so that an earlier one closing later does not stop them.
const MainScreen* orderServicesOwner = nullptr;

bool runsOrderServices(BeneficiaryType module)
{
    return module == BeneficiaryType::restaurant || module == BeneficiaryType::shopping;
}

} // namespace

MainScreen::MainScreen(const AppOwners& owners, BeneficiaryType module, QWidget* parent)
    : MainScreen(owners, module, WindowsUpdateInstaller::system(), parent)
{
}

MainScreen::MainScreen(const AppOwners& owners, BeneficiaryType module, WindowsUpdateInstaller::Platform installerPlatform, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_accountType(module)
    , m_installer(std::make_shared<WindowsUpdateInstaller>(std::move(installerPlatform)))
{
    // The widgets come first: the handlers connected in initState() reach the banner, the stack
    // and the sidebar.
    setObjectName(QStringLiteral("mainScreen"));
    build();
    initState();
}

// Only the screen that owns the order services shuts them down. If screen B was made after A,
// closing A returns at once and B keeps its poll and its alert.
MainScreen::~MainScreen()
{
    if (orderServicesOwner != this)
        return;
    orderServicesOwner = nullptr;
    NewOrderNotificationService& alert = NewOrderNotificationService::instance();
    alert.stopNotificationSequence();
    alert.setOnNavigate(nullptr);
    // A destructor cannot wait, so the stop is started and left to finish by itself.
    unawaited(BackgroundOrderService::instance().stop());
}

void MainScreen::build()
{
    // Made without a parent: adding them to the row below gives them this screen as parent.
    m_sidebar = new WindowsSidebar;
    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("mainContent"));
    connect(m_sidebar, &WindowsSidebar::toggleRequested, this, &MainScreen::toggleSidebar);
    connect(m_sidebar, &WindowsSidebar::selectRequested, this, &MainScreen::selectTab);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(new ShellDivider);
    row->addWidget(m_content, 1);

    // The connection banner rests out of sight, one width to the right, until the connection drops.
    _controller.setDuration(kBannerMs);
    _controller.setStartValue(QPointF(1.0, 0.0));
    _controller.setEndValue(QPointF(0.0, 0.0));
    _controller.setEasingCurve(QEasingCurve::OutCubic);
    // Not added to the row, so that it floats over the content; placeOverlays() gives it its
    // place.
    m_banner = stackSnackBar(this, AuthMessages::serverUnreachable(), &_controller);
    m_banner->setObjectName(QStringLiteral("connectionBanner"));
    m_banner->setOffset(QPointF(1.0, 0.0));
    m_banner->hide();
    // One outage runs the animation twice, forward and then backward. Qt emits finished when the
    // end is reached, not when a run is stopped midway, so the restart in onConnectivityChanged()
    // does not hide the banner.
    connect(&_controller, &QVariantAnimation::finished, this, [this] {
        // In, then out again; out, the banner is put away.
        if (_controller.direction() == QAbstractAnimation::Forward) {
            _controller.setDirection(QAbstractAnimation::Backward);
            _controller.start();
        } else {
            m_banner->hide();
        }
    });

    rebuildTabs();
}

void MainScreen::initState()
{
    // The wallet balance, for the account tab.
    if (MerchantBloc* bloc = m_owners.merchantBloc.get())
        bloc->add(AccountBalanceEvent());
    listenToConnectivity();
    connect(&unauthorized(), &BoolNotifier::changed, this, [this](bool value) {
        if (value)
            onUnauthorized();
    });
    // Already raised when the screen first shows: the same return, after the first frame.
    if (unauthorized().value())
        onUnauthorized();

    unawaited(checkForUpdate());
    unawaited(clearSharedFiles());
    // The writes left unknown are looked up while the session lasts; what becomes of them is told
    // here, whichever screen sent them.
    new UnsettledWriteWatch(this);
    // Taking ownership here makes the destructor of an earlier screen leave the services alone,
    // and the navigation handler set below replaces the earlier one.
    if (runsOrderServices(m_accountType)) {
        orderServicesOwner = this;
        _setupNotificationNavigation();
        unawaited(BackgroundOrderService::instance().start());
    }
}

// The alert service is shared and may call the handler after this screen is gone, hence the
// guarded pointer.
void MainScreen::_setupNotificationNavigation()
{
    QPointer<MainScreen> self(this);
    NewOrderNotificationService::instance().setOnNavigate([self] {
        if (self)
            self->_navigateToOrders();
    });
}

void MainScreen::_stopPlayer()
{
    CustomAudioHandler::instance().stop();
}

// Works out the tabs afresh and reuses the screens that stay. Going from tabs A, B, C to A, C
// removes B, moves C from place 2 to place 1, and a selected index of 2 is clamped to 1.
void MainScreen::rebuildTabs()
{
    m_tabs = mainTabs(m_accountType, currentTabRoles());
    // Each tab screen is made once and kept while its tab stays, shown or not.
    std::map<TabScreen, QPointer<QWidget>> kept;
    for (const MainTab& tab : m_tabs) {
        auto existing = m_tabScreens.find(tab.screen);
        // The pointer is tested as well as the entry: a screen destroyed elsewhere leaves a null
        // one, and a new screen is made.
        kept[tab.screen] = existing != m_tabScreens.end() && existing->second ? existing->second : QPointer<QWidget>(TabScreens::create(tab, m_owners));
    }
    for (auto& [screen, widget] : m_tabScreens) {
        if (!kept.count(screen) && widget) {
            m_content->removeWidget(widget);
            // Deleted later, since code of that screen may still be running further up the call
            // stack.
            widget->deleteLater();
        }
    }
    // Replaced only after the loop above, which needs the old map to find the screens that lost
    // their tab.
    m_tabScreens = std::move(kept);
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        QWidget* widget = m_tabScreens[m_tabs[size_t(i)].screen];
        // A new screen has index -1 and is inserted; one at another place is taken out first.
        // Afterwards stack index i shows m_tabs[i], which the selection and tabWidget() rely on.
        if (m_content->indexOf(widget) != i) {
            m_content->removeWidget(widget);
            m_content->insertWidget(i, widget);
        }
    }
    // At least one tab is needed, as std::clamp requires a lower bound no greater than the upper
    // one.
    _selectedIndex = std::clamp(_selectedIndex, 0, int(m_tabs.size()) - 1);
    m_content->setCurrentIndex(_selectedIndex);
    m_sidebar->setTabs(m_tabs);
    m_sidebar->setSelectedIndex(_selectedIndex);
    m_sidebar->setCollapsed(_isSidebarCollapsed);
}

QWidget* MainScreen::tabWidget(int index) const
{
    return m_content->widget(index);
}

QWidget* MainScreen::currentTab() const
{
    return m_content->currentWidget();
}

// Measured on the window, not on the tab. The width has a floor of kTabMinimumWidth; the height
// has none.
QSize MainScreen::tabLayoutSize(const QWidget* tab)
{
    const QWidget* window = tab->window();
    return QSize(std::max(kTabMinimumWidth, window->width()), window->height());
}

void MainScreen::selectTab(int index)
{
    if (index < 0 || index >= int(m_tabs.size()))
        return;
    // Set before the rebuild, which shows this index. If the roles have meanwhile removed tabs,
    // the rebuild clamps it and another tab may end up selected.
    _selectedIndex = index;
    rebuildTabs();
    // The current cash-register session again, also when the entry was already selected.
    if (CashRegisterSessionProvider* sessions = m_owners.cashRegisterSession.get())
        unawaited(sessions->loadSession());
}

void MainScreen::toggleSidebar()
{
    _isSidebarCollapsed = !_isSidebarCollapsed;
    m_sidebar->setCollapsed(_isSidebarCollapsed);
}

// Goes to the first tab. Unlike selectTab(), it does not load the cash-register session again.
void MainScreen::_navigateToOrders()
{
    if (m_accountType == BeneficiaryType::event)
        return;
    _selectedIndex = 0;
    rebuildTabs();
    qCInfo(appLog).noquote() << QStringLiteral("📲 Navigation vers OrdersScreen");
}

UpdateCard* MainScreen::updateCard() const
{
    return m_updateCard;
}

bool MainScreen::isBannerShown() const
{
    return m_banner->isVisible();
}

// Can be called again at no cost: the same holder is left alone, and a different one replaces the
// old connection, so a change of state is not handled twice.
void MainScreen::listenToConnectivity()
{
    // The holder of the root that shows the screen (known once the screen is in it).
    ConnectivityCubit* connectivity = m_owners.connectivity.get();
    if (!connectivity || connectivity == m_connectivity)
        return;
    if (m_connectivity)
        disconnect(m_connectivity, nullptr, this, nullptr);
    m_connectivity = connectivity;
    // The state at this moment is the starting point, so a screen that opens offline shows no
    // banner until a connection is lost.
    m_lastOnline = connectivity->state();
    connect(connectivity, &ConnectivityCubit::stateChanged, this, &MainScreen::onConnectivityChanged);
}

void MainScreen::onConnectivityChanged()
{
    if (!m_connectivity)
        return;
    const bool online = m_connectivity->state();
    // Only a change counts: a signal that repeats the last state sets neither flag and does
    // nothing.
    const bool wentOffline = m_lastOnline && !online;
    const bool cameBack = !m_lastOnline && online;
    m_lastOnline = online;
    if (wentOffline) {
        // The banner slides in from the right, then out again.
        placeOverlays();
        m_banner->show();
        // Raised from the bottom up: the card ends over the banner and the loader over both.
        m_banner->raise();
        if (m_updateCard)
            m_updateCard->raise();
        if (m_loader)
            m_loader->raise();
        // start() does nothing on a running animation, so it is stopped first; a second drop
        // during a slide then begins again from the right edge.
        _controller.stop();
        _controller.setDirection(QAbstractAnimation::Forward);
        _controller.start();
    } else if (cameBack && m_banner->isVisible()) {
        // The message no longer holds: it slides out from where it is.
        _controller.setDirection(QAbstractAnimation::Backward);
        // While it runs, turning the direction is enough and the banner goes back from its present
        // place. The finished handler hides it at the end.
        if (_controller.state() != QAbstractAnimation::Running)
            _controller.start();
    }
}

void MainScreen::onUnauthorized()
{
    // One return at a time: several refused requests in a row must not stack several sign-in
    // pages.
    if (m_leaving)
        return;
    m_leaving = true;
    // Lowered at once so that a later refusal can raise it again. The handler ignores the change
    // to false.
    unauthorized().setValue(false);
    // After the current frame: the signal may be seen while the screen is being built.
    QTimer::singleShot(0, this, [this] { unawaited(returnToSignIn()); });
}

// Pushes the sign-in over this screen instead of closing it, so that after a renewed session the
// merchant finds the same tabs.
QCoro::Task<> MainScreen::returnToSignIn()
{
    const QPointer<MainScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        // Released here too, or later signals would be ignored for as long as the screen lives.
        m_leaving = false;
        co_return;
    }
    const ScreenRoutes::Factory& renewal = ScreenRoutes::sessionRenewalScreen();
    // The task is kept and awaited further down: awaiting it here would hold the message back
    // until the page closes. The message goes to the navigator because this screen is being
    // covered.
    QCoro::Task<QVariant> signIn = navigator->push(renewal ? renewal(m_owners) : ScreenRoutes::signInScreen(m_owners));
    // The merchant's pages are hidden: say why (a sale kept in the queue stays kept).
    snackBar(navigator,
             Texts::yourSessionHasEndedSignIn(),
             messageOptions(MessageKind::failure, std::chrono::seconds(6)));
    const QVariant result = co_await std::move(signIn);
    // Another user's sign-in took every page away, this one included.
    if (!self)
        co_return;
    m_leaving = false;
    if (result.toString() == QLatin1String(ScreenRoutes::sessionRenewed))
        snackBar(navigator,
                 Texts::yourSessionWasRenewed(),
                 messageOptions(MessageKind::success));
}

QCoro::Task<> MainScreen::checkForUpdate()
{
    QPointer<MainScreen> self(this);
    co_await checkVersion([]() -> QCoro::Task<> { return ServerSettings::instance().refresh(); });
    // The screen may have closed during the check. The flag lets only the first finished check go
    // on to the card.
    if (!self || self->_versionChecked)
        co_return;
    self->_versionChecked = true;
    self->showUpdateCardWhenNeeded();
}

// One card at most. It is a child outside the layout, and a loader already showing is raised back
// over it.
void MainScreen::showUpdateCardWhenNeeded()
{
    if (!updateAvailable || m_updateCard)
        return;
    m_updateCard = new UpdateCard(this);
    connect(m_updateCard, &UpdateCard::updateRequested, this, [this] { unawaited(_downloadAndInstallWindowsUpdate()); });
    m_updateCard->show();
    m_updateCard->raise();
    if (m_loader)
        m_loader->raise();
}

// Tells the seller when there is no link; otherwise covers the screen with the loader until the
// installer has started or failed.
QCoro::Task<> MainScreen::_downloadAndInstallWindowsUpdate()
{
    const std::optional<QString> link = ServerSettings::instance().windowsVersionLink();
    if (!link || link->isEmpty()) {
        snackBar(this, Texts::windowsUpdateLinkNotFound());
        co_return;
    }
    // A second request during a download is dropped, so there is one loader and one installer run
    // at a time.
    if (_isDownloadingUpdate)
        co_return;
    _isDownloadingUpdate = true;
    m_loader = new FullScreenLoader(this);
    m_loader->show();

    QPointer<MainScreen> self(this);
    const std::shared_ptr<WindowsUpdateInstaller> installer = m_installer; // outlives the screen
    const bool started = co_await installer->downloadAndStart(*link);
    // With the screen gone there is no one to tell, and neither the flag nor the loader may be
    // touched.
    if (!self)
        co_return;
    if (started) {
        const QString label = Texts::update();
        snackBar(self, label + Texts::startedFollowTheInstallerSSteps(),
                 messageOptions(MessageKind::success));
    } else {
        snackBar(self, Texts::theWindowsUpdateCouldNotBe());
    }
    // Cleared after success and failure alike, so the card can start another attempt.
    self->_isDownloadingUpdate = false;
    delete self->m_loader;
}

// The current tab is asked first. A tab that is no TabBackGuard gives a null cast and, like one
// that does not answer, leads to the exit question.
void MainScreen::onBackRequested()
{
    if (auto* tab = dynamic_cast<TabBackGuard*>(currentTab()); tab && tab->answersBack()) {
        tab->onBackRequested();
        return;
    }
    confirmExit(this);
}

void MainScreen::placeOverlays()
{
    // The banner is in no layout, so its full width and natural height are set by hand: on resize,
    // on show and just before it slides in.
    m_banner->setGeometry(0, kBannerTop, width(), m_banner->sizeHint().height());
}

void MainScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MainScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sound stops as soon as the screen is out of sight, not only when it is destroyed.
    _stopPlayer();
}

void MainScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The holder can be missing while the constructor runs, so each show looks for it again.
    listenToConnectivity();
    placeOverlays();
}

void MainScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The banner is built once and keeps its first text, so the label inside it is given the
        // new one.
        if (auto* text = m_banner->findChild<QLabel*>(QStringLiteral("stackSnackBarText")))
            text->setText(AuthMessages::serverUnreachable());
        // Makes the tab list again and hands it to the sidebar; the tab screens themselves are
        // kept.
        rebuildTabs();
    }
}
