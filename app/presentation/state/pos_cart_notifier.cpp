/*
 * Holds the lines of one cart, keeps out lines that fail isSaneLine(), and works out totals from
 * the rest on demand. An edit of a line builds the changed copy, checks it, stores it and then
 * emits changed(), so a listener reads the finished state; a refused edit is logged and emits
 * nothing. The static price and check functions also serve lines and products that are in no cart.
 * toMap() and fromMap() carry a cart to JSON and back.
 */
#include "app/presentation/state/pos_cart_notifier.h"

#include "app/utils/amount_rounding.h"
#include "app/utils/app_log.h"
#include "app/presentation/state/pos_taxes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace {

void logRefusedLine(const SaleProduct& line)
{
    qCWarning(appLog).noquote() << "[POS] cart line refused, its amounts are not real:" << line.toString();
}

// Leaves out the lines that may not make a sale, each logged.
std::vector<SaleProduct> saneLinesOf(std::vector<SaleProduct> lines)
{
    std::erase_if(lines, [](const SaleProduct& line) {
        if (PosCartNotifier::isSaneLine(line))
            return false;
        logRefusedLine(line);
        return true;
    });
    return lines;
}

} // namespace

// Initial lines pass the same filter as later ones. Nothing can be connected yet, so no change is
// announced.
PosCartNotifier::PosCartNotifier(QString id, QString name, std::vector<SaleProduct> products, QObject* parent)
    : QObject(parent)
    , m_id(std::move(id))
    , m_name(std::move(name))
    , m_products(saneLinesOf(std::move(products)))
{
}

// All lines are read before the cart is created, so a throw leaves no half-made cart under the
// parent. A malformed line costs the whole cart, while a well-formed line with bad amounts is just
// dropped by the constructor.
PosCartNotifier* PosCartNotifier::fromMap(const rec::Json& map, QObject* parent)
{
    std::vector<SaleProduct> lines;
    const rec::Value products = rec::at(map, "products");
    if (!products.absent()) {
        if (!products.json->is_array())
            throw rec::FormatError("\"products\" is not a list");
        for (const rec::Json& line : *products.json) {
            if (!line.is_object())
                throw rec::FormatError("a cart line is not an object");
            lines.push_back(SaleProduct::fromMap(line));
        }
    }
    const rec::Value id = rec::at(map, "id");
    const rec::Value name = rec::at(map, "name");
    auto* cart = new PosCartNotifier(id.absent() ? QString::fromLatin1(defaultId) : rec::displayText(*id.json),
                                     name.absent() ? QString::fromLatin1(defaultName) : rec::displayText(*name.json),
                                     std::move(lines), parent);
    // A value that is not an integer is ignored, not thrown on: the cart then loads without an
    // unsettled sale.
    if (const rec::Value sale = rec::at(map, "unsettledSale"); !sale.absent() && sale.json->is_number_integer())
        cart->m_unsettledSale = sale.json->get<qint64>();
    return cart;
}

rec::Json PosCartNotifier::toMap() const
{
    rec::Json products = rec::Json::array();
    for (const SaleProduct& line : m_products)
        products.push_back(line.toMap());
    rec::Json map = rec::Json::object();
    map["id"] = rec::json(m_id);
    map["name"] = rec::json(m_name);
    map["products"] = std::move(products);
    if (m_unsettledSale)
        map["unsettledSale"] = *m_unsettledSale;
    return map;
}

QString PosCartNotifier::toString() const
{
    QStringList lines;
    for (const SaleProduct& line : m_products)
        lines << line.toString();
    return QStringLiteral("PosCartNotifier(id: %1, name: %2, products: [%3])").arg(m_id, m_name, lines.join(", "));
}

void PosCartNotifier::addProduct(const SaleProduct& line)
{
    if (!isSaneLine(line)) {
        logRefusedLine(line);
        return;
    }
    m_products.push_back(line);
    emit changed();
}

bool PosCartNotifier::addOneOf(const SaleProduct& line)
{
    for (size_t i = 0; i < m_products.size(); ++i) {
        const SaleProduct& present = m_products[i];
        if (present.productId == line.productId && present.withConsigne == line.withConsigne
            && present.isFromPos == line.isFromPos && present.productAmount == line.productAmount
            && present.promoPrice == line.promoPrice && present.unitDeposit == line.unitDeposit) {
            updateProduct(int(i), present.quantity + rec::Number(1));
            return true;
        }
    }
    addProduct(line);
    return false;
}

void PosCartNotifier::updateProduct(int index, const rec::Number& quantity)
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
    // throws too. The check runs on the copy, so a refusal leaves the stored line untouched.
    const SaleProduct updated = m_products.at(size_t(index)).copyWith(std::nullopt, quantity);
    if (!isSaneLine(updated)) {
        logRefusedLine(updated);
        return;
    }
    m_products.at(size_t(index)) = updated;
    emit changed();
}

void PosCartNotifier::removeProduct(int index)
{
    (void)m_products.at(size_t(index)); // the index must designate a line
    m_products.erase(m_products.begin() + index);
    emit changed();
}

void PosCartNotifier::addQuantity(int index, const rec::Number& quantity)
{
    // Counts from the quantity passed in, not from the line: passing 3 asks for 4, whatever the
    // line holds.
    updateProduct(index, quantity + rec::Number(1));
}

