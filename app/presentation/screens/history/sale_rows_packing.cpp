/*
 * Turns runs of sale texts into one packed list, with the reading done on the work pool. Each run
 * added gets a numbered slot, a place in a queue and a pool job; a job takes the run at the front,
 * packs its sales into a block and stores it in that run's slot, so runs may end in any order.
 * finish() helps empty the queue, waits for runs still being read, then joins the slots in order.
 * One mutex guards queue and slots, another the callback, which thus runs without blocking the
 * queue.
 */
#include "app/presentation/screens/history/sale_rows.h"

#include "app/utils/packed_text.h"
#include "app/utils/work_pool.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>

// The sales of one run, packed into a block of their own.
struct SaleRows::Packing::Run {
    // Offsets count from the start of this run's bytes; the block number stays 0 until finish()
    // gives it.
    std::vector<Entry> entries;
    std::string bytes;
};

// Shared with the pool's jobs, which may outlive the packing (a reply dropped half-way).
class SaleRows::Packing::State {
public:
    State(Decode decode, std::function<bool(const SaleHistoryModel&)> keep, std::function<void(const SaleHistoryModel&)> seen)
        : decode(std::move(decode)), m_keep(std::move(keep)), m_seen(std::move(seen))
    {
    }

    void whenRead(std::function<void()> read)
    {
        // readOne() holds this lock while it calls the callback, so once this returns the previous
        // callback is neither running nor called again. The callback itself must not call
        // whenRead() or destroy the packing: it would wait on its own lock.
        const std::lock_guard<std::mutex> lock(m_readLock);
        m_read = std::move(read);
    }

    void add(SaleTexts texts)
    {
        // Taken before the texts are moved into the queue, and kept beside them so that the same
        // number is later subtracted.
        const size_t bytes = texts.textBytes();
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            // The dictionary is made from the first sale: the others share its keys and most of
            // its values (the shop, the seller, the products).
            if (!m_dictionary) {
                m_dictionary = std::make_unique<const PackingDictionary>(texts.at(0));
                // A copy, because the run's buffer is let go once read while finish() still needs
                // the sample for the unpacking dictionary. Reading text 0 requires a run that is
                // not empty, which Packing::add() sees to.
                m_sample = std::string(texts.at(0));
            }
            // The run's index is the number of slots before its own is added, so the slot must
            // come second.
            m_waiting.push_back({m_runs.size(), std::move(texts), bytes});
            m_runs.emplace_back();
            m_bytesWaiting += bytes;
        }
    }

    void restart()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Slots of dropped runs stay, since a run being read still writes to its own by index.
        // After three runs a restart sets 3 here: the next run gets index 3 and ends up as block
        // 0.
        m_firstKept = m_runs.size();
        // Only the runs still queued are subtracted; one being read subtracts its own bytes when
        // it ends.
        for (const Waiting& waiting : m_waiting)
            m_bytesWaiting -= waiting.bytes;
        m_waiting.clear();
    }

    void abandon()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Tells readOne() to leave the slots and the count alone: subtracting a run's bytes after
        // the count is set to 0 would wrap it round.
        m_abandoned = true;
        m_waiting.clear();
        m_bytesWaiting = 0;
    }

    size_t bytesWaiting() const { return m_bytesWaiting; }

    // Reads the next run waiting; false when none is.
    bool readOne()
    {
        Waiting next;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (m_waiting.empty())
                return false;
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
            // Counted under the same lock that takes the run off the queue, so finish() cannot
            // find both the queue empty and nothing being read while a run is in hand.
            ++m_reading;
        }
        Run run;
        // After a failure the runs left are taken without being read, only to let their buffers
        // go.
        bool failed = m_failed;
        if (!failed) {
            try {
                run = read(next.texts);
            } catch (...) {
                // The failure is kept as a flag instead of leaving a pool job as an exception;
                // finish() throws it on the caller's thread.
                failed = true;
            }
        }
        next.texts = SaleTexts(); // its buffer goes now, not when the list is made
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            // A run that restart() dropped while it was being read does not fail the list.
            if (failed && next.index >= m_firstKept)
                m_failed = true;
            if (!m_abandoned) {
                m_runs[next.index] = std::move(run);
                m_bytesWaiting -= next.bytes;
            }
            --m_reading;
        }
        m_allRead.notify_all();
        // Called after the run's bytes are subtracted, so a callback that asks bytesWaiting() sees
        // the new figure. It runs on the thread that read the run, which may be the one in
        // finish().
        const std::lock_guard<std::mutex> readLock(m_readLock);
        if (m_read)
            m_read();
        return true;
    }

    SaleRows finish()
    {
        while (readOne()) {
        }
        std::unique_lock<std::mutex> lock(m_lock);
        // An empty queue is not enough: pool threads may still hold runs whose slots are not
        // filled.
        m_allRead.wait(lock, [this] { return m_reading == 0; });
        if (m_failed)
            throw rec::FormatError("a sale of the list does not read");
        SaleRows rows;
        rows.m_decode = decode;
        auto packed = std::make_shared<Packed>();
        // Must be made from the very sample the texts were packed against, or they would not
        // unpack.
        packed->dictionary = std::make_unique<const UnpackingDictionary>(m_sample);
        size_t count = 0;
        for (size_t i = m_firstKept; i < m_runs.size(); ++i)
            count += m_runs[i].entries.size();
        rows.m_entries.reserve(count);
        packed->blocks.reserve(m_runs.size() - m_firstKept);
        for (size_t i = m_firstKept; i < m_runs.size(); ++i) {
            Run& run = m_runs[i];
            if (packed->blocks.size() > std::numeric_limits<std::uint32_t>::max())
                throw rec::FormatError("a list of sales in too many runs");
            const std::uint32_t block = std::uint32_t(packed->blocks.size());
            for (Entry& entry : run.entries) {
                // Blocks are numbered from the first run kept, as they are pushed below, so the
                // number is the index in Packed::blocks.
                entry.block = block;
                rows.m_entries.push_back(entry);
            }
            packed->blocks.push_back(std::move(run.bytes));
            // Lets the run's entries go as soon as they are copied, so the whole list is not held
            // twice.
            run = Run();
        }
        m_runs.clear();
        rows.m_packed = std::move(packed);
        return rows;
    }

    const Decode decode;

