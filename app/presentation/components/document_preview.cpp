/*
 * Shows a built document as page pictures and redraws them when the format or orientation changes.
 * Each refresh starts a coroutine that builds the document on the UI thread, has its pages drawn
 * by the work pool, then comes back to replace the labels in the column. Several of these can be
 * under way at once; a generation counter lets only the latest one touch the pages. Widgets are
 * created and used on the UI thread only, and the worker gets nothing but the shared document.
 */
#include "app/presentation/components/document_preview.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/round_button.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/services/printing/paged_document.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"
#include "app/utils/work_pool.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>

#include <qcoro/qcorofuture.h>

namespace {

// Used both to draw the pages and to scale them for display, so a higher value gives sharper pages
// of the same size on screen.
constexpr int kDotsPerInch = 110;

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

// The pages as images, drawn away from the UI thread; none when they could not be drawn.
QFuture<std::vector<QImage>> pageImages(std::shared_ptr<const PagedDocument> document)
{
    // Shared because a QPromise can only be moved, and holding it through a pointer keeps the task
    // below copyable.
    auto promise = std::make_shared<QPromise<std::vector<QImage>>>();
    QFuture<std::vector<QImage>> future = promise->future();
    promise->start();
    // The task owns a share of the document, so it stays alive until drawn even if the preview is
    // closed or moves on to another one.
    workPool().start([promise, document = std::move(document)] {
        std::vector<QImage> images;
        try {
            images = renderPageImages(*document, kDotsPerInch);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << QStringLiteral("[PREVIEW] pages not drawn: ") + QString::fromUtf8(error.what());
        }
        promise->addResult(std::move(images));
        promise->finish();
    });
    return future;
}

} // namespace

DocumentPreview::DocumentPreview(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("documentPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("previewActionBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    m_print = roundIconButton(QStringLiteral("previewPrintButton"), accountIcon(AccountIcon::print, kBrand, 20), Qt::transparent);
    m_share = roundIconButton(QStringLiteral("previewShareButton"), accountIcon(AccountIcon::share, kBrand, 20), Qt::transparent);
    connect(m_print, &QToolButton::clicked, this, [this] {
        if (m_options.onPrint)
            m_options.onPrint();
    });
    connect(m_share, &QToolButton::clicked, this, [this] {
        if (m_options.onShare)
            m_options.onShare();
    });
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("previewPageFormat"));
    m_format->addItem(QStringLiteral("A4"), int(QPageSize::A4));
    m_format->addItem(Texts::letter(), int(QPageSize::Letter));
    // Connected after the items are added: the first addItem moves the current index from -1 to 0,
    // which would start a render while m_orientation is still null.
    connect(m_format, &QComboBox::currentIndexChanged, this, &DocumentPreview::refresh);
    m_orientation = roundGlyphButton(QStringLiteral("previewOrientationButton"), QStringLiteral("\u21BB"), Qt::transparent, kBrand, 38);
    m_orientation->setCheckable(true);
    connect(m_orientation, &QToolButton::toggled, this, &DocumentPreview::refresh);
    row->addWidget(m_print);
    row->addWidget(m_share);
    row->addStretch(1);
    row->addWidget(m_format);
    row->addWidget(m_orientation);
    column->addWidget(bar);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("previewPages"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #808080; }"));
    auto* pages = new QWidget;
    m_pages = new QVBoxLayout(pages);
    m_pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pages->setContentsMargins(16, 16, 16, 16);
    m_pages->setSpacing(16);
    m_scroll->setWidget(pages);
    column->addWidget(m_scroll, 1);
    retranslate();
    // Must come last, since render() reads the format and orientation controls and later fills
    // m_pages.
    refresh();
}

// A QCoro task starts running at once, so build has already been called when this returns; only
// the drawing and the swap of pages come later.
void DocumentPreview::refresh()
{
    unawaited(render());
}

QCoro::Task<> DocumentPreview::render()
{
    // Marks this run as the latest. If a second choice raises the counter from 2 to 3 while run 2
    // is being drawn, run 2 finds 3 on its return and drops its images.
    const int generation = ++m_generation;
    const QPageSize format(QPageSize::PageSizeId(m_format->currentData().toInt()));
    const QPageLayout::Orientation orientation = m_orientation->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    std::shared_ptr<const PagedDocument> document;
    try {
        document = m_options.build(format, orientation);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("[PREVIEW] document not built: ") + QString::fromUtf8(error.what());
    }
    m_document = document;
    if (!document)
        co_return;
    // The preview can be deleted during the wait. The guard lives in the coroutine, so it can be
    // tested before any member is read; that is why it stands first in the condition.
    QPointer<DocumentPreview> self(this);
    const std::vector<QImage> images = co_await pageImages(document);
    if (!self || generation != m_generation)
        co_return;
    // A layout item does not own its widget, so both are deleted, the widget first because it is
    // reached through the item.
    while (QLayoutItem* item = m_pages->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QImage& image : images) {
        auto* page = new QLabel;
        page->setObjectName(QStringLiteral("previewPage"));
        QImage shown = image;
        // Brings the drawing resolution back to 96 logical pixels per inch: an image 880 pixels
        // wide (8 inches at 110) takes 768 on screen.
        shown.setDevicePixelRatio(kDotsPerInch / 96.0);
        page->setPixmap(QPixmap::fromImage(shown));
        page->setStyleSheet(QStringLiteral("QLabel { background: white; }"));
        m_pages->addWidget(page, 0, Qt::AlignHCenter);
    }
    ++m_renders;
}

void DocumentPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DocumentPreview::retranslate()
{
    m_print->setToolTip(Texts::print());
    m_share->setToolTip(Texts::share());
    m_format->setToolTip(Texts::pageFormat());
    m_orientation->setToolTip(Texts::orientation());
}
