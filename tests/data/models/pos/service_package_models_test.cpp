/*
 * Exercises the service package records in both directions: summaries and details from the
 * backend, packages a customer bought, and the bodies sent to create or update one. Readers accept
 * alternative keys and repair labels whose UTF-8 was taken for Latin-1, but throw TypeError on a
 * wrong kind for an id, a flag or a list; use counts are read leniently. Many checks compare
 * dumped text, so key order and number format count too.
 */
#include "app/data/models/pos/service_package_models.h"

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
    return rec::parse(readFixture("pos/service_package_details.json"));
}

} // namespace

// servicePackageId comes before id, but a null there falls back to id. A null or missing isActive
// reads as true.
TEST(ServicePackageSummary, ReadsIdUnderEitherKeyAndIsActiveByDefault)
{
    struct Case {
        const char* input;
        const char* id;
        bool active;
    };
    const Case cases[] = {
        {R"({"id": "SP-1"})", "SP-1", true},
        {R"({"servicePackageId": "SP-2", "id": "SP-1", "isActive": null})", "SP-2", true},
        {R"({"servicePackageId": null, "id": "SP-1", "isActive": false})", "SP-1", false},
        {R"({})", "", true},
    };
    for (const Case& c : cases) {
        const ServicePackageSummary summary = ServicePackageSummary::fromJson(j(c.input));
        EXPECT_EQ(summary.id, QString(c.id)) << c.input;
        EXPECT_EQ(summary.isActive, c.active) << c.input;
        const Json written = summary.toJson();
        EXPECT_EQ(written["servicePackageId"], Json(c.id)) << c.input;
        EXPECT_FALSE(written.contains("id")) << c.input;
    }
}

TEST(ServicePackageSummary, WritesItsKeysInOrderAndIsIdentifiedByItsId)
{
    Json map = j(R"({"id": "SP-1", "reference": "F1", "dateCreation": "2024-03-01T14:05:00.000", "dateUpdate": "2024-03-01T14:05:00.000Z",
                     "serviceCount": "3", "createdBy": "awa"})");
    // The label goes in garbled: é, in UTF-8 the bytes C3 A9, becomes the two characters Ã©. The
    // expected output holds the proper text, so it must be repaired on the way through.
    map["label"] = rec::toStd(latin1ReadingOfUtf8(QStringLiteral("Soins du visage à domicile")));
    const ServicePackageSummary summary = ServicePackageSummary::fromJson(map);
    // Dates come out as they came in, with or without the closing Z, and the count given as text
    // becomes the number 3.
    EXPECT_EQ(rec::dump(summary.toJson()),
              R"({"servicePackageId":"SP-1","reference":"F1","label":"Soins du visage à domicile","dateCreation":"2024-03-01T14:05:00.000",)"
              R"("dateUpdate":"2024-03-01T14:05:00.000Z","serviceCount":3,"createdBy":"awa","isActive":true})");
    EXPECT_EQ(summary.toString(), QStringLiteral("ServicePackageSummary(id: SP-1, reference: F1, label: Soins du visage à domicile, serviceCount: 3)"));

    ServicePackageSummary relabelled = ServicePackageSummary::fromJson(summary.toJson());
    relabelled.label = QStringLiteral("Autre");
    relabelled.isActive = false;
    // Equality goes by the id: a changed label and isActive still compare equal, so a comparison
    // cannot reveal an edited package.
    EXPECT_EQ(relabelled, summary);
    EXPECT_NE(ServicePackageSummary::fromJson(j(R"({"id": "SP-2"})")), summary);
}

TEST(ServicePackageSummary, WrongKindsFailTheRead)
{
    const char* bad[] = {
        R"({"isActive": "false"})",
        R"({"id": 5})",
        R"({"dateUpdate": 20240301})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)ServicePackageSummary::fromJson(j(text)), rec::TypeError) << text;
}

TEST(ServicePackageProductView, ReadsUsesLenientlyAndWritesThemAsAnInteger)
{
    // A number is cut to its whole part, 2.9 to 2, but text has to be a whole number, so "2.9"
    // gives 0, as does a boolean. None of these throws.
    const std::pair<const char*, qint64> cases[] = {
        {R"({"totalConsumptions": "3"})", 3},
        {R"({"totalConsumptions": 2.9})", 2},
        {R"({"totalConsumptions": "2.9"})", 0},
        {R"({"totalConsumptions": true})", 0},
        {R"({})", 0},
    };
    for (const auto& [input, uses] : cases) {
        const ServicePackageProductView line = ServicePackageProductView::fromJson(j(input));
        EXPECT_EQ(line.totalConsumptions, uses) << input;
        EXPECT_EQ(line.toJson()["totalConsumptions"], Json(uses)) << input;
    }
    const ServicePackageProductView line = ServicePackageProductView::fromJson(j(R"({"productid": "S-1", "name": "Coupe", "sellingprice": "1500", "totalConsumptions": 6})"));
    EXPECT_EQ(rec::dump(line.toJson()), R"({"productId":"S-1","reference":"","name":"Coupe","sellingPrice":1500.0,"totalConsumptions":6})");
    EXPECT_EQ(line.toString(), QStringLiteral("ServicePackageProductView(productId: S-1, name: Coupe, price: 1500.0, totalConsumptions: 6)"));
}

TEST(ServicePackageDetails, RoundTripsWithItsLinesAndTotalsThem)
{
    const ServicePackageDetails details = ServicePackageDetails::fromJson(detailsFixture());
    EXPECT_FALSE(details.isActive);
    ASSERT_EQ(details.contents.size(), 2u);
    // The half shows that the fractional part of a price is kept; an integer sum would lose it.
    EXPECT_EQ(details.totalPrice(), 4000.5);
    EXPECT_EQ(rec::dump(details.toJson()), rec::dump(detailsFixture()));

    // A null list means an empty package and is written back as [], while an object or a list of
    // plain text throws. The sale history differs: there such entries are dropped.
    const ServicePackageDetails empty = ServicePackageDetails::fromJson(j(R"({"contents": null})"));
    EXPECT_EQ(empty.totalPrice(), 0.0);
    EXPECT_TRUE(empty.isActive);
    EXPECT_EQ(empty.toJson()["contents"], Json::array());
    EXPECT_THROW((void)ServicePackageDetails::fromJson(j(R"({"contents": {"a": 1}})")), rec::TypeError);
    EXPECT_THROW((void)ServicePackageDetails::fromJson(j(R"({"contents": ["S-1"]})")), rec::TypeError);
}

TEST(ServicePackageDetails, DescriptionIsWrittenOnlyWhenPresentEvenEmpty)
{
    // nullptr in the second column means the key must be absent. An empty description is still
    // written, and a number becomes text, whereas a numeric id throws.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", nullptr},
        {R"({"description": null})", nullptr},
        {R"({"description": ""})", ""},
        {R"({"description": 12})", "12"},
    };
    for (const auto& [input, description] : cases) {
        const Json written = ServicePackageDetails::fromJson(j(input)).toJson();
        // The null default makes a missing key fail the comparison instead of throwing.
        if (description)
            EXPECT_EQ(written.value("description", Json()), Json(description)) << input;
        else
            EXPECT_FALSE(written.contains("description")) << input;
    }
}