private:
    struct Waiting {
        size_t index = 0;
        SaleTexts texts;
        size_t bytes = 0; // of the texts
    };

    // A sale's text as it came; one the one-pass reader leaves (an integer beyond 64 bits, say) is
    // read by the JSON parser and kept as that writes it, as a list read whole by the parser keeps it.
    SaleHistoryModel readSale(std::string_view& text, QByteArray& rewritten) const
    {
        try {
            return decode(text);
        } catch (const std::exception&) {
            rewritten = rec::dumpUtf8(rec::parse(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
            // The caller's view now points to the rewritten text, so that is what gets packed and
            // decoded later. The buffer belongs to the caller because it must outlive this call.
            // If the second decode throws, the run fails.
            text = std::string_view(rewritten.constData(), size_t(rewritten.size()));
            return decode(text);
        }
    }

    Run read(const SaleTexts& texts) const
    {
        Run run;
        // Read without the lock: the dictionary is set before the first run is queued and not
        // replaced afterwards.
        TextPacker packer(*m_dictionary);
        run.entries.reserve(texts.size());
        QByteArray rewritten;
        // m_failed is looked at before each sale, so a failure in one run soon stops the others.
        for (size_t i = 0; i < texts.size() && !m_failed; ++i) {
            std::string_view text = texts.at(i);
            const SaleHistoryModel sale = readSale(text, rewritten);
            if (m_keep && !m_keep(sale))
                continue;
            // Called from several threads at once when runs are read together, so it must allow
            // that. It may also get sales of a run that is dropped later.
            if (m_seen)
                m_seen(sale);
            // Offsets are 32-bit; the check goes by the text's length before packing.
            if (run.bytes.size() > std::numeric_limits<std::uint32_t>::max() - text.size())
                throw rec::FormatError("a run of sales of more than 4 GB packed");
            const std::uint32_t offset = std::uint32_t(run.bytes.size());
            const std::uint32_t length = packer.pack(text, run.bytes);
            // The -1 marks the sale as kept by text, for at() and isText().
            run.entries.push_back({offset, length, std::uint32_t(text.size()), -1, 0, Row::of(sale)});
        }
        run.bytes.shrink_to_fit();
        return run;
    }

    const std::function<bool(const SaleHistoryModel&)> m_keep;
    const std::function<void(const SaleHistoryModel&)> m_seen;
    std::mutex m_readLock;
    std::function<void()> m_read;

    mutable std::mutex m_lock;
    std::condition_variable m_allRead;
    std::unique_ptr<const PackingDictionary> m_dictionary; // set before the first run is read
    std::string m_sample;
    std::deque<Waiting> m_waiting;
    std::vector<Run> m_runs; // by the order they were added
    size_t m_firstKept = 0;
    // Runs taken off the queue whose result is not stored yet.
    size_t m_reading = 0;
    // Changed under m_lock, but atomic because bytesWaiting() reads it without the lock.
    std::atomic<size_t> m_bytesWaiting{0};
    std::atomic<bool> m_failed{false};
    bool m_abandoned = false;
};

SaleRows::Packing::Packing(Decode decode, std::function<bool(const SaleHistoryModel&)> keep,
                           std::function<void(const SaleHistoryModel&)> seen)
    : m_state(std::make_shared<State>(std::move(decode), std::move(keep), std::move(seen)))
{
}

SaleRows::Packing::~Packing()
{
    // Queued runs are dropped first, and jobs that start later find nothing to do. Clearing the
    // callback then waits for one in progress, so it is not called once the packing is gone.
    m_state->abandon();
    m_state->whenRead({});
}

void SaleRows::Packing::add(SaleTexts texts)
{
    if (texts.empty())
        return;
    m_state->add(std::move(texts));
    // The job holds the state, not the packing, so it may run after the packing is destroyed. It
    // reads the run at the front, not necessarily this one, and does nothing if finish() has
    // already emptied the queue.
    workPool().start([state = m_state] { state->readOne(); });
}

void SaleRows::Packing::restart()
{
    m_state->restart();
}

size_t SaleRows::Packing::bytesWaiting() const
{
    return m_state->bytesWaiting();
}

void SaleRows::Packing::whenRead(std::function<void()> read)
{
    m_state->whenRead(std::move(read));
}

SaleRows SaleRows::Packing::finish()
{
    return m_state->finish();
}
