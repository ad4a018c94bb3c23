#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The OS print spooler, used to send bytes to a printer untouched (a raw job).
class RawSpooler {
public:
    struct JobResult {
        bool ok = false; // the spooler accepted the job and every byte of it
        int code = 0;    // 0 on success; else the OS's error (Win32 error, IPP status on CUPS)
    };

    virtual ~RawSpooler() = default;
    // One job named documentName holding the bytes as they are.
    virtual JobResult printRaw(const QString& printerName, const QString& documentName, const QByteArray& bytes) = 0;
    // The names of the installed printers, as printRaw accepts them.
    virtual QStringList listPrinters() = 0;
    // The default printer's name; empty when there is none.
    virtual QString defaultPrinterName() = 0;
};

// The spooler of this OS: winspool on Windows, the CUPS server on Linux.
std::unique_ptr<RawSpooler> createRawSpooler();

} // namespace platform
