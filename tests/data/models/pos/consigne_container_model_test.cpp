/*
 * Reads returnable containers and their deposit from JSON whose key spelling varies, then from
 * whole replies. A bad deposit throws, because the amount is carried on into a cart line, but a
 * reply of an unexpected shape merely gives an empty list.
 */
#include "app/data/models/pos/consigne_container_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(ConsigneContainer, ReadsUnderAnyOfItsKeyFormsAndRefusesADepositThatIsNoAmount)
{
    struct Case {
        const char* input;
        const char* productId;
        const char* name;
        const char* amount; // text form, "absent" when none
    };
    // Spellings are tried in order and null ones passed over. "Productid" comes before
    // "productId", so 12 wins over "P-9" and is turned into text; a null "ConsigneAmount" gives
    // way to the 5 under "consigneAmount". With no amount key the deposit is empty, not 0.
    const Case cases[] = {
        {R"({"productId": "P-9", "consigneAmount": "150"})", "P-9", "", "150"},
        {R"({"Productid": 12, "productId": "P-9", "Name": "Casier", "ConsigneAmount": 99.5})", "12", "Casier", "99.5"},
        {R"({"Productid": null, "ProductId": "P-3", "name": "Bouteille", "ConsigneAmount": null, "consigneAmount": 5})", "P-3", "Bouteille", "5"},
        {R"({})", "", "", "absent"},
    };
    for (const Case& c : cases) {
        const ConsigneContainer container = ConsigneContainer::fromMap(Json::parse(c.input));
        EXPECT_EQ(container.productId, QString(c.productId)) << c.input;
        EXPECT_EQ(container.name, QString(c.name)) << c.input;
        EXPECT_EQ(container.consigneAmount ? container.consigneAmount->toString() : QString("absent"), QString(c.amount)) << c.input;
    }
    // A deposit sent as the text "150" becomes an integer amount, not a real one.
    EXPECT_TRUE(ConsigneContainer::fromMap(Json::parse(R"({"consigneAmount": "150"})")).consigneAmount->isInteger());
    // A deposit that is no amount fails the read: it would go into the cart line.
    for (const char* deposit : {R"({"ConsigneAmount": "abc"})", R"({"ConsigneAmount": [1]})", R"({"consigneAmount": -5})"})
        EXPECT_THROW((void)ConsigneContainer::fromMap(Json::parse(deposit)), rec::TypeError) << deposit;
}

TEST(ConsigneContainer, ContainerListIsAnArrayOrTheDataOfAnObject)
{
    // Only a bare array or the one under "data" is read. An "items" array, a null "data" and a
    // plain string all give zero containers without throwing.
    const std::pair<const char*, size_t> cases[] = {
        {R"([{"productId": "A"}, {"productId": "B"}])", 2},
        {R"({"data": [{"productId": "A"}]})", 1},
        {R"({"items": [{"productId": "A"}]})", 0},
        {R"({"data": null})", 0},
        {R"("x")", 0},
    };
    for (const auto& [reply, count] : cases)
        EXPECT_EQ(ConsigneContainer::listFromReply(Json::parse(reply)).size(), count) << reply;
}
