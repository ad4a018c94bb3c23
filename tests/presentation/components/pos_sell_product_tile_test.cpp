#include "app/presentation/components/pos_sell_product_tile.h"

#include <QImage>

#include <gtest/gtest.h>

#include "support/wait_until.h"

namespace {

ProductModel product(const QString& name, double selling, double discount = 0)
{
    ProductModel p;
    p.productId = QStringLiteral("P-1");
    p.name = name;
    p.sellingPrice = rec::Number(selling);
    p.discountPrice = rec::Number(discount);
    p.quantity = rec::Number(10);
    return p;
}

// The grid's tiles as painted once it has laid them out.
QImage painted(PosProductGridView& grid)
{
    const QModelIndex first = grid.model()->index(0, 0);
    EXPECT_TRUE(waitUntil([&] { return !grid.visualRect(first).isEmpty(); }));
    return grid.viewport()->grab().toImage();
}

} // namespace

// A large tile's name and price are kept painted between repaints: a product renamed or
// repriced in place (a new read of the catalogue) is painted as a new grid paints it.
TEST(PosSellProductTileTest, ATileKeptPaintedFollowsItsProductsNameAndPrice)
{
    const struct {
        const char* name;
        ProductModel changed;
    } cases[] = {
        {"repriced", product(QStringLiteral("Riz parfumé"), 2000)},
        {"on discount", product(QStringLiteral("Riz parfumé"), 1500, 1200)},
        {"renamed", product(QStringLiteral("Riz brisé"), 1500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto grid = [] {
            auto made = std::make_unique<PosProductGridView>(PosSellProductTileDelegate::Kind::large, nullptr,
                                                             PosSellProductSteps::Actions{});
            made->resize(600, 400);
            made->show();
            return made;
        };
        auto shown = grid();
        shown->setProducts(ProductRows({product(QStringLiteral("Riz parfumé"), 1500)}));
        const QImage before = painted(*shown);
        shown->setProducts(ProductRows({c.changed}));
        const QImage after = painted(*shown);

        auto fresh = grid();
        fresh->setProducts(ProductRows({c.changed}));
        EXPECT_NE(after, before);
        EXPECT_EQ(after, painted(*fresh));
    }
}
