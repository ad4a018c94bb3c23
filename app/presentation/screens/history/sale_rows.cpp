/*
 * Keeps the sales of a list and gives each back on demand, either copied from a record or unpacked
 * and decoded from its text. An entry's record index says which, and the entry also carries the
 * figures read once from the sale, so sorting reads no sale again. A Builder makes a new list out
 * of entries and records and shares the packed texts by pointer. makeSaleList() wraps a list for
 * sharing and settles on which thread it is freed.
 */
#include "app/presentation/screens/history/sale_rows.h"

#include "app/data/models/iso_moment.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/utils/packed_text.h"
#include "app/data/models/pos/sale_display_status.h"
#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <numeric>

namespace {

// A list of fewer sales frees within a fraction of a frame.
constexpr size_t kFreedInBackgroundFrom = 2000;

} // namespace

// Both records and packed texts get their figures here, so rows compare alike however the sale is
// kept. The key is a hash: two different sales may share one, so equal keys alone do not prove the
// same sale.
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
        m_entries.push_back({0, 0, 0, std::int32_t(i), 0, Row::of(sales[i])});
    // Moved only after the loop, which reads each sale for its figures. Entry i points to record
    // i.
    m_records = std::move(sales);
}

SaleRows SaleRows::ofTexts(const SaleTexts& texts, Decode decode, const std::function<bool(const SaleHistoryModel&)>& keep,
                           const std::function<void(const SaleHistoryModel&)>& seen)
{
    Packing packing(std::move(decode), keep, seen);
    // Runs may be read in any order on the pool; finish() puts them back in order and throws if
    // one did not read.
    addInRuns(texts, packing);
    return packing.finish();
}

QByteArray SaleRows::textOf(const Entry& entry) const
{
    const std::string& block = m_packed->blocks.at(entry.block);
    return unpackText(std::string_view(block.data() + entry.offset, entry.length), entry.plain, *m_packed->dictionary);
}

// Nothing read from a text is kept: each call unpacks and decodes again, so a caller that needs
// several fields should hold on to the result.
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

// Lists that share their texts each count them in full, so the figures of a list and of one built
// from it must not be added up.
size_t SaleRows::packedBytes() const
{
    if (!m_packed)
        return 0;
    size_t bytes = m_packed->dictionary->bytes();
    for (const std::string& block : m_packed->blocks)
        bytes += block.size();
    return bytes;
}

SaleRows::Builder::Builder(const SaleRows* base)
{
    if (base) {
        // The decoder goes with the texts: at() reads shared entries with the new list's own
        // decoder.
        m_rows.m_packed = base->m_packed;
        m_rows.m_decode = base->m_decode;
    }
}

void SaleRows::Builder::add(const SaleRows& from, size_t i)
{
    const Entry& entry = from.m_entries.at(i);
    // Block and offset mean something only against the same packed texts, hence the comparison of
    // pointers. When it holds, the entry is copied with its figures and nothing is decoded;
    // otherwise the sale is read whole and kept as a record.
    if (entry.record < 0 && from.m_packed && from.m_packed == m_rows.m_packed) {
        m_rows.m_entries.push_back(entry);
        return;
    }
    add(from.at(i));
}

void SaleRows::Builder::add(SaleHistoryModel sale)
{
    const Row row = Row::of(sale);
    // The index is the size before the record is pushed, and the figures are taken before the sale
    // is moved away, so this order matters.
    m_rows.m_entries.push_back({0, 0, 0, std::int32_t(m_rows.m_records.size()), 0, row});
    m_rows.m_records.push_back(std::move(sale));
}

std::vector<size_t> SaleRows::Builder::sortNewestFirst()
{
    std::vector<Entry>& entries = m_rows.m_entries;
    // Indices are sorted rather than the entries, so that each sale's former place is still known
    // when positions is filled.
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
    // For instants 10, 30, 20 in the order added, order is {1, 2, 0} and positions {2, 0, 1}: the
    // first sale went to place 2.
    for (size_t at = 0; at < order.size(); ++at) {
        positions[order[at]] = at;
        sorted.push_back(entries[order[at]]);
    }
    // Only entries move; the records stay where they are, so the record indices still hold.
    entries = std::move(sorted);
    return positions;
}

SaleList makeSaleList(SaleRows rows)
{
    return SaleList(new const SaleRows(std::move(rows)), [](const SaleRows* list) {
        // A large list (its texts, its records) is freed on the work pool, where what it held goes
        // back to the system; once the application object is gone, at once.
        const bool applicationRuns = QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown();
        // A list of 1999 sales is freed on the thread that lets it go, one of 2000 on the pool.
        // Whatever a list owns, its decoder's captures included, must therefore bear being
        // destroyed on another thread.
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
