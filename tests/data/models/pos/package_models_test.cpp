/*
 * Checks the package models: a package's product lines, the summary list and the details kept as
 * cache text, and the request bodies that create or update a package. Replies are read under more
 * than one key spelling and with some values repaired or defaulted, then written in one fixed
 * form. Many checks compare the dumped text instead of the parsed values, so key order and the
 * difference between 1500 and 1500.0 count as well.
 */
#include "app/data/models/pos/package_models.h"

#include "support/fixtures.h"
#include "support/mojibake.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json j(const char* text)
{
    return Json::parse(text);
}

Json detailsFixture()
{
    return rec::parse(readFixture("pos/package_details.json"));
}

} // namespace

// An amount may come as a number or as numeric text, but it must also be plausible: a negative
// price, one as tiny as 1e-9 and a quantity as huge as 1e308 are refused like a text that is no
// number.
TEST(PackageProductView, ReadsPriceAndQuantityUnderEitherKeyAndRefusesWhatIsNoAmount)
{
    struct Case {
        const char* input;
        const char* productId;
        double price;
        double quantity;
    };
    // The lower-case key wins when both are present, and a null there passes the choice on to the
    // other spelling. With nothing to read, the price is 0 and the quantity 1, so the line still
    // counts as one piece.
    const Case cases[] = {
        {R"({"productid": "P1", "productId": "P2"})", "P1", 0.0, 1.0},
        {R"({"productid": null, "productId": "P1", "quantity": null})", "P1", 0.0, 1.0},
        {R"({"sellingprice": "1500", "quantity": "2"})", "", 1500.0, 2.0},
        {R"({"sellingprice": null, "sellingPrice": 12, "quantity": 2.5})", "", 12.0, 2.5},
    };
    for (const Case& c : cases) {
        const PackageProductView line = PackageProductView::fromJson(j(c.input));
        EXPECT_EQ(line.productId, QString(c.productId)) << c.input;
        EXPECT_EQ(line.sellingPrice, c.price) << c.input;
        EXPECT_EQ(line.quantity, c.quantity) << c.input;
    }
    // The sale spreads the package's price over its contents by these: what is no amount fails.
    for (const char* input : {R"({"sellingprice": "15,5"})", R"({"sellingprice": true})", R"({"sellingprice": -5})",
                              R"({"sellingprice": 1e-9})", R"({"quantity": "abc"})", R"({"quantity": 1e308})"})
        EXPECT_THROW((void)PackageProductView::fromJson(j(input)), rec::TypeError) << input;
}

TEST(PackageProductView, WritesRealsAndLeavesOutAbsentPictureAndCategory)
{
    const PackageProductView line = PackageProductView::fromJson(j(R"({"productid": "P1", "sellingprice": 1500, "name": "Eau"})"));
    // The line was read from productid and sellingprice but is written as productId and
    // sellingPrice; the missing reference is written as empty text, while picture and category get
    // no key.
    EXPECT_EQ(rec::dump(line.toJson()), R"({"productId":"P1","reference":"","name":"Eau","sellingPrice":1500.0,"quantity":1.0})");
    EXPECT_EQ(line.toString(), QStringLiteral("PackageProductView(productId: P1, name: Eau, price: 1500.0, quantity: 1.0)"));
}

TEST(PackageSummary, RoundTripsThroughTheOfflineListWithItsDates)
{
    Json map = j(R"({"code": "PK-1", "dateCreation": "2024-03-01T14:05:00", "dateUpdate": "2024-03-02T09:30:15.250Z", "productCount": 3})");
    // The label arrives as UTF-8 bytes misread as Latin-1, and the reader has to turn it back into
    // the proper accents.
    map["label"] = rec::toStd(latin1ReadingOfUtf8(QStringLiteral("Café crème et croissant")));
    const PackageSummary summary = PackageSummary::fromJson(map);
    EXPECT_EQ(summary.label, QStringLiteral("Café crème et croissant"));
    EXPECT_EQ(summary.toString(), QStringLiteral("PackageSummary(code: PK-1, label: Café crème et croissant, productCount: 3)"));
    // A date without a zone stays without one and gains .000, while the UTC date keeps its Z and
    // its 250 milliseconds.
    EXPECT_EQ(rec::dump(summary.toJson()),
              R"({"code":"PK-1","label":"Café crème et croissant","dateCreation":"2024-03-01T14:05:00.000",)"
              R"("dateUpdate":"2024-03-02T09:30:15.250Z","productCount":3})");

    const std::vector<PackageSummary> restored = PackageSummary::fromCacheText(PackageSummary::toCacheText({summary, summary}));
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].code, summary.code);
    EXPECT_EQ(restored[0].label, summary.label);
    EXPECT_EQ(restored[0].productCount, 3);
    EXPECT_EQ(restored[0].dateCreation, summary.dateCreation);
    EXPECT_EQ(restored[0].dateUpdate, summary.dateUpdate);
    // Cached entries are read as strictly as a reply: a code of the wrong kind fails the list, and
    // so does an entry that is no object.
    EXPECT_THROW((void)PackageSummary::fromCacheText(QStringLiteral(R"([{"code": 5}])")), rec::TypeError);
    EXPECT_THROW((void)PackageSummary::fromCacheText(QStringLiteral(R"(["PK-1"])")), rec::TypeError);
}

