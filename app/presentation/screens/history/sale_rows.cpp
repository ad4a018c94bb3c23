#include "app/presentation/screens/history/sale_rows.h"

#include "app/data/models/iso_moment.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/utils/packed_text.h"
#include "app/utils/parallel_parts.h"
#include "app/utils/sale_display_status.h"
#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>

namespace {

// Sales read at once in parts of this many at least.
constexpr size_t kSalesPerPart = 250;
// A list of fewer sales frees within a fraction of a frame.
constexpr size_t kFreedInBackgroundFrom = 2000;

} // namespace

SaleRows::Row SaleRows::Row::of(const SaleHistoryModel& sale)
{
    Row row;
    row.total = resolvedSaleDisplayTotal(sale);
    row.moment = rec::isoMoment(sale.date).value_or(noMoment);
    row.key = qHash(saleUniqueKey(sale));
    row.status = resolveSaleDisplayStatus(sale);
    row.cancelled = saleIsCancelled(sale);
    row.offline = sale.statusCode == QLatin1String("OFFLINE");
    row.paymentsWithoutAmounts = allTxZero(sale);
    return row;
}

SaleRows::SaleRows(std::vector<SaleHistoryModel> sales)
{
    m_entries.reserve(sales.size());
    for (size_t i = 0; i < sales.size(); ++i)
        m_entries.push_back({0, 0, 0, std::int32_t(i), Row::of(sales[i])});
    m_records = std::move(sales);
}

SaleRows SaleRows::ofTexts(const SaleTexts& texts, Decode decode, const std::function<bool(const SaleHistoryModel&)>& keep,
                           const std::function<void(const SaleHistoryModel&)>& seen)
{
    SaleRows rows;
    rows.m_decode = std::move(decode);
    const size_t count = texts.size();
    // The dictionary is made from the first sale: the others share its keys and most of its
    // values (the shop, the seller, the products).
    const std::string_view sample = count > 0 ? texts.at(0) : std::string_view();
    const PackingDictionary dictionary(sample);
    auto packed = std::make_shared<Packed>();
    packed->dictionary = std::make_unique<const UnpackingDictionary>(sample);
    const size_t parts = partsToShare(count, kSalesPerPart);
    // Each part packs into a run of its own (offsets from the run's start), joined below.
    struct Run {
        std::vector<Entry> entries;
        std::string bytes;
    };
    std::vector<Run> runs(parts);
    std::atomic<bool> failed{false};
    runInParts(parts, [&](size_t part) {
        const PartRange range = partRange(count, parts, part);
        Run& run = runs[part];
        try {
            TextPacker packer(dictionary);
            run.entries.reserve(range.end - range.first);
            for (size_t i = range.first; i < range.end && !failed; ++i) {
                const std::string_view text = texts.at(i);
                const SaleHistoryModel sale = rows.m_decode(text);
                if (keep && !keep(sale))
                    continue;
                if (seen)
                    seen(sale);
                const std::uint32_t offset = std::uint32_t(run.bytes.size());
                const std::uint32_t length = packer.pack(text, run.bytes);
                run.entries.push_back({offset, length, std::uint32_t(text.size()), -1, Row::of(sale)});
            }
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        throw rec::FormatError("a sale of the list does not read");
    size_t bytes = 0;
    for (const Run& run : runs)
        bytes += run.bytes.size();
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw rec::FormatError("a list of sales of more than 4 GB packed");
    packed->bytes.reserve(bytes);
    rows.m_entries.reserve(count);
    for (Run& run : runs) {
        const std::uint32_t base = std::uint32_t(packed->bytes.size());
        packed->bytes += run.bytes;
        for (Entry& entry : run.entries) {
            entry.offset += base;
            rows.m_entries.push_back(entry);
        }
        run = Run(); // what the run took goes at once
    }
    rows.m_packed = std::move(packed);
    return rows;
}

QByteArray SaleRows::textOf(const Entry& entry) const
{
    return unpackText(std::string_view(m_packed->bytes.data() + entry.offset, entry.length), entry.plain, *m_packed->dictionary);
}

SaleHistoryModel SaleRows::at(size_t i) const
{
    const Entry& entry = m_entries.at(i);
    if (entry.record >= 0)
        return m_records[size_t(entry.record)];
    // The text read the same way when the list was made: it reads again.
    const QByteArray text = textOf(entry);
    return m_decode(std::string_view(text.constData(), size_t(text.size())));
}

std::optional<QByteArray> SaleRows::textOf(size_t i) const
{
    const Entry& entry = m_entries.at(i);
    if (entry.record >= 0)
        return std::nullopt;
    return textOf(entry);
}

size_t SaleRows::packedBytes() const
{
    return m_packed ? m_packed->bytes.size() + m_packed->dictionary->bytes() : 0;
}

SaleRows::Builder::Builder(const SaleRows* base)
{
    if (base) {
        m_rows.m_packed = base->m_packed;
        m_rows.m_decode = base->m_decode;
    }
}

void SaleRows::Builder::add(const SaleRows& from, size_t i)
{
    const Entry& entry = from.m_entries.at(i);
    if (entry.record < 0 && from.m_packed && from.m_packed == m_rows.m_packed) {
        m_rows.m_entries.push_back(entry);
        return;
    }
    add(from.at(i));
}

void SaleRows::Builder::add(SaleHistoryModel sale)
{
    const Row row = Row::of(sale);
    m_rows.m_entries.push_back({0, 0, 0, std::int32_t(m_rows.m_records.size()), row});
    m_rows.m_records.push_back(std::move(sale));
}

std::vector<size_t> SaleRows::Builder::sortNewestFirst()
{
    std::vector<Entry>& entries = m_rows.m_entries;
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&entries](size_t a, size_t b) {
        const std::int64_t first = entries[a].row.moment;
        const std::int64_t second = entries[b].row.moment;
        return first != Row::noMoment && second != Row::noMoment && first > second;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    std::vector<size_t> positions(entries.size());
    for (size_t at = 0; at < order.size(); ++at) {
        positions[order[at]] = at;
        sorted.push_back(entries[order[at]]);
    }
    entries = std::move(sorted);
    return positions;
}

SaleList makeSaleList(SaleRows rows)
{
    return SaleList(new const SaleRows(std::move(rows)), [](const SaleRows* list) {
        // A large list (its texts, its records) is freed on the work pool, where what it held goes
        // back to the system; once the application object is gone, at once.
        const bool applicationRuns = QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown();
        if (list->size() < kFreedInBackgroundFrom || !applicationRuns) {
            delete list;
            return;
        }
        workPool().start([list] {
            delete list;
            platform::returnFreedMemory();
        });
    });
}

SaleList makeSaleList(std::vector<SaleHistoryModel> sales)
{
    return makeSaleList(SaleRows(std::move(sales)));
}
