#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

// Reads PDF documents with poppler-utils (pdftotext, pdfinfo, pdftoppm), so that a test sees what
// a reader of the document would see.
namespace pdf_tools {

// The document's text, laid out as on the page (pdftotext -layout), with ligatures written out
// (NFKC) and every run of blanks reduced to one; "<pdftotext failed>" on error.
QString text(const QByteArray& pdf);
// The number of pages (pdfinfo); 0 when the bytes are not a PDF.
int pageCount(const QByteArray& pdf);
// The first page's size as pdfinfo writes it ("419.53 x 595.28 pts (A5)"); "" when the bytes are
// not a PDF.
QString pageSize(const QByteArray& pdf);
// Writes every page as <name>-<page>.png under the build folder's "previews" for people to
// look at, and gives the files written.
QStringList writePreview(const QByteArray& pdf, const QString& name);
// Where texts are missing from `text`, or stand out of the given order: empty when all are in order.
std::string outOfOrder(const QString& text, const QStringList& expectedInOrder);

} // namespace pdf_tools
