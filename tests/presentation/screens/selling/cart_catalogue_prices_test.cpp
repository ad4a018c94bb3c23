/*
 * Checks how the lines of a cart are repriced when the catalogue is read again.
 * linesAtCataloguePrices() gets the cart, the products as they were and the products as they are
 * now, and gives back a full new list, or nothing when no line has to change. The table holds one
 * case for each way a line may stand towards its product. Every case travels with a second line
 * whose price does not move, which shows that order and neighbours are kept.
 */
#include "app/presentation/screens/selling/cart_catalogue_prices.h"

#include "support/cart_lines.h"

#include <gtest/gtest.h>

namespace {

// A discount of 0 means that there is none, as in the case where a discount ends. The deposit
// stays unset unless given.
ProductModel product(const char* id, double selling, double discount = 0, std::optional<double> deposit = std::nullopt)
{
    ProductModel p;
    p.productId = QString::fromLatin1(id);
    p.name = QStringLiteral("Produit ") + p.productId;
    p.sellingPrice = rec::Number(selling);
    p.discountPrice = rec::Number(discount);
    p.quantity = rec::Number(10);
    if (deposit)
        p.containerConsigneAmount = rec::Number(*deposit);
    return p;
}

SaleProduct withDeposit(SaleProduct line, double deposit)
{
    line.withConsigne = true;
    line.unitDeposit = deposit;
    return line;
}

SaleProduct wholePackage(SaleProduct line)
{
    // A line that does not come from the till's own products keeps its price, even where it equals
    // the old catalogue price.
    line.isFromPos = false;
    return line;
}

} // namespace

// What a catalogue read does to a line already in the cart: it follows the new price when it
// holds the price the catalogue gave, in whatever form the till added it; a price the seller set
// and the lines the catalogue does not price stay.
TEST(CartCataloguePricesTest, ALineFollowsTheCatalogueUnlessItsPriceWasSet)
{
    struct Case {
        const char* name;
        SaleProduct line;
        ProductModel before;
        ProductModel now;
        std::optional<SaleProduct> expected; // none: the line stays as it was
    };
    // A line is recognised by comparing it with the old product. Sold at 2000 with a promotion of
    // 2000, it matches the old discount and both amounts become 2100. At 2100 it matches neither
    // the old 2300 nor a discount, so it counts as set by the seller.
    const Case cases[] = {
        {"added from the grid at the selling price", cartLine("P-1", 2, 2300), product("P-1", 2300), product("P-1", 2500),
         cartLine("P-1", 2, 2500)},
        {"added with its discount as promotion", cartLine("P-1", 1, 2300, 2000), product("P-1", 2300, 2000),
         product("P-1", 2500, 2100), cartLine("P-1", 1, 2500, 2100)},
        {"a discount that ends", cartLine("P-1", 1, 2300, 2000), product("P-1", 2300, 2000), product("P-1", 2500),
         cartLine("P-1", 1, 2500)},
        {"added from the scanner page at its discount", cartLine("P-1", 1, 2000, 2000), product("P-1", 2300, 2000),
         product("P-1", 2500, 2100), cartLine("P-1", 1, 2100, 2100)},
        {"a container sold with its deposit", withDeposit(cartLine("P-1", 1, 2300), 500), product("P-1", 2300, 0, 500),
         product("P-1", 2500, 0, 600), withDeposit(cartLine("P-1", 1, 2500), 600)},
        {"a price the seller set", cartLine("P-1", 1, 2100), product("P-1", 2300), product("P-1", 2500), std::nullopt},
        {"a package added whole", wholePackage(cartLine("P-1", 1, 2300)), product("P-1", 2300), product("P-1", 2500),
         std::nullopt},
        {"a product the new catalogue lacks", cartLine("P-1", 1, 2300), product("P-1", 2300), product("P-9", 2500),
         std::nullopt},
        {"a new price that is no real amount", cartLine("P-1", 1, 2300), product("P-1", 2300), product("P-1", -5),
         std::nullopt},
        {"an unchanged price", cartLine("P-1", 1, 2300), product("P-1", 2300), product("P-1", 2300), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaleProduct other = cartLine("P-2", 1, 700);
        const std::optional<std::vector<SaleProduct>> followed =
            linesAtCataloguePrices({other, c.line}, {product("P-2", 700), c.before}, {product("P-2", 700), c.now});
        // No change is told by an empty optional, not by an equal list, so a caller can skip
        // updating the cart.
        if (!c.expected) {
            EXPECT_FALSE(followed);
            continue;
        }
        ASSERT_TRUE(followed);
        EXPECT_EQ(*followed, (std::vector<SaleProduct>{other, *c.expected})) << "same order, the other line untouched";
    }
}
