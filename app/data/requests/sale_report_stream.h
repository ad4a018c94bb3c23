#pragma once

#include "app/data/models/member_array_stream.h"
#include "app/data/models/pos/sale_texts.h"
#include "app/data/requests/http_transport.h"
#include "app/data/requests/request_frame.h"

#include <exception>
#include <memory>
#include <string_view>

// The body of a sales report ({"sales": [...]}) as it arrives: its sales are found as the bytes
// come and handed in runs to what reads them, so that a day of tens of megabytes is never held
// whole, and what waits to be read stays within a few megabytes (the download waits meanwhile).
// It takes the body of a success status declared as UTF-8; another body is gathered as usual.
class SaleReportStream : public ReplyBodyStream, public std::enable_shared_from_this<SaleReportStream> {
public:
    // The runs go to `runs`, which wakes the stream as it reads them.
    static std::shared_ptr<SaleReportStream> make(OkStatuses ok, std::shared_ptr<SaleTextRuns> runs);

    bool takes(int status, const QByteArray& contentType) override;
    qint64 room() const override;
    void take(std::string_view bytes) override;
    // The body ended: its last run is handed over. Throws rec::FormatError when it is no report
    // with a list of sales, or its text ended before its end.
    void finish();

private:
    SaleReportStream(OkStatuses ok, std::shared_ptr<SaleTextRuns> runs);
    void handOver(rec::MemberArrayStream::ElementRun run);

    const OkStatuses m_ok;
    const std::shared_ptr<SaleTextRuns> m_runs;
    rec::MemberArrayStream m_sales{"sales"};
    std::exception_ptr m_failure;
};
