// Windows: raw jobs through the print spooler (winspool). One job, one page, one WritePrinter
// call with the whole stream; the printer handle is closed on every path.
#include "platform/raw_spooler.h"

#include <QDebug>

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// An open printer, closed when it goes.
class PrinterHandle {
public:
    explicit PrinterHandle(const QString& name)
    {
        // OpenPrinterW takes a pointer to writable text, hence a local copy instead of a const
        // string.
        std::wstring wide = name.toStdWString();
        m_open = OpenPrinterW(wide.data(), &m_handle, nullptr) != FALSE;
    }
    ~PrinterHandle()
    {
        // Only a handle that OpenPrinterW really gave may be closed.
        if (m_open)
            ClosePrinter(m_handle);
    }
    // A copy would close the same handle a second time.
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    bool isOpen() const { return m_open; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
    bool m_open = false;
};

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

class Win32RawSpooler final : public RawSpooler {
public:
    JobResult printRaw(const QString& printerName, const QString& documentName, const QByteArray& bytes) override
    {
        const PrinterHandle printer(printerName);
        qInfo().noquote() << "[WIN-RAW] OpenPrinter ok=" + boolText(printer.isOpen());
        if (!printer.isOpen())
            return {false, int(GetLastError())};

        // DOC_INFO_1W holds bare pointers, so both strings must live until StartDocPrinterW
        // returns.
        std::wstring docName = documentName.toStdWString();
        std::wstring dataType = L"RAW";
        DOC_INFO_1W info{};
        info.pDocName = docName.data();
        // No output file: the job goes to the printer's own port.
        info.pOutputFile = nullptr;
        // The RAW type makes the spooler pass the bytes on without rendering them.
        info.pDatatype = dataType.data();
        const DWORD jobId = StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&info));
        qInfo().noquote() << QStringLiteral("[WIN-RAW] StartDocPrinter jobId=%1").arg(jobId);
        // Job number 0 means failure. No document was started, so there is none to end here.
        if (jobId == 0) {
            // The code is kept before logging, because any later system call may replace the last
            // error.
            const int error = int(GetLastError());
            qWarning().noquote() << QStringLiteral("[WIN-RAW] StartDocPrinter failed err=%1").arg(error);
            return {false, error};
        }
        if (!StartPagePrinter(printer.get())) {
            const int error = int(GetLastError());
            qWarning().noquote() << QStringLiteral("[WIN-RAW] StartPagePrinter failed err=%1").arg(error);
            // The document is already started and must be ended even though its page failed.
            EndDocPrinter(printer.get());
            return {false, error};
        }
        // WritePrinter takes a non-const pointer, so the bytes are copied into a writable buffer.
        std::vector<char> buffer(bytes.cbegin(), bytes.cend());
        DWORD written = 0;
        const bool ok = WritePrinter(printer.get(), buffer.data(), DWORD(buffer.size()), &written) != FALSE;
        // Taken before the log line and the two closing calls, which could overwrite it.
        const int error = ok ? 0 : int(GetLastError());
        qInfo().noquote() << "[WIN-RAW] WritePrinter ok=" + boolText(ok) + QStringLiteral(" written=%1").arg(written);
        // Page first, then document, and also after a failed write, so that the job does not stay
        // open.
        EndPagePrinter(printer.get());
        EndDocPrinter(printer.get());
        // The spooler took fewer bytes than the ticket holds: a cut ticket is no print.
        if (ok && written != DWORD(buffer.size()))
            return {false, ERROR_WRITE_FAULT};
        // With 1200 bytes given and 1200 written this is {true, 0}; with 800 written the check
        // above has already returned ERROR_WRITE_FAULT, although the call itself succeeded.
        return {ok, error};
    }

    QStringList listPrinters() override
    {
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
        DWORD needed = 0;
        DWORD count = 0;
        // This first call has no buffer and is expected to fail; it is made for the byte count it
        // leaves in needed.
        EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
        QStringList names;
        if (needed == 0)
            return names;
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
            return names;
        // The records come first in the buffer and their name pointers lead into the same buffer,
        // so each name is copied out before it is freed.
        const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            if (printers[i].pPrinterName)
                names << QString::fromWCharArray(printers[i].pPrinterName);
        }
        return names;
    }

    QString defaultPrinterName() override
    {
        DWORD size = 0;
        // Asks for the length only, in characters with the terminator: a name of 6 letters gives
        // 7. It stays 0 when there is no default printer.
        GetDefaultPrinterW(nullptr, &size);
        if (size == 0)
            return {};
        std::vector<wchar_t> buffer(size, L'\0');
        if (!GetDefaultPrinterW(buffer.data(), &size))
            return {};
        return QString::fromWCharArray(buffer.data());
    }
};

} // namespace

std::unique_ptr<RawSpooler> createRawSpooler()
{
    return std::make_unique<Win32RawSpooler>();
}

} // namespace platform
