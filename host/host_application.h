#pragma once

#include "app/main/app_host.h"

#include <QApplication>

// The Qt application of the host. An exception that escapes the delivery of an event goes to
// the application's framework error hook instead of unwinding through Qt's event loop.
class HostApplication final : public QApplication {
    Q_OBJECT
public:
    HostApplication(int& argc, char** argv);

    void setFrameworkErrorHook(AppHost::FrameworkErrorHook hook) { m_hook = std::move(hook); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    AppHost::FrameworkErrorHook m_hook;
};
