#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_texts.h"
#include "app/utils/enums.h"
#include "app/utils/packed_text.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sales a list shows, in their order. Each sale is kept either as the text it came in (a
// reply's or the day's copy's), packed (packed_text.h: about a tenth of its length, against a
// dictionary made from the list's first sale), and read whole when it is needed (drawn, opened,
// copied), or as a record (a queued sale, a sale changed since it was read, a short list). A day
// of a busy shop is tens of megabytes of text, and its records read whole would take about twice
// as much. What a list needs of all its sales at once (the amount shown, the status, the date's
// order, the identity) is read once, when the sale is first read, and kept beside it.
//
// Read-only once made: a change makes another list (a Builder), which shares the packed texts.
class SaleRows {
public:
    // What is kept of a sale beside it.
    struct Row {
        static constexpr std::int64_t noMoment = std::numeric_limits<std::int64_t>::min();

        double total = 0;                  // resolvedSaleDisplayTotal
        std::int64_t moment = noMoment;    // the date's instant (ms), noMoment when it does not read
        size_t key = 0;                    // qHash of saleUniqueKey
        SaleDisplayStatus status = SaleDisplayStatus::validated;
        bool cancelled = false;            // saleIsCancelled
        bool offline = false;              // a queued sale (statusCode "OFFLINE")
        bool paymentsWithoutAmounts = false; // allTxZero: the list fetches its details when it shows

        static Row of(const SaleHistoryModel& sale);
    };
    // Reads one of the texts (the reader the texts were first read with); throws when it fails.
    using Decode = std::function<SaleHistoryModel(std::string_view)>;

    SaleRows() = default;
    // A list of records.
    explicit SaleRows(std::vector<SaleHistoryModel> sales);
    // The sales of `texts`, read and packed at once in parts (work pool): the order of the texts,
    // the sales `keep` refuses left out (none: all kept). Each sale read is given to `seen` (none:
    // nothing), from the part's thread. Throws when a text does not read. The list holds nothing
    // of `texts` (their buffer goes with them).
    static SaleRows ofTexts(const SaleTexts& texts, Decode decode,
                            const std::function<bool(const SaleHistoryModel&)>& keep = {},
                            const std::function<void(const SaleHistoryModel&)>& seen = {});

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // Sale i, read from its text when it is kept as text.
    SaleHistoryModel at(size_t i) const;
    SaleHistoryModel operator[](size_t i) const { return at(i); }
    SaleHistoryModel front() const { return at(0); }
    const Row& row(size_t i) const { return m_entries[i].row; }
    // Sale i is kept as text (the list's texts hold it).
    bool isText(size_t i) const { return m_entries[i].record < 0; }
    // The text of sale i as it came, when it is kept so.
    std::optional<QByteArray> textOf(size_t i) const;
    // What the list keeps of its texts, packed (the dictionary included).
    size_t packedBytes() const;

    // The sales in order, each read as at() reads it.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = SaleHistoryModel;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = SaleHistoryModel;
        const_iterator(const SaleRows* rows, size_t at) : m_rows(rows), m_at(at) {}
        SaleHistoryModel operator*() const { return m_rows->at(m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        const SaleRows* m_rows;
        size_t m_at;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Makes a list from others' sales (defined below).
    class Builder;
    // Makes a list from texts that come in runs (defined below).
    class Packing;

private:
    struct Entry {
        std::uint32_t offset = 0; // of the packed text in its block
        std::uint32_t length = 0; // of the packed text
        std::uint32_t plain = 0;  // of the text
        std::int32_t record = -1; // index in m_records, -1: a text
        std::uint32_t block = 0;  // of Packed::blocks
        Row row;
    };
    // The packed texts of a list, in blocks (one for each run of texts read at once), and the
    // dictionary they were packed against, shared by the lists made from it.
    struct Packed {
        std::unique_ptr<const UnpackingDictionary> dictionary;
        std::vector<std::string> blocks;
    };

    QByteArray textOf(const Entry& entry) const;

    std::shared_ptr<const Packed> m_packed;
    Decode m_decode;
    std::vector<Entry> m_entries;
    std::vector<SaleHistoryModel> m_records;
};

// Makes a list from texts that come in runs (a reply read as it arrives, a list's texts cut in parts):
// each run is read and packed on the work pool as soon as it is added, at once with the others, and
// its buffer let go; the list keeps the runs' order. What the runs hold that was added and not yet
// read is bytesWaiting(): a caller that adds faster than the pool reads waits on it.
class SaleRows::Packing : public SaleTextRuns {
public:
    // Sales read with `decode`, those `keep` refuses left out (none: all kept), each given to
    // `seen` (none: nothing) from the thread that read it.
    explicit Packing(Decode decode, std::function<bool(const SaleHistoryModel&)> keep = {},
                     std::function<void(const SaleHistoryModel&)> seen = {});
    // Runs added and not yet read are dropped.
    ~Packing() override;
    Packing(const Packing&) = delete;
    Packing& operator=(const Packing&) = delete;

    // The first sale added is the sample of the list's dictionary.
    void add(SaleTexts texts) override;
    void restart() override;
    size_t bytesWaiting() const override;
    void whenRead(std::function<void()> read) override;
    // The list, once every run is read: the runs not yet taken by the pool are read on this thread.
    // Throws FormatError when a text does not read. Once.
    SaleRows finish();

private:
    struct Run;
    class State;
    std::shared_ptr<State> m_state;
};

// Makes a list from others' sales: a sale of a list with the same texts is shared as it is
// kept, any other taken as its record.
class SaleRows::Builder {
public:
    // Shares the texts of `base` (none: the list holds records only).
    explicit Builder(const SaleRows* base = nullptr);
    // Room for `count` sales in all.
    void reserve(size_t count) { m_rows.m_entries.reserve(count); }
    void add(const SaleRows& from, size_t i);
    void add(SaleHistoryModel sale);
    size_t size() const { return m_rows.m_entries.size(); }
    const Row& row(size_t i) const { return m_rows.m_entries[i].row; }
    // Newest first by the date's instant; a date that does not read compares equal to any,
    // and equal ones keep their order. Gives where each sale went: the position of the sale
    // added i-th.
    std::vector<size_t> sortNewestFirst();
    SaleRows build() { return std::move(m_rows); }

private:
    SaleRows m_rows;
};

// The sales a list shows, read-only and shared by whoever needs them (the list, its totals, the
// day's copy): never copied to be shown. A large one is freed on the work pool once its last
// reader lets it go, and what it held goes back to the system there.
using SaleList = std::shared_ptr<const SaleRows>;
SaleList makeSaleList(SaleRows rows);
SaleList makeSaleList(std::vector<SaleHistoryModel> sales);
