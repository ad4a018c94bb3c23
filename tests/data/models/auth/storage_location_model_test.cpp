/*
 * Checks the reply to a look-up of a card or point of sale, read into a model and written back.
 * The nested list of points of sale gets most attention: absent and empty are different states,
 * and one bad entry fails the whole reply.
 */
#include "app/data/models/auth/storage_location_model.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json fixture()
{
    return rec::parse(readFixture("storage_location_reply.json"));
}

} // namespace

TEST(StorageLocationModel, ReadsTheLookUpReplyAndWritesItBackUnderTheSameKeys)
{
    const Json reply = fixture();
    const StorageLocationModel m = StorageLocationModel::fromMap(reply);
    EXPECT_TRUE(m.isSuccess);
    EXPECT_EQ(m.beneficiairyAccountId, "ACC-9");
    EXPECT_FALSE(m.reference);
    // Keeping the number's kind lets the write-back below equal the reply, rather than turn a
    // fractional form into an integer.
    EXPECT_FALSE(m.amountCard.isInteger()) << "a number keeps its kind";
    EXPECT_EQ(m.card, Json::parse(R"({"id":7})"));
    ASSERT_TRUE(m.storageLocationBeneficiary);
    // The size is asserted first so that at(1) and front() have entries to read.
    ASSERT_EQ(m.storageLocationBeneficiary->size(), 2u);
    EXPECT_EQ(m.storageLocationBeneficiary->at(1).name, "Dépôt");

    EXPECT_EQ(m.toMap(), reply) << "every key, in table order, the list under its lower-case l";
    const StorageLocationModel again = StorageLocationModel::fromMap(rec::parse(m.toJson()));
    EXPECT_EQ(again, m);
    EXPECT_EQ(again.hashCode(), m.hashCode());
    EXPECT_TRUE(m.toString().startsWith("StorageLocationModel(message: Marchand trouvé, status: 00, isSuccess: true"));
    EXPECT_TRUE(m.storageLocationBeneficiary->front().toString() ==
                "StorageLocationBeneficiary(storagelocationid: SL-1, beneficiaryId: B-7, name: Boutique)");
}

TEST(StorageLocationModel, ListOfPointsOfSaleFollowsTheReply)
{
    // An empty list is present with size 0, while null gives no list. Text in place of the list
    // also counts as absent and does not throw.
    struct Case {
        const char* list;
        std::optional<size_t> size; // none: absent
    } cases[] = {{"null", std::nullopt}, {"[]", 0}, {R"([{"name":"Seul"}])", 1}, {R"("text")", std::nullopt}};
    for (const Case& c : cases) {
        const StorageLocationModel m =
            StorageLocationModel::fromMap(Json::parse(std::string(R"({"storagelocationBeneficiary":)") + c.list + "}"));
        EXPECT_EQ(m.storageLocationBeneficiary.has_value(), c.size.has_value()) << c.list;
        if (c.size) {
            EXPECT_EQ(m.storageLocationBeneficiary->size(), *c.size) << c.list;
        }
        // An absent list comes back as null, so the "text" case is not written back as it came.
        EXPECT_EQ(m.toMap()["storagelocationBeneficiary"].is_null(), !c.size.has_value());
    }
    const StorageLocationModel empty = StorageLocationModel::fromMap(Json::object());
    EXPECT_FALSE(empty.isSuccess);
    EXPECT_EQ(empty.message, "");
    EXPECT_EQ(empty.amountCard, rec::Number(0));
}

TEST(StorageLocationModel, WrongKindsFailTheWholeRead)
{
    // Once the value is a list, its entries are strict: a number as an entry, or a number as an
    // entry's name, throws.
    for (const char* reply : {R"({"isSuccess":"true"})", R"({"amountCard":"12"})", R"({"message":1})",
                              R"({"storagelocationBeneficiary":[1]})", R"({"storagelocationBeneficiary":[{"name":2}]})"})
        EXPECT_THROW(StorageLocationModel::fromMap(Json::parse(reply)), rec::TypeError) << reply;
}
