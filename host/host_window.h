#pragma once

#include "app/main/app_host.h"
#include "host/app_library.h"
#include "platform/extension_registry.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

// The host's only window. It loads the application library, registers the platform extensions,
// starts the application inside itself and stays hidden until the application hands it its
// root view; it then shows itself maximised, so that the first frame on screen is the
// application's first screen.
class HostWindow final : public QWidget, public AppHost {
    Q_OBJECT
public:
    // The least size of the window with its frame (title bar and borders), as the system's own
    // minimum is: the content gets what the frame leaves of it.
    static constexpr QSize kMinimumSize{1200, 700}; // logical units

    HostWindow(std::vector<std::string> entryArguments, QString dataDirectory);

    // Places the hidden window at origin with size (logical units, scaled by the screen's DPI),
    // then loads and starts the application. False, with errorString(), when the application
    // cannot be loaded or refuses to start; nothing is shown then.
    bool open(const QString& title, QPoint origin, QSize size);
    QString errorString() const { return m_error; }

    // Shows the window again if it was minimised, raises it and gives it the focus; nothing
    // while the application has not shown its first screen.
    void bringToFront();

    // When set, closing the window ends the event loop.
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }

    // AppHost
    QWidget* hostWindow() override { return this; }
    void embedContent(QWidget* root) override;
    const platform::ExtensionRegistry& extensions() const override { return m_extensions; }
    QString dataDirectory() const override { return m_dataDirectory; }
    void setFrameworkErrorHook(FrameworkErrorHook hook) override;

    QWidget* content() const { return m_content; }

protected:
    bool event(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool startApplication();
    // The content's minimum: kMinimumSize less the frame, once the frame is known.
    void keepMinimumWithFrame();

    std::vector<std::string> m_entryArguments;
    QString m_dataDirectory;
    AppLibrary m_library;
    platform::ExtensionRegistry m_extensions;
    QPointer<QWidget> m_content;
    bool m_quitWhenClosed = false;
    QString m_error;
};
