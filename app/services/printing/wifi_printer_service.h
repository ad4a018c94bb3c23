#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The network ticket printer's address and name, as stored (nothing here writes them).
class WifiPrinterService {
public:
    static QCoro::Task<std::optional<QString>> getPreferredPrinterIp();
    static QCoro::Task<std::optional<QString>> getPreferredPrinterName();
    // True when a non-empty address is stored.
    static QCoro::Task<bool> hasPreferredPrinter();
};