void PosCartNotifier::removeQuantity(int index, const rec::Number& quantity)
{
    // 2.5 becomes 1.5, while 1 or 0.5 removes the line, so taking a unit off never leaves a
    // quantity of zero or below.
    if (quantity.toDouble() > 1)
        updateProduct(index, quantity - rec::Number(1));
    else
        removeProduct(index);
}

void PosCartNotifier::updateProductPrice(int index, double price)
{
    // While the line has a promotional price, unitPrice() goes on returning that one, so this edit
    // does not move the totals.
    const SaleProduct updated = m_products.at(size_t(index)).copyWith(price, std::nullopt);
    if (!isSaneLine(updated)) {
        logRefusedLine(updated);
        return;
    }
    m_products.at(size_t(index)) = updated;
    emit changed();
}

void PosCartNotifier::clearProducts()
{
    m_products.clear();
    emit changed();
}

void PosCartNotifier::removeSoldLines(const std::vector<SaleProduct>& sold)
{
    // A product may hold a refill line and a "with deposit" line: each is matched on its own.
    const auto lineKey = [](const SaleProduct& line) { return std::make_pair(line.productId, line.withConsigne); };
    // Price is not part of the key: a line repriced since the sale was sent still matches, and
    // sold lines that share a key are summed.
    std::map<std::pair<QString, bool>, rec::Number> left; // sold quantity still to take off, by line
    for (const SaleProduct& line : sold)
        left[lineKey(line)] = left[lineKey(line)] + line.quantity;
    std::vector<SaleProduct> kept;
    for (const SaleProduct& line : m_products) {
        // A reference into the map, so what one line gives is no longer owed by the next with the
        // same key. With 3 sold and lines of 2 and 4, the first gives 2 and goes, the second gives
        // 1 and keeps 3.
        rec::Number& owed = left[lineKey(line)];
        // Takes the smaller of the two; doubles serve for the comparison alone, and the
        // subtraction stays in rec::Number.
        const rec::Number taken = std::min(owed.toDouble(), line.quantity.toDouble()) == owed.toDouble() ? owed : line.quantity;
        owed = owed - taken;
        SaleProduct rest = line;
        rest.quantity = line.quantity - taken;
        // The margin above zero also drops a line whose remainder is mere rounding residue of
        // fractional quantities.
        if (rest.quantity.toDouble() > 1e-9)
            kept.push_back(std::move(rest));
    }
    m_products = std::move(kept);
    emit changed();
}

void PosCartNotifier::setProducts(std::vector<SaleProduct> lines)
{
    m_products = saneLinesOf(std::move(lines));
    emit changed();
}

double PosCartNotifier::unitPrice(const SaleProduct& line)
{
    // Tests whether a promotional price is set, not whether it is above zero, so a promotion at 0
    // makes the line free.
    return line.promoPrice ? *line.promoPrice : line.productAmount;
}

double PosCartNotifier::totalPrice() const
{
    return totalPriceOf(m_products);
}

double PosCartNotifier::totalPriceOf(const std::vector<SaleProduct>& lines)
{
    // 2 units at 500 and 1 at a promotional 300 give 1300; the sum is not rounded here.
    double total = 0.0;
    for (const SaleProduct& line : lines)
        total += line.quantity.toDouble() * unitPrice(line);
    return total;
}

double PosCartNotifier::taxes() const
{
    const std::optional<std::vector<TaxModel>>& applied = PosTaxes::instance().appliedTaxes();
    if (!applied)
        return 0.0;
    return TaxModel::totalFor(*applied, totalPrice());
}

double PosCartNotifier::bigTotal() const
{
    // Taxes are worked out on the total before tax, so they do not compound.
    return totalPrice() + taxes();
}

int PosCartNotifier::itemsCount() const
{
    double count = 0.0;
    for (const SaleProduct& line : m_products)
        count += line.quantity.toDouble();
    // Must come before the conversion: NaN passes through std::clamp, and turning it or an
    // out-of-range double into int is undefined. Quantities of 1.5 and 1 sum to 2.5 and count as
    // 3.
    if (!std::isfinite(count))
        return 0;
    return int(std::round(std::clamp(count, double(INT_MIN), double(INT_MAX))));
}

bool PosCartNotifier::isSaneLine(const SaleProduct& line)
{
    // An unset promotional price or deposit passes; one that is set must be sane itself, even when
    // it does not affect the total.
    return isSaneQuantity(line.quantity.toDouble()) && isSaneAmount(line.productAmount)
           && (!line.promoPrice || isSaneAmount(*line.promoPrice)) && (!line.unitDeposit || isSaneAmount(*line.unitDeposit));
}

bool PosCartNotifier::isSellable(const ProductModel& product)
{
    const double stock = product.quantity.toDouble();
    // The stock is tested by its absolute value, so -3 passes, whereas NaN or infinity stops the
    // sale.
    return product.isSellable && isSaneAmount(product.sellingPrice.toDouble()) && isSaneAmount(product.discountPrice.toDouble())
           && std::isfinite(stock) && std::abs(stock) <= kLargestAmount;
}