TEST(PackageSummary, DatesThatAreNotDatesReadAsNowAndAreWrittenAsIsoText)
{
    // The clock is read before and after, because the replacement date is the moment of reading
    // and can only be pinned down between the two.
    const QDateTime before = QDateTime::currentDateTime();
    const PackageSummary summary = PackageSummary::fromJson(j(R"({"dateCreation": "hier", "dateUpdate": null})"));
    const QDateTime after = QDateTime::currentDateTime();
    for (const QDateTime& date : {summary.dateCreation, summary.dateUpdate}) {
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
    const QString written = rec::fromStd(summary.toJson()["dateCreation"].get<std::string>());
    // Equal only if the written text keeps the milliseconds of the current time.
    EXPECT_EQ(rec::parseIsoDate(written), summary.dateCreation);
    EXPECT_EQ(summary.productCount, 0);
}

TEST(PackageSummary, WrongKindsFailAndTheErrorNamesTheKeyAndTheKind)
{
    // A count of 3.0 is refused though its value is whole, because the kind decides. A date given
    // as a number fails too, whereas a text that is no date is replaced by the current time.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"productCount": 3.0})", "type 'double' is not a subtype of type 'int' at key 'productCount'"},
        {R"({"dateCreation": 5})", "type 'int' is not a subtype of type 'String' at key 'dateCreation'"},
        {R"({"code": 5})", "at key 'code'"},
    };
    for (const auto& [input, message] : cases) {
        try {
            (void)PackageSummary::fromJson(j(input));
            // Reached only when the read did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "expected a type error for " << input;
        } catch (const rec::TypeError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST(PackageDetails, RoundTripsThePackageWithItsLinesAndTotal)
{
    const PackageDetails details = PackageDetails::fromJson(detailsFixture());
    ASSERT_EQ(details.contents.size(), 2u);
    EXPECT_EQ(details.contents[1].name, QStringLiteral("Thiéboudienne"));
    EXPECT_EQ(details.totalPrice(), 4500.5) << "the sum of the lines' prices";
    EXPECT_EQ(rec::dump(details.toJson()), rec::dump(detailsFixture()));

    const PackageDetails cached = PackageDetails::fromCacheText(PackageDetails::toCacheText(details));
    EXPECT_EQ(rec::dump(cached.toJson()), rec::dump(details.toJson()));
    // The text is valid JSON but no object at the top, which gives a format error; wrong kinds
    // further inside give a type error.
    EXPECT_THROW((void)PackageDetails::fromCacheText(QStringLiteral("[]")), rec::FormatError);
}

TEST(PackageDetails, ContentsMustBeAnArrayOfObjectsWhenPresent)
{
    for (const char* input : {R"({})", R"({"contents": null})"}) {
        const PackageDetails details = PackageDetails::fromJson(j(input));
        EXPECT_TRUE(details.contents.empty()) << input;
        EXPECT_EQ(details.totalPrice(), 0.0);
        // Absent and null contents are both written as an empty array, so the key is there for
        // whoever reads it next.
        EXPECT_EQ(details.toJson()["contents"], Json::array()) << input;
    }
    for (const char* input : {R"({"contents": {}})", R"({"contents": "[]"})", R"({"contents": [{"productId": "P"}, 1]})"})
        EXPECT_THROW((void)PackageDetails::fromJson(j(input)), rec::TypeError) << input;
}

TEST(PackageRequests, CreateWritesEveryListAndUpdateOnlyWhatChanged)
{
    // Each list has one entry per product, so P2 goes with 2.5 and 3500.5. In the body the
    // quantity 1 stays whole, while the price 1000 becomes 1000.0.
    const CreatePackageRequest create{QStringLiteral("Menu"), QStringLiteral("S-1"), {"P1", "P2"}, {1, 2.5}, {1000, 3500.5}};
    EXPECT_EQ(rec::dump(create.toJson()), R"({"label":"Menu","storageLocationId":"S-1","productIds":["P1","P2"],)"
                                          R"("quantities":[1,2.5],"sellingPrices":[1000.0,3500.5]})");

    struct Case {
        UpdatePackageRequest request;
        const char* body;
    };
    // An update body holds just what there is to change. The label is trimmed first, so three
    // spaces become empty and are dropped like a label not given, and empty lists are dropped in
    // the same way. An item is given as product, price, quantity.
    const Case cases[] = {
        {{}, "{}"},
        {{.label = QStringLiteral("  Menu soir ")}, R"({"label":"Menu soir"})"},
        {{.label = QStringLiteral("   ")}, "{}"},
        {{.addOrUpdateItems = std::vector<UpdatePackageItem>{}}, "{}"},
        {{.removeProductIds = QStringList{}}, "{}"},
        {{.addOrUpdateItems = std::vector<UpdatePackageItem>{{QStringLiteral("P1"), 900, 2}}, .removeProductIds = QStringList{"P2"}},
         R"({"addOrUpdateItems":[{"productId":"P1","sellingPrice":900.0,"quantity":2}],"removeProductIds":["P2"]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rec::dump(c.request.toJson()), c.body);
}
