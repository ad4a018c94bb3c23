#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The printer transport configured last ("bluetooth", "windows_bt_com" or "windows_raw"),
// which every ESC/POS sender tries first. One instance for the process.
class PrinterLastConfigService {
public:
    static PrinterLastConfigService& instance();

    // The stored type trimmed; nothing when absent or empty.
    QCoro::Task<std::optional<QString>> getLastConfiguredType() const;
    QCoro::Task<> setLastConfiguredType(QString type) const;

private:
    PrinterLastConfigService() = default;
};
