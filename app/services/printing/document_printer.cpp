/*
 * Prints a PagedDocument on a named printer through Qt Print Support. The job is set up first,
 * then paintDocument paints the pages, and a failure on the way comes back as an error text.
 */
#include "app/services/printing/document_printer.h"

#include "app/services/printing/paged_document.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

class QtDocumentPrinter final : public DocumentPrinter {
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }

    std::optional<QString> print(const QString& printerName, const PagedDocument& document, const QString& jobName) override
    {
        // An unknown name gives a null info, caught before any job is started.
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (info.isNull())
            return QStringLiteral("the printer %1 is not installed").arg(printerName);
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(jobName);
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setColorMode(QPrinter::GrayScale);
        // Puts the painter's origin at the corner of the paper rather than of the printable area.
        printer.setFullPage(true);
        if (const auto error = paintDocument(document, printer))
            return error;
        // Catches a failure that the painting itself did not return.
        if (printer.printerState() == QPrinter::Error)
            return QStringLiteral("the printer %1 reported an error").arg(printerName);
        return std::nullopt;
    }
};

} // namespace

std::shared_ptr<DocumentPrinter> DocumentPrinter::system()
{
    return std::make_shared<QtDocumentPrinter>();
}
