#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PagedDocument;

// The OS printing service as the document receipts use it: the installed printers, and a
// document printed on one of them without any dialog.
class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;
    virtual QStringList printerNames() = 0;
    // Prints every page of the document on the named printer, sheet for sheet. Gives the error
    // text when the printer refused the document; nothing when it took all of it.
    virtual std::optional<QString> print(const QString& printerName, const PagedDocument& document,
                                         const QString& jobName) = 0;

    // Qt Print Support: the printers of the OS (winspool on Windows, CUPS elsewhere).
    static std::shared_ptr<DocumentPrinter> system();
};
