#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;
class QPagedPaintDevice;

// A document of portrait sheets (A4 unless it says otherwise) that can be painted on any paged
// device: a PDF writer, a printer, or images of its pages.
class PagedDocument {
public:
    // The A4 sheet in points (1/72 inch): 595.28 x 841.89.
    static constexpr double kSheetWidth = 595.28;
    static constexpr double kSheetHeight = 841.89;

    virtual ~PagedDocument() = default;
    // The sheet every page is painted on.
    virtual QPageSize pageSize() const { return QPageSize(QPageSize::A4); }
    // Its width and height in points, to the hundredth (Qt's own points are whole).
    QSizeF sheetSize() const { return pageSize().size(QPageSize::Millimeter) * (72 / 25.4); }
    virtual int pageCount() const = 0;
    // Paints one page; the painter's unit is the point, from the sheet's top-left corner.
    virtual void paintPage(QPainter& painter, int index) const = 0;
};

// Paints every page on the device, one sheet of the document's size each, with no margins of the device's own.
// Gives the error text when the device cannot be painted on; nothing when all pages were painted.
std::optional<QString> paintDocument(const PagedDocument& document, QPagedPaintDevice& device);
// The document as PDF bytes; throws std::runtime_error when it cannot be written.
QByteArray renderPdf(const PagedDocument& document, const QString& title);
// Every page as an image of `dpi` dots per inch on white; throws std::runtime_error when an image
// cannot be made.
std::vector<QImage> renderPageImages(const PagedDocument& document, int dpi);

// A document whose pages are images, each centred on its sheet and scaled to fit it.
class ImagePagesDocument final : public PagedDocument {
public:
    explicit ImagePagesDocument(std::vector<QImage> pages) : m_pages(std::move(pages)) {}

    int pageCount() const override { return int(m_pages.size()); }
    void paintPage(QPainter& painter, int index) const override;

private:
    std::vector<QImage> m_pages;
};
