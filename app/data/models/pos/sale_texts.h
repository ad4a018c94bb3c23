#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/record.h"
#include "app/data/models/record_stream.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// The sales of a list as the JSON texts of their records, kept in the one buffer they came in (a
// reply's body, a cache's text: shared, never copied), until a list has read them (SaleRows keeps
// them packed and reads one whole only when it is needed: drawn, opened, copied).
class SaleTexts {
public:
    SaleTexts() = default;
    // The elements of `text`: views into it.
    SaleTexts(QByteArray text, const std::vector<std::string_view>& elements);
    // Each element of a JSON array written as its text, in one buffer (for a text that the one-pass
    // scanner leaves to the JSON parser).
    static SaleTexts ofElements(const rec::Json& array);

    size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    std::string_view at(size_t i) const;
    // Texts first ... end - 1, sharing the buffer.
    SaleTexts slice(size_t first, size_t end) const;
    // The length of the texts together.
    size_t textBytes() const;

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::shared_ptr<const QByteArray> m_text = std::make_shared<const QByteArray>();
    std::vector<Span> m_spans;
};

// What takes the sales of a list in runs of their texts as they arrive, and reads them at once with
// what arrives next (SaleRows::Packing). Any thread.
class SaleTextRuns {
public:
    virtual ~SaleTextRuns() = default;
    // The next run.
    virtual void add(SaleTexts texts) = 0;
    // Drops the runs added so far: the list is the runs added after.
    virtual void restart() = 0;
    // The length of the texts added and not yet read.
    virtual size_t bytesWaiting() const = 0;
    // Called, from any thread, each time a run has been read (none: nothing).
    virtual void whenRead(std::function<void()> read) = 0;
};

// Adds the texts of a whole list to `runs` in runs of a few hundred sales, up to a few per core,
// so that they are read at once (the buffer shared, never copied).
void addInRuns(const SaleTexts& texts, SaleTextRuns& runs);

// The sale of one element's text of a sales report: an object, read by SaleHistoryModel::fromMap.
// Throws when the text does not read whole, is no object, or the sale does not read.
SaleHistoryModel saleOfReportText(std::string_view text);
RECORD_READER(saleOfReportText(std::string_view(bytes.constData(), size_t(bytes.size()))))

// The sales of a sales report ({"sales": [...]}) as their texts, each checked as a whole JSON
// value but not read: the report's whole bytes are scanned once, without the tree of the whole
// text. A report without a list of sales (no "sales", null, or any other kind than a list)
// throws rec::FormatError: it says nothing of the day's sales. `utf8` is the report's text in
// UTF-8 when its bytes are (they are then shared, not copied); a text the scanner leaves to the
// JSON parser is read with `parse`. A large text is checked in about `parts` runs at once by
// `runParts` (see rec::memberArrayElements), with the same outcome.
SaleTexts saleTextsOfReport(const QByteArray* utf8, const std::function<rec::Json()>& parse, size_t parts = 1,
                            const rec::RunParts& runParts = {});
RECORD_READER(saleTextsOfReport(&bytes, [&] { return rec::parse(bytes); }))
RECORD_READER(saleTextsOfReport(&bytes, [&] { return rec::parse(bytes); }, 3, [](size_t n, const std::function<void(size_t)>& run) { for (size_t i = 0; i < n; ++i) run(i); }))
