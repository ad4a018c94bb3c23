#include "app/presentation/state/pos_catalogue.h"

#include "app/data/requests/api_requests.h"
#include "app/data/requests/one_request_at_a_time.h"
#include "app/data/offline_data_manager.h"
#include "app/utils/pool_job.h"
#include "app/data/models/pos/product_name_order.h"
#include "app/utils/unawaited.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

bool onSale(const ProductModel& product)
{
    return product.isSellable;
}

// A product taken out of the catalogue (switched off sale) while reads were on their way: a read
// sent before that (readsSent at the time) may still hold it and must leave it out too.
struct TakenOut {
    std::function<bool(const ProductModel&)> matches;
    quint64 readsSent;
};

struct Reads {
    quint64 sent = 0;
    quint64 clears = 0; // sign-outs so far: a read sent before one belongs to the session that ended
    std::vector<TakenOut> takenOut;
    OfflineDataManager offlineData;
};

Reads& reads()
{
    static Reads state;
    return state;
}

QCoro::Task<PosCatalogue::ReadOutcome> readFromBackend()
{
    const quint64 read = ++reads().sent;
    const quint64 session = reads().clears;
    PosCatalogue::ReadOutcome outcome;
    std::optional<ShapedList<ProductModel>> result = co_await ApiRequests::getAllProductsShaped();
    // An answer that comes after its session ended is neither shown nor kept for the next one.
    if (!result || reads().clears != session)
        co_return outcome;
    outcome.received = result->items.size();
    outcome.wellFormed = result->whole;
    if (!result->whole)
        co_return outcome;
    // The answer is shared, not copied, by the cache's writer and the sort.
    const ProductList answer = makeProductList(std::move(result->items));
    unawaited(reads().offlineData.saveProducts(answer));
    const QFuture<ProductList> sorting = sortedByLowerNameInBackground(answer);
    ProductList sorted = co_await sorting;
    if (reads().clears != session)
        co_return outcome;
    // What was taken out after this read was sent stays out; what was taken out before it, the
    // backend's answer now tells.
    std::vector<TakenOut>& takenOut = reads().takenOut;
    std::vector<std::function<bool(const ProductModel&)>> stillOut;
    for (const TakenOut& out : takenOut)
        if (out.readsSent >= read)
            stillOut.push_back(out.matches);
    takenOut.erase(std::remove_if(takenOut.begin(), takenOut.end(), [read](const TakenOut& out) { return out.readsSent < read; }),
                   takenOut.end());
    outcome.kept = size_t(std::count_if(sorted->begin(), sorted->end(), [&stillOut](const ProductModel& product) {
        return onSale(product) && std::none_of(stillOut.begin(), stillOut.end(), [&product](const auto& out) { return out(product); });
    }));
    QCoro::Task<> taking = PosCatalogue::instance().take(std::move(sorted), std::move(stillOut));
    co_await std::move(taking);
    co_return outcome;
}

OneRequestAtATime<PosCatalogue::ReadOutcome>& readLane()
{
    static OneRequestAtATime<PosCatalogue::ReadOutcome> lane(&readFromBackend);
    return lane;
}

} // namespace

PosCatalogue& PosCatalogue::instance()
{
    static PosCatalogue catalogue;
    return catalogue;
}

QCoro::Task<size_t> PosCatalogue::showCached()
{
    // Read and sorted in one job: the catalogue comes in one step.
    ProductList cached = co_await reads().offlineData.getSavedProductsByName();
    if (!cached->empty() && m_products.empty()) {
        std::function<bool(const ProductModel&)> keep = &onSale;
        QCoro::Task<> putting = putInPlace(cached, std::move(keep), true);
        co_await std::move(putting);
    }
    co_return cached->size();
}

QCoro::Task<PosCatalogue::ReadOutcome> PosCatalogue::read()
{
    co_return co_await readLane().run();
}

QCoro::Task<> PosCatalogue::take(ProductList sortedByName, std::vector<std::function<bool(const ProductModel&)>> leftOut)
{
    // Made before the wait: a temporary within a co_await expression is not safe with every
    // compiler.
    std::function<bool(const ProductModel&)> keep = [leftOut = std::move(leftOut)](const ProductModel& product) {
        return onSale(product) && std::none_of(leftOut.begin(), leftOut.end(), [&product](const auto& out) { return out(product); });
    };
    QCoro::Task<> putting = putInPlace(std::move(sortedByName), std::move(keep));
    co_await std::move(putting);
}

void PosCatalogue::saleSwitchEnded(const QString& productId, bool switched)
{
    // A switch toggles: a product on sale went off. One that came on sale is in the next read.
    takeOutAndReadAgain(switched ? std::function<bool(const ProductModel&)>(
                                       [productId](const ProductModel& product) { return product.productId == productId; })
                                 : nullptr);
}

void PosCatalogue::productEdited(const QString& reference, bool sellable)
{
    takeOutAndReadAgain(sellable ? nullptr
                                 : std::function<bool(const ProductModel&)>(
                                       [reference](const ProductModel& product) { return product.reference == reference; }));
}

void PosCatalogue::clear()
{
    ++m_begun;
    ++reads().clears;
    reads().takenOut.clear();
    m_products.clear();
    emit changed();
}

void PosCatalogue::takeOutAndReadAgain(const std::function<bool(const ProductModel&)>& leaving)
{
    // No one sells from a catalogue yet: the first screen that does reads its own.
    if (m_products.empty())
        return;
    if (leaving) {
        reads().takenOut.push_back({leaving, reads().sent});
        if (std::any_of(m_products.begin(), m_products.end(), leaving)) {
            std::function<bool(const ProductModel&)> staying = [leaving](const ProductModel& product) { return !leaving(product); };
            unawaited(putInPlace(m_products.shared(), std::move(staying)));
        }
    }
    unawaited(read());
}

QCoro::Task<> PosCatalogue::putInPlace(ProductList list, std::function<bool(const ProductModel&)> keep, bool onlyWhenEmpty)
{
    const quint64 mine = ++m_begun;
    ProductList kept = list;
    if (!std::all_of(list->begin(), list->end(), keep)) {
        const QFuture<ProductList> leavingOut = inBackground([list, keep] {
            std::vector<ProductModel> staying;
            staying.reserve(list->size());
            std::copy_if(list->begin(), list->end(), std::back_inserter(staying), keep);
            return makeProductList(std::move(staying));
        });
        kept = co_await leavingOut;
    }
    if (mine != m_begun || (onlyWhenEmpty && !m_products.empty()))
        co_return;
    replaceWith(std::move(kept));
}

void PosCatalogue::putNow(ProductList list)
{
    ++m_begun;
    replaceWith(std::move(list));
}

void PosCatalogue::replaceWith(ProductList list)
{
    const ProductList before = m_products.shared();
    m_products = std::move(list);
    emit replaced(before);
    emit changed();
}
