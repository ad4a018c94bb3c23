#pragma once

#include "app/utils/value_notifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The settings of the Bluetooth or serial ticket printer: its address (a Bluetooth address, or
// a port name COMn for a printer paired as a serial port) and name, its type and paper, and
// the blank lines fed at the bottom of a ticket. Read from the store at every call.
class BluetoothPrinterService {
public:
    // Raised by one each time the printer is set or cleared.
    static IntNotifier& preferredPrinterRevision();

    static QCoro::Task<std::optional<QString>> getPreferredPrinterAddress();
    static QCoro::Task<std::optional<QString>> getPreferredPrinterName();
    // Stores both as given; the last configured type becomes "windows_bt_com" for a COM port
    // address, else "bluetooth".
    static QCoro::Task<> setPreferredPrinter(QString address, QString name);
    // Forgets the printer, its type, paper and bottom feed; the last configured type stays.
    static QCoro::Task<> clearPreferredPrinter();
    static QCoro::Task<QString> getPreferredPrinterType();
    static QCoro::Task<> setPreferredPrinterType(QString type);
    static QCoro::Task<QString> getPreferredPaperSize();
    static QCoro::Task<> setPreferredPaperSize(QString size);
    // The stored bottom feed clamped to 0..12; nothing when none is stored or it is no integer.
    static QCoro::Task<std::optional<int>> getConfiguredTicketBottomFeedLines();
    static QCoro::Task<int> getPreferredTicketBottomFeedLines(int defaultValue = 1);
    static QCoro::Task<> setPreferredTicketBottomFeedLines(int lines);
    static QCoro::Task<> clearPreferredTicketBottomFeedLines();

    static constexpr int kMaxBottomFeedLines = 12;
};
