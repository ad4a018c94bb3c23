#pragma once

// The application's root view for screen tests: the root registry with the application-wide
// holders as start-up registers them, except that the connectivity holder watches a network the
// test switches on and off.
//
//   SimulatedNetwork network;
//   auto root = makeAppRoot(network);
//   root->navigator().pushAndRemoveAll(new MainScreen(BeneficiaryType::pos));
//   network.setOnline(false);   // the holder probes and turns offline

#include "app/main/root_view.h"
#include "app/presentation/navigation/screen_routes.h"
#include "platform/host_lookup.h"
#include "platform/network_connections.h"

#include <QString>

#include <memory>

class SimulatedNetwork : public platform::NetworkConnections, public platform::HostLookup {
public:
    QList<platform::ConnectionKind> current() const override { return m_kinds; }
    QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit) override;

    // Announces the change, as the OS does.
    void setOnline(bool online);

private:
    QList<platform::ConnectionKind> m_kinds{platform::ConnectionKind::ethernet};
};

// The root view, 1280 × 720 and shown, with its first screen; its connectivity holder is already
// made (online). Make the screens under test after it, as the application does.
std::unique_ptr<RootView> makeAppRoot(SimulatedNetwork& network);

// The folder for screenshots: "screenshots" in the build folder (made when missing).
QString screenshotFolder();

// While it lives, the login screen's routes open stand-in pages: "loginScreen" (also for the
// sign-in that renews a refused session), and "loginScreenWithMessage" (a QLabel holding the
// message). The routes come back when it goes.
class StandInLoginRoutes {
public:
    StandInLoginRoutes();
    ~StandInLoginRoutes();
    StandInLoginRoutes(const StandInLoginRoutes&) = delete;
    StandInLoginRoutes& operator=(const StandInLoginRoutes&) = delete;

private:
    ScreenRoutes::Factory m_login;
    ScreenRoutes::Factory m_renewal;
    ScreenRoutes::MessageFactory m_loginWithMessage;
};