TEST(CustomerServicePackageModel, ReadsTheBoughtServicesWithTheirUsesLeft)
{
    // The first service has both ids and customerServicePackageContentId wins over "X"; the second
    // has id alone. Its missing remainingConsumptions reads as 0, not as the total of 4.
    Json map = j(R"({"saleReference": "V-12", "saleDate": "2024-03-01T10:00:00", "services": [
        {"customerServicePackageContentId": "C-1", "id": "X", "serviceName": "Coupe", "totalConsumptions": 6, "remainingConsumptions": "4"},
        {"id": "C-2", "serviceName": "Tresses", "totalConsumptions": 4.0}
    ]})");
    map["packageLabel"] = rec::toStd(latin1ReadingOfUtf8(QStringLiteral("Forfait beauté")));
    const CustomerServicePackageModel bought = CustomerServicePackageModel::fromJson(map);
    EXPECT_EQ(bought.packageLabel, QStringLiteral("Forfait beauté"));
    EXPECT_EQ(bought.saleDate, QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    ASSERT_EQ(bought.services.size(), 2u);
    EXPECT_EQ(bought.services[0].id, QString("C-1"));
    EXPECT_EQ(bought.services[0].remainingConsumptions, 4);
    EXPECT_EQ(bought.services[1].id, QString("C-2"));
    EXPECT_EQ(bought.services[1].totalConsumptions, 4);
    EXPECT_EQ(bought.services[1].remainingConsumptions, 0);

    EXPECT_TRUE(CustomerServicePackageModel::fromJson(j(R"({"saleReference": "V-13"})")).services.empty());
    EXPECT_THROW((void)CustomerServicePackageModel::fromJson(j(R"({"services": {}})")), rec::TypeError);
    EXPECT_THROW((void)CustomerServicePackageModel::fromJson(j(R"({"services": [{"id": 3}]})")), rec::TypeError);
}

TEST(ServicePackageRequests, CreateWritesEveryListAndUpdateOnlyWhatChanged)
{
    // One product spread over three lists: S-1, 6 uses, price 1500. The unset description leaves
    // no key.
    CreateServicePackageRequest create{QStringLiteral("F1"), QStringLiteral("Forfait"), std::nullopt, {"S-1"}, {6}, {1500}};
    EXPECT_EQ(rec::dump(create.toJson()), R"({"reference":"F1","label":"Forfait","productIds":["S-1"],"totalConsumptions":[6],"sellingPrices":[1500.0]})");
    create.description = QStringLiteral("Dix passages");
    EXPECT_EQ(rec::dump(create.toJson()),
              R"({"reference":"F1","label":"Forfait","description":"Dix passages","productIds":["S-1"],"totalConsumptions":[6],"sellingPrices":[1500.0]})");

    struct Case {
        UpdateServicePackageRequest request;
        const char* body;
    };
    // An unset field leaves no key, and neither does an empty label or an empty list, but an empty
    // description is written. The label is trimmed to "Forfait 2", while " brut " keeps its
    // spaces. Item values go price first, then uses, the reverse of the lists in the create
    // request.
    const Case cases[] = {
        {{}, "{}"},
        {{.description = QString()}, R"({"description":""})"},
        {{.label = QStringLiteral(" Forfait 2 "), .description = QStringLiteral(" brut ")}, R"({"label":"Forfait 2","description":" brut "})"},
        {{.label = QString(), .addOrUpdateItems = std::vector<UpdateServicePackageItem>{}, .removeProductIds = QStringList{}}, "{}"},
        {{.addOrUpdateItems = std::vector<UpdateServicePackageItem>{{QStringLiteral("S-1"), 1500, 8}}, .removeProductIds = QStringList{"S-2"}},
         R"({"addOrUpdateItems":[{"productId":"S-1","sellingPrice":1500.0,"totalConsumptions":8}],"removeProductIds":["S-2"]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rec::dump(c.request.toJson()), c.body);
}
