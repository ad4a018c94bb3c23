// Linux: raw jobs through the CUPS server that libcups is set to (CUPS_SERVER, client.conf or
// the local server). A job counts as sent once the server has accepted the document whole.
//
// libcups is loaded at the first use, not with the program: it brings some twenty libraries
// (TLS, Kerberos, service discovery) that would otherwise delay every start-up. Without it,
// printing fails with a logged reason and no printer is listed.
#include "platform/raw_spooler.h"

#include <QDebug>
#include <QLibrary>

#include <cups/cups.h>

namespace platform {
namespace {

// The functions of libcups this spooler calls.
struct Cups {
    decltype(&::cupsCreateJob) createJob;
    decltype(&::cupsStartDocument) startDocument;
    decltype(&::cupsWriteRequestData) writeRequestData;
    decltype(&::cupsFinishDocument) finishDocument;
    decltype(&::cupsCancelJob2) cancelJob2;
    decltype(&::cupsGetDests2) getDests2;
    decltype(&::cupsGetNamedDest) getNamedDest;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;

    // The loaded library, or nullptr when it is missing or lacks a function.
    static const Cups* library()
    {
        static const Cups* loaded = [] () -> const Cups* {
            static QLibrary lib(QStringLiteral("cups"), 2);
            if (!lib.load()) {
                qWarning().noquote() << QStringLiteral("[CUPS] the CUPS client library cannot be loaded: ") + lib.errorString();
                return nullptr;
            }
            static Cups cups;
            bool complete = true;
            auto resolve = [&](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(lib.resolve(name));
                complete = complete && function;
            };
            resolve(cups.createJob, "cupsCreateJob");
            resolve(cups.startDocument, "cupsStartDocument");
            resolve(cups.writeRequestData, "cupsWriteRequestData");
            resolve(cups.finishDocument, "cupsFinishDocument");
            resolve(cups.cancelJob2, "cupsCancelJob2");
            resolve(cups.getDests2, "cupsGetDests2");
            resolve(cups.getNamedDest, "cupsGetNamedDest");
            resolve(cups.freeDests, "cupsFreeDests");
            resolve(cups.lastError, "cupsLastError");
            resolve(cups.lastErrorString, "cupsLastErrorString");
            if (!complete)
                qWarning().noquote() << QStringLiteral("[CUPS] the CUPS client library lacks a function this program needs");
            return complete ? &cups : nullptr;
        }();
        return loaded;
    }
};

int failureCode(const Cups& cups)
{
    const int status = int(cups.lastError());
    return status == int(IPP_STATUS_OK) ? int(IPP_STATUS_ERROR_INTERNAL) : status;
}

class CupsRawSpooler final : public RawSpooler {
public:
    JobResult printRaw(const QString& printerName, const QString& documentName, const QByteArray& bytes) override
    {
        const Cups* library = Cups::library();
        if (!library)
            return {false, int(IPP_STATUS_ERROR_INTERNAL)};
        const Cups& cups = *library;
        const QByteArray printer = printerName.toUtf8();
        const QByteArray title = documentName.toUtf8();
        const int job = cups.createJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0, nullptr);
        qInfo().noquote() << QStringLiteral("[CUPS] Create-Job printer=\"%1\" jobId=%2").arg(printerName).arg(job);
        if (job == 0)
            return fail(cups, QStringLiteral("Create-Job"));
        if (cups.startDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE)
            return cancel(cups, printer, job, QStringLiteral("Send-Document"));
        if (!bytes.isEmpty()
            && cups.writeRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
            cups.finishDocument(CUPS_HTTP_DEFAULT, printer.constData());
            return cancel(cups, printer, job, QStringLiteral("write"));
        }
        const ipp_status_t status = cups.finishDocument(CUPS_HTTP_DEFAULT, printer.constData());
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE)
            return cancel(cups, printer, job, QStringLiteral("finish"));
        return {true, 0};
    }

    QStringList listPrinters() override
    {
        const Cups* cups = Cups::library();
        if (!cups)
            return {};
        cups_dest_t* dests = nullptr;
        const int count = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
        QStringList names;
        for (int i = 0; i < count; ++i) {
            if (dests[i].instance == nullptr)
                names << QString::fromUtf8(dests[i].name);
        }
        cups->freeDests(count, dests);
        return names;
    }

    QString defaultPrinterName() override
    {
        const Cups* cups = Cups::library();
        if (!cups)
            return {};
        cups_dest_t* dest = cups->getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (dest == nullptr)
            return {};
        const QString name = QString::fromUtf8(dest->name);
        cups->freeDests(1, dest);
        return name;
    }

private:
    static JobResult fail(const Cups& cups, const QString& step)
    {
        const int code = failureCode(cups);
        qWarning().noquote() << QStringLiteral("[CUPS] %1 failed: %2 (%3)")
                                    .arg(step, QString::fromUtf8(cups.lastErrorString()))
                                    .arg(code);
        return {false, code};
    }

    // A job whose document did not reach the server whole is cancelled, so that a part of a
    // ticket never prints.
    static JobResult cancel(const Cups& cups, const QByteArray& printer, int job, const QString& step)
    {
        const JobResult result = fail(cups, step);
        cups.cancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return result;
    }
};

} // namespace

std::unique_ptr<RawSpooler> createRawSpooler()
{
    return std::make_unique<CupsRawSpooler>();
}

} // namespace platform
