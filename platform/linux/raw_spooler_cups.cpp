// Linux: raw jobs through the CUPS server that libcups is set to (CUPS_SERVER, client.conf or
// the local server). A job counts as sent once the server has accepted the document whole.
#include "platform/raw_spooler.h"

#include <QDebug>

#include <cups/cups.h>

namespace platform {
namespace {

int failureCode()
{
    const int status = int(cupsLastError());
    return status == int(IPP_STATUS_OK) ? int(IPP_STATUS_ERROR_INTERNAL) : status;
}

class CupsRawSpooler final : public RawSpooler {
public:
    JobResult printRaw(const QString& printerName, const QString& documentName, const QByteArray& bytes) override
    {
        const QByteArray printer = printerName.toUtf8();
        const QByteArray title = documentName.toUtf8();
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0, nullptr);
        qInfo().noquote() << QStringLiteral("[CUPS] Create-Job printer=\"%1\" jobId=%2").arg(printerName).arg(job);
        if (job == 0)
            return fail(QStringLiteral("Create-Job"));
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE)
            return cancel(printer, job, QStringLiteral("Send-Document"));
        if (!bytes.isEmpty()
            && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
            return cancel(printer, job, QStringLiteral("write"));
        }
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE)
            return cancel(printer, job, QStringLiteral("finish"));
        return {true, 0};
    }

    QStringList listPrinters() override
    {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        QStringList names;
        for (int i = 0; i < count; ++i) {
            if (dests[i].instance == nullptr)
                names << QString::fromUtf8(dests[i].name);
        }
        cupsFreeDests(count, dests);
        return names;
    }

    QString defaultPrinterName() override
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (dest == nullptr)
            return {};
        const QString name = QString::fromUtf8(dest->name);
        cupsFreeDests(1, dest);
        return name;
    }

private:
    static JobResult fail(const QString& step)
    {
        const int code = failureCode();
        qWarning().noquote() << QStringLiteral("[CUPS] %1 failed: %2 (%3)")
                                    .arg(step, QString::fromUtf8(cupsLastErrorString()))
                                    .arg(code);
        return {false, code};
    }

    // A job whose document did not reach the server whole is cancelled, so that a part of a
    // ticket never prints.
    static JobResult cancel(const QByteArray& printer, int job, const QString& step)
    {
        const JobResult result = fail(step);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return result;
    }
};

} // namespace

std::unique_ptr<RawSpooler> createRawSpooler()
{
    return std::make_unique<CupsRawSpooler>();
}

} // namespace platform
