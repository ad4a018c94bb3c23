#pragma once

// What a printer transport reports: ok only when the whole stream was handed over; code is 0
// then, otherwise the OS's error number (a Win32 error, an IPP status on CUPS, a serial port
// error) or 1801 when no printer name was available.
struct PrinterSendResult {
    bool ok = false;
    int code = 0;

    bool operator==(const PrinterSendResult&) const = default;
};

// ERROR_INVALID_PRINTER_NAME: no printer name to print to.
inline constexpr int kInvalidPrinterNameCode = 1801;
