#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/record.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// One cart of the selling screen: its lines in the order they were added, an id and a name. The
// active cart is "active_cart" / "Active Cart"; a saved cart has a random UUID and the name the
// seller typed. Lines are never changed in place: an edit replaces the line at its index by a
// copy. Every change announces changed() once, after it; the totals are computed on each read.
class PosCartNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* defaultId = "active_cart";
    static constexpr const char* defaultName = "Active Cart";

    PosCartNotifier(QString id, QString name, std::vector<SaleProduct> products = {}, QObject* parent = nullptr);

    // A stored cart: "id" and "name" default to the active cart's; "products" missing gives no
    // lines. Throws rec::FormatError for lines that are not a list or a line SaleProduct refuses.
    static PosCartNotifier* fromMap(const rec::Json& map, QObject* parent = nullptr);
    // {"id", "name", "products": the lines' maps, "unsettledSale" when it holds one}.
    rec::Json toMap() const;
    QString toString() const;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const std::vector<SaleProduct>& products() const { return m_products; }
    // A saved cart holding the lines of a sale whose outcome was unknown when it was saved: that
    // sale's write in the record of unsettled writes (it leaves the saved carts once that sale is
    // found done). None: no such sale.
    std::optional<qint64> unsettledSale() const { return m_unsettledSale; }
    void setUnsettledSale(std::optional<qint64> write) { m_unsettledSale = write; }

    // A line whose amounts are not real (see isSaneLine) is refused and logged: the cart is left
    // as it was.
    void addProduct(const SaleProduct& line);
    // One unit of a product at the prices it is offered at now (line: quantity 1, as the grid's
    // tile, the barcode field or the container choice makes it): the cart's line of the same
    // product, deposit choice and prices takes one unit more, else the line is added. A line of
    // the product at other prices (set by the seller, or kept from an earlier catalogue) stays as
    // it is: a unit is always sold at the price shown where it was picked. True when an existing
    // line took the unit.
    bool addOneOf(const SaleProduct& line);
    // The line at index takes the quantity; its position and every other field stay. A quantity
    // that is not a real one is refused as above.
    void updateProduct(int index, const rec::Number& quantity);
    void removeProduct(int index);
    // Adds one unit to the line's present quantity q (passed by the caller).
    void addQuantity(int index, const rec::Number& quantity);
    // Takes one unit from q; a line of 1 or less disappears.
    void removeQuantity(int index, const rec::Number& quantity);
    // The line's normal unit price; a promotional price stays on the line. A price that is not a
    // real one is refused as above.
    void updateProductPrice(int index, double price);
    void clearProducts();
    // Takes the quantities of a recorded sale's lines off the cart, line by line (a product's
    // refill line and its "with deposit" line each on its own), and drops
    // the lines left at zero or less: what was added while the sale was being recorded (the next
    // customer's items) stays. One announcement.
    void removeSoldLines(const std::vector<SaleProduct>& sold);
    // Replaces every line at once (one announcement); lines that are not sane are left out.
    void setProducts(std::vector<SaleProduct> lines);

    // Sum of quantity x unit price (the promotional price when set, whatever its value).
    double totalPrice() const;
    // The same for these lines.
    static double totalPriceOf(const std::vector<SaleProduct>& lines);
    // Sum of the applied taxes (PosTaxes): each fixed amount, or totalPrice x rate / 100; 0 while
    // no tax list is known (a sale then waits for one).
    double taxes() const;
    double bigTotal() const;
    // Sum of the quantities, rounded half away from zero: units, not lines (held within int).
    int itemsCount() const;

    static double unitPrice(const SaleProduct& line);
    // The amounts of a line are real ones: its quantity (isSaneQuantity), and its amount,
    // promotional price and deposit (isSaneAmount: 0 or one franc at least, up to kLargestAmount).
    // Only such lines make a sale.
    static bool isSaneLine(const SaleProduct& line);
    // A catalogue record can be sold: it is on sale ("isSellable"), its selling and discount
    // prices are real amounts and its
    // stock is a finite number within kLargestAmount (a stock below 0, sold beyond what was
    // counted, does not stop a sale).
    static bool isSellable(const ProductModel& product);

signals:
    void changed();

private:
    QString m_id;
    QString m_name;
    std::vector<SaleProduct> m_products;
    std::optional<qint64> m_unsettledSale;
};
