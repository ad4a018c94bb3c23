#pragma once

#include "app/data/models/ticketing/statistics_ticket_model.h"

#include <QByteArray>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class DocumentPreview;
class DocumentPrinter;
class PagedDocument;
class QLabel;

// The figures of one ticket type as an A4 document, in a preview under a page bar with print
// and share. Print asks the print dialog for a printer and prints the document there; share
// writes it as "my-document.pdf" into the share folder and hands it to the share sheet. Either
// failing is written to the developer log and nothing else happens. The document is built again
// for every use.
class StatisticsTicketDetails : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFileName = QStringLiteral("my-document.pdf");

    explicit StatisticsTicketDetails(StatisticsTicketModel ticket, QWidget* parent = nullptr);

    // Prints through this printing service (tests give a recording one).
    void setDocumentPrinter(std::shared_ptr<DocumentPrinter> printer) { m_printer = std::move(printer); }
    DocumentPreview* preview() const { return m_preview; }

    std::shared_ptr<const PagedDocument> document() const;
    // The document as PDF bytes; throws std::runtime_error when it cannot be written.
    QByteArray _generatePdf() const;
    QCoro::Task<> print();
    QCoro::Task<> share();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    StatisticsTicketModel m_ticket;
    std::shared_ptr<DocumentPrinter> m_printer;
    QLabel* m_title = nullptr;
    DocumentPreview* m_preview = nullptr;
};
