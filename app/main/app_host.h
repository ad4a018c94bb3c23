#pragma once

// What the host program offers the application library at start. The host implements it; the
// library only calls through it, so it needs nothing of the host at link time (and the host
// nothing of the library).

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace platform {
class ExtensionRegistry;
}

class AppHost {
public:
    // Receives an exception that escaped the delivery of a UI event (a slot, a paint, a timer).
    using FrameworkErrorHook = std::function<void(std::exception_ptr)>;

    // The host's window; the application's views live inside it.
    virtual QWidget* hostWindow() = 0;
    // Makes root the window's content. The window, hidden until then, is shown maximised with
    // root's first frame.
    virtual void embedContent(QWidget* root) = 0;
    // The platform extensions, registered before the application starts.
    virtual const platform::ExtensionRegistry& extensions() const = 0;
    // The folder the application library was loaded from ("data" beside the program).
    virtual QString dataDirectory() const = 0;
    // Installs the hook that receives exceptions escaping UI event delivery.
    virtual void setFrameworkErrorHook(FrameworkErrorHook hook) = 0;

protected:
    ~AppHost() = default;
};
