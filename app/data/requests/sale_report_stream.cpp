#include "app/data/requests/sale_report_stream.h"

#include "app/data/requests/reply_decoder.h"

#include <algorithm>

namespace {

// The sales handed over together: about fifty of the backend's records.
constexpr size_t kRunBytes = size_t(128) << 10;
// What may wait to be read before the download waits: a run for each core or so.
constexpr qint64 kWaitingAtMost = qint64(1) << 20;

} // namespace

std::shared_ptr<SaleReportStream> SaleReportStream::make(OkStatuses ok, std::shared_ptr<SaleTextRuns> runs)
{
    std::shared_ptr<SaleReportStream> stream(new SaleReportStream(std::move(ok), std::move(runs)));
    const std::weak_ptr<SaleReportStream> weak = stream;
    stream->m_runs->whenRead([weak] {
        if (const std::shared_ptr<SaleReportStream> alive = weak.lock())
            alive->wake();
    });
    return stream;
}

SaleReportStream::SaleReportStream(OkStatuses ok, std::shared_ptr<SaleTextRuns> runs)
    : m_ok(std::move(ok)), m_runs(std::move(runs))
{
}

bool SaleReportStream::takes(int status, const QByteArray& contentType)
{
    return m_ok.contains(status) && ReplyDecoder::declaresUtf8(contentType);
}

qint64 SaleReportStream::room() const
{
    if (m_failure)
        return kWaitingAtMost; // what is left is only passed over
    return std::max<qint64>(0, kWaitingAtMost - qint64(m_runs->bytesWaiting()) - qint64(m_sales.completeBytes()));
}

void SaleReportStream::take(std::string_view bytes)
{
    if (m_failure)
        return;
    try {
        m_sales.feed(bytes);
        if (m_sales.completeBytes() >= kRunBytes)
            handOver(m_sales.takeElements());
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void SaleReportStream::finish()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    handOver(m_sales.finish());
}

void SaleReportStream::handOver(rec::MemberArrayStream::ElementRun run)
{
    if (run.restarts)
        m_runs->restart();
    m_runs->add(SaleTexts(std::move(run.bytes), run.elements));
}
