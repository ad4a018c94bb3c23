#pragma once

#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/shell/main_tabs.h"
#include "app/presentation/state/app_owners.h"
#include "app/services/update/windows_update_installer.h"

#include <QPointer>
#include <QSet>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

class ConnectivityCubit;
class FullScreenLoader;
class QStackedWidget;
class StackSnackBar;
class UpdateCard;
class WindowsSidebar;

// Where a signed-in user works once a module is chosen: the module's tabs beside the collapsible
// sidebar. Around the tabs it sends the user back to sign-in when the backend rejects the
// session, slides in a banner when the connection drops, covers the window with the update
// card when a newer Windows version is announced, and downloads, verifies and starts the
// installer from that card. It never leaves on a back request: it asks whether to quit.
class MainScreen : public QWidget, public BackGuard {
    Q_OBJECT
public:
    static constexpr int kBannerMs = 2500;
    static constexpr int kBannerTop = 15;
    static constexpr int kTabMinimumWidth = 1200;

    explicit MainScreen(const AppOwners& owners, BeneficiaryType module, QWidget* parent = nullptr);
    // The installer's OS facilities of the caller's (tests).
    MainScreen(const AppOwners& owners, BeneficiaryType module, WindowsUpdateInstaller::Platform installerPlatform, QWidget* parent = nullptr);
    ~MainScreen() override;

    BeneficiaryType accountType() const { return m_accountType; }
    int selectedIndex() const { return _selectedIndex; }
    bool isSidebarCollapsed() const { return _isSidebarCollapsed; }
    bool isDownloadingUpdate() const { return _isDownloadingUpdate; }
    bool versionChecked() const { return _versionChecked; }
    // The tabs as built now, in sidebar order (the account tab last).
    const std::vector<MainTab>& tabs() const { return m_tabs; }
    QWidget* tabWidget(int index) const;
    QWidget* currentTab() const;
    WindowsSidebar* sidebar() const { return m_sidebar; }
    StackSnackBar* connectionBanner() const { return m_banner; }
    // Whether the connection banner is in view (sliding or resting), not parked out of sight.
    bool isBannerShown() const;
    UpdateCard* updateCard() const;

    // What a tab screen should lay out for: the window's size with its width raised to 1200.
    static QSize tabLayoutSize(const QWidget* tab);

    void selectTab(int index);
    void toggleSidebar();
    // Brings the orders tab forward (the new-order alert's navigation).
    void _navigateToOrders();
    QCoro::Task<> _downloadAndInstallWindowsUpdate();

    void onBackRequested() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initState();
    void build();
    void rebuildTabs();
    void placeOverlays();
    void listenToConnectivity();
    void onConnectivityChanged();
    void onUnauthorized();
    // The sign-in over every page, which a sign-in of the same user takes off again: then the
    // merchant is back on the page they were on, told that the session was renewed.
    QCoro::Task<> returnToSignIn();
    QCoro::Task<> checkForUpdate();
    void showUpdateCardWhenNeeded();
    // Restaurant and shopping: the new-order alert brings the orders tab forward.
    void _setupNotificationNavigation();
    // Silences the application's sounds when the screen leaves the view.
    void _stopPlayer();

    AppOwners m_owners;
    BeneficiaryType m_accountType;
    std::shared_ptr<WindowsUpdateInstaller> m_installer; // shared with a download still running
    int _selectedIndex = 0;
    bool _isSidebarCollapsed = false;
    bool _isDownloadingUpdate = false;
    bool _versionChecked = false;
    bool m_leaving = false; // the sign-in renewing the session is open over the screen

    std::vector<MainTab> m_tabs;
    std::map<TabScreen, QPointer<QWidget>> m_tabScreens; // kept while their tab stays
    WindowsSidebar* m_sidebar = nullptr;
    QStackedWidget* m_content = nullptr;
    StackSnackBar* m_banner = nullptr;
    QVariantAnimation _controller;
    QPointer<UpdateCard> m_updateCard;
    QPointer<FullScreenLoader> m_loader;
    QPointer<ConnectivityCubit> m_connectivity;
    bool m_lastOnline = true;
};
