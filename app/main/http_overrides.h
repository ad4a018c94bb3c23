#pragma once

// The process-wide HTTP client setting installed at start-up: every client the process makes
// is the platform's standard one, which verifies server certificates the ordinary way (a
// certificate that fails verification fails the request). Nothing here can turn that off.
class WindowsHttpOverrides {
public:
    static void install();
};
