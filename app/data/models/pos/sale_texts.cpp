/*
 * Cuts a sales report into the JSON texts of its sales without building a tree for each, so that
 * they can be read later and in runs. One shared byte array holds the text and each sale is an
 * offset and a length in it, which makes a slice cheap. saleTextsOfReport makes the list,
 * addInRuns splits it, and saleOfReportText turns one text into a sale.
 */
#include "app/data/models/pos/sale_texts.h"

#include "app/data/models/record_stream.h"
#include "app/utils/parallel_parts.h"

#include <cstddef>
#include <limits>
#include <stdexcept>

SaleTexts::SaleTexts(QByteArray text, const std::vector<std::string_view>& elements)
{
    // Offsets and lengths are kept in 32 bits, so a longer text would make them wrap round.
    if (size_t(text.size()) > std::numeric_limits<std::uint32_t>::max())
        throw rec::FormatError("a list of sales of more than 4 GB");
    // The elements must be views into this very buffer. Its address is taken before the move,
    // which hands the buffer on without copying it.
    const char* begin = text.constData();
    m_text = std::make_shared<const QByteArray>(std::move(text));
    m_spans.reserve(elements.size());
    for (const std::string_view element : elements)
        m_spans.push_back({std::uint32_t(element.data() - begin), std::uint32_t(element.size())});
}

SaleTexts SaleTexts::ofElements(const rec::Json& array)
{
    // Offsets are noted instead of views because appending may move the buffer; the views are made
    // once the text is complete.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    QByteArray text;
    for (const rec::Json& element : array) {
        const QByteArray one = rec::dumpUtf8(element);
        spans.emplace_back(text.size(), one.size());
        text += one;
    }
    std::vector<std::string_view> elements;
    elements.reserve(spans.size());
    for (const auto& [offset, length] : spans)
        elements.emplace_back(text.constData() + offset, size_t(length));
    return SaleTexts(std::move(text), elements);
}

std::string_view SaleTexts::at(size_t i) const
{
    // The view stays valid only while some SaleTexts still holds the shared text.
    const Span& span = m_spans.at(i);
    return std::string_view(m_text->constData() + span.offset, span.length);
}

SaleTexts SaleTexts::slice(size_t first, size_t end) const
{
    SaleTexts part;
    part.m_text = m_text;
    // The range excludes its end: 250 to 500 takes the sales 250 to 499. The bounds are not
    // checked, so the caller must keep them within the list.
    part.m_spans.assign(m_spans.begin() + std::ptrdiff_t(first), m_spans.begin() + std::ptrdiff_t(end));
    return part;
}

size_t SaleTexts::textBytes() const
{
    size_t bytes = 0;
    for (const Span& span : m_spans)
        bytes += span.length;
    return bytes;
}

void addInRuns(const SaleTexts& texts, SaleTextRuns& runs)
{
    // Sales read at once in runs of this many at least.
    constexpr size_t kSalesPerRun = 250;
    const size_t parts = partsToShare(texts.size(), kSalesPerRun);
    for (size_t part = 0; part < parts; ++part) {
        const PartRange range = partRange(texts.size(), parts, part);
        runs.add(texts.slice(range.first, range.end));
    }
}

SaleHistoryModel saleOfReportText(std::string_view text)
{
    const rec::Json element = rec::elementTree(text);
    if (!element.is_object())
        throw rec::FormatError("a sale of the list is not an object");
    return SaleHistoryModel::fromMap(element);
}

SaleTexts saleTextsOfReport(const QByteArray* utf8, const std::function<rec::Json()>& parse, size_t parts,
                            const rec::RunParts& runParts)
{
    // Copying the byte array shares its buffer, so the views found in it still fit. Without bytes,
    // or when no elements are found, the whole reply is parsed instead and its shape checked.
    if (utf8) {
        if (const std::optional<std::vector<std::string_view>> elements =
                rec::memberArrayElements(std::string_view(utf8->constData(), size_t(utf8->size())), "sales", parts, runParts))
            return SaleTexts(*utf8, *elements);
    }
    const rec::Json report = parse();
    if (!report.is_object())
        throw rec::FormatError("the reply is not a JSON object");
    const auto sales = report.find("sales");
    if (sales == report.end() || !sales->is_array())
        throw rec::FormatError("the reply holds no list of sales");
    return SaleTexts::ofElements(*sales);
}
