#pragma once

#include <QUrl>

namespace platform {

// Hands an address to the application that the OS associates with it (the browser for web
// links, the dialler for "tel:" links).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when no application accepted the address.
    virtual bool open(const QUrl& url) = 0;

    // The OS launcher; lives as long as the process.
    static UrlLauncher& system();
};

} // namespace platform
