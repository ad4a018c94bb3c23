/*
 * Previews, prints and shares the statistics of one ticket type. All three start from document(),
 * which builds a new StatisticsTicketDocument from m_ticket in the current language. The bar's
 * buttons and the preview's own actions lead to the same two coroutines, print and share. Share
 * renders the PDF on the calling thread, leaves the disk write to the worker pool, and opens the
 * share sheet only if the page still exists afterwards.
 */
#include "app/presentation/screens/ticketing/statistics_ticket_details.h"

#include "app/config/app_texts.h"
#include "app/presentation/components/share_notice.h"
#include "app/config/app_localizations.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/document_preview.h"
#include "app/presentation/components/round_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/screens/ticketing/statistics_ticket_document.h"
#include "app/services/printing/document_printer.h"
#include "app/services/printing/print_dialog.h"
#include "app/utils/app_log.h"
#include "app/utils/temporary_files.h"
#include "app/utils/unawaited.h"
#include "app/utils/work_pool.h"
#include "platform/share_sheet.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

// Writes bytes to path on a worker thread; gives the error text, empty when written.
QFuture<QString> writeFile(QString path, QByteArray bytes)
{
    // QPromise cannot be copied, so it is held by a shared pointer: the lambda stays copyable and
    // the promise lives until the worker has finished with it.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    workPool().start([promise, path = std::move(path), bytes = std::move(bytes)] {
        QSaveFile file(path);
        QString error;
        // QSaveFile puts the file at path only on commit, so a failed or short write leaves an
        // earlier file there whole. The error text must not be empty on failure, as the caller
        // takes an empty one for success.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = file.errorString().isEmpty() ? QStringLiteral("not written") : file.errorString();
        promise->addResult(error);
        promise->finish();
    });
    return future;
}

} // namespace

StatisticsTicketDetails::StatisticsTicketDetails(StatisticsTicketModel ticket, QWidget* parent)
    : QWidget(parent), m_ticket(std::move(ticket)), m_printer(DocumentPrinter::system())
{
    setObjectName(QStringLiteral("statisticsTicketDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    m_title = styledLabel(QStringLiteral("statisticsTicketTitle"), 20, QFont::Bold);
    QToolButton* printButton =
        roundIconButton(QStringLiteral("printStatisticsButton"), accountIcon(AccountIcon::print, Qt::white, 20), kBrand);
    QToolButton* shareButton =
        roundIconButton(QStringLiteral("shareStatisticsButton"), accountIcon(AccountIcon::share, Qt::white, 20), kBrand);
    connect(printButton, &QToolButton::clicked, this, [this] { unawaited(print()); });
    connect(shareButton, &QToolButton::clicked, this, [this] { unawaited(share()); });
    auto* bar = customAppBar(this, {.title = m_title, .actions = {printButton, shareButton}});
    bar->setContentsMargins(16, 0, 16, 0);
    column->addWidget(bar);
    m_preview = new DocumentPreview({
        .build = [this](const QPageSize&, QPageLayout::Orientation) { return document(); },
        .onPrint = [this] { unawaited(print()); },
        .onShare = [this] { unawaited(share()); },
    });
    column->addWidget(m_preview, 1);
    retranslate();
}

std::shared_ptr<const PagedDocument> StatisticsTicketDetails::document() const
{
    // Always A4, whatever page format the preview was asked for.
    return std::make_shared<StatisticsTicketDocument>(m_ticket, AppLocalizations::of().languageCode());
}

QByteArray StatisticsTicketDetails::_generatePdf() const
{
    return renderPdf(*document(), m_ticket.name);
}

QCoro::Task<> StatisticsTicketDetails::print()
{
    QPointer<StatisticsTicketDetails> self(this);
    // The page may be gone when the dialog gives its answer, so self is checked before a member is
    // used. No printer chosen ends the print without a log entry.
    const std::optional<QString> printer = PrintDialog::current().choosePrinter(this);
    if (!self || !printer)
        co_return;
    try {
        // Failure comes in two ways, as a returned text or as an exception, for example from
        // document() when the fonts cannot be loaded; both are logged under the same tag.
        if (const auto error = m_printer->print(*printer, *document(), kFileName))
            qCWarning(appLog).noquote() << QStringLiteral("[STATS-PRINT] ") + *error;
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("[STATS-PRINT] ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> StatisticsTicketDetails::share()
{
    QByteArray bytes;
    try {
        bytes = _generatePdf();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("[STATS-SHARE] ") + QString::fromUtf8(error.what());
        co_return;
    }
    QPointer<StatisticsTicketDetails> self(this);
    const QString path = QDir(shareTemporaryDirectory()).filePath(kFileName);
    const QString error = co_await writeFile(path, std::move(bytes));
    // The locals live on in the coroutine during the write, but the page may have been closed, so
    // it is checked before it is used again.
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        qCWarning(appLog).noquote() << QStringLiteral("[STATS-SHARE] ") + path + QStringLiteral(": ") + error;
        co_return;
    }
    shareAndTell(this, {{path}, QStringLiteral("application/pdf"), kFileName, {}});
}

void StatisticsTicketDetails::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The row labels are fixed when a document is built, so the preview has to be refreshed to
        // show them in the new language.
        m_preview->refresh();
    }
}

void StatisticsTicketDetails::retranslate()
{
    m_title->setText(Texts::details());
    // The buttons are not kept as members, so they are found by the object names given in the
    // constructor; a name changed only there leaves its button without a tooltip.
    if (auto* printButton = findChild<QToolButton*>(QStringLiteral("printStatisticsButton")))
        printButton->setToolTip(Texts::print());
    if (auto* shareButton = findChild<QToolButton*>(QStringLiteral("shareStatisticsButton")))
        shareButton->setToolTip(Texts::share());
}
