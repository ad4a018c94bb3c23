#include "support/app_root.h"

#include "app/main/root_holders.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/connectivity_cubit.h"

#include <QDir>
#include <QLabel>

QCoro::Task<bool> SimulatedNetwork::resolves(QString, std::chrono::milliseconds)
{
    // Host and time limit play no part: a list of {ethernet} gives true, {none} gives false.
    co_return !m_kinds.contains(platform::ConnectionKind::none);
}

void SimulatedNetwork::setOnline(bool online)
{
    // The list changes before the signal goes out, so a slot that calls current() or resolves()
    // already sees the new state.
    m_kinds = {online ? platform::ConnectionKind::ethernet : platform::ConnectionKind::none};
    emit changed(m_kinds);
}

std::unique_ptr<RootView> makeAppRoot(SimulatedNetwork& network)
{
    auto* registry = new RootRegistry;
    // The factory holds network by reference, so the network must outlive the root made here.
    registerRootHolders(*registry, [&network] {
        return std::make_unique<ConnectivityCubit>(network, network, QStringList{QStringLiteral("probe.test")});
    });
    // Called for its effect alone: the factory runs now, before the view exists.
    registry->get<ConnectivityCubit>();
    auto root = std::make_unique<RootView>(registry, AppServices{});
    root->resize(1280, 720);
    root->show();
    return root;
}

QString screenshotFolder()
{
    const QDir folder(qEnvironmentVariable("MERCHANT_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots"));
    folder.mkpath(QStringLiteral("."));
    return folder.path();
}

StandInLoginRoutes::StandInLoginRoutes()
    : m_login(ScreenRoutes::loginScreen())
    , m_renewal(ScreenRoutes::sessionRenewalScreen())
    , m_loginWithMessage(ScreenRoutes::loginScreenWithMessage())
{
    ScreenRoutes::loginScreen() = [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("loginScreen"));
        return page;
    };
    ScreenRoutes::sessionRenewalScreen() = ScreenRoutes::loginScreen();
    ScreenRoutes::loginScreenWithMessage() = [](const QString& message) {
        auto* page = new QLabel(message);
        page->setObjectName(QStringLiteral("loginScreenWithMessage"));
        return page;
    };
}

StandInLoginRoutes::~StandInLoginRoutes()
{
    ScreenRoutes::loginScreen() = m_login;
    ScreenRoutes::sessionRenewalScreen() = m_renewal;
    ScreenRoutes::loginScreenWithMessage() = m_loginWithMessage;
}
