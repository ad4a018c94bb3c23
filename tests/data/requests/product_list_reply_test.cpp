/*
 * Holds the one-pass reader of product lists to the results of the reader that first builds the
 * whole JSON tree. Each body goes through both, and everything observable is flattened into one
 * text and compared: products, completeness, logged lines and error. A second check pins down
 * which bodies the scan handles itself and which it leaves to the tree reader, since equal results
 * alone would not show that.
 */
#include "app/data/requests/product_list_reply.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_shapes.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/mojibake.h"

#include <gtest/gtest.h>

namespace {

HttpReply replyWith(const QByteArray& body)
{
    HttpReply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = body;
    return reply;
}

// Everything a read gives: the products' written forms, whole, the lines logged, or the
// error.
template <typename Read>
std::string outcomeOf(const Read& read)
{
    // Captures from before the read, so the lines logged while reading become part of the compared
    // text.
    LogCapture logs;
    std::string out;
    try {
        bool whole = false;
        for (const ProductModel& product : read(&whole))
            out += rec::dump(product.toMap()).toStdString() + "\n" + product.toString().toStdString() + "\n";
        out += whole ? "whole\n" : "not whole\n";
    } catch (const rec::FormatError& error) {
        // The message is included, so both readers must fail with the same words and not merely
        // the same type.
        out += std::string("FormatError: ") + error.what() + "\n";
    }
    return out + logs.all().toStdString();
}

// The reader of the whole tree, as the reply was read before it was read in one pass.
std::vector<ProductModel> readAsTree(const HttpReply& reply, bool* whole)
{
    // The order of the keys is their rank, which is why data wins even when items stands first in
    // the reply.
    return ReplyShapes::lenientList("getAllProducts", "product", ReplyDecoder::decodeJsonResponse(reply),
                                    {"data", "products", "items"}, ProductModel::fromMap, whole);
}

} // namespace

// A catalogue reply is read in one pass; the products, the lines for what is skipped, the shape
// and the error for a reply that is not JSON are those of the reader of the whole tree.
TEST(ProductListReply, ReadInOnePassItGivesWhatTheTreeReaderGives)
{
    const QByteArray product = readFixture("pos/product.json");
    // The two UTF-8 bytes of é are read as two Latin-1 characters and encoded again, giving
    // "CafÃ©", valid UTF-8 with the wrong text.
    const QByteArray moji = latin1ReadingOfUtf8(QStringLiteral("Café")).toUtf8();
    const QByteArray list = "[" + product + R"(, {"productid": "P-2", "name": "Eau"}])";
    struct Case {
        const char* name;
        QByteArray body;
        bool scanned; // read in one pass, not left to the tree reader
    };
    // The rows marked false are those the scan must give up. With the last bracket cut off, it has
    // already passed both products and must still drop them. 1e400 lies beyond the largest double,
    // and 18446744073709551616 is one more than the largest unsigned 64-bit integer.
    const Case cases[] = {
        {"a bare list", list, true},
        {"a list under data", R"({"data": )" + list + "}", true},
        {"under products, data null", R"({"data": null, "total": {"n": [1, 2]}, "products": )" + list + "}", true},
        {"items before data: data wins", R"({"items": [{"productid": "I"}], "data": [{"productid": "D"}]})", true},
        {"a key given twice", R"({"data": [{"productid": "A"}], "data": [{"productid": "B"}]})", true},
        {"white space around", " \r\n " + list + "\n\t", true},
        {"elements that are not objects", R"([1, "x", null, [{"productid": "in"}], {"productid": "P"}])", true},
        {"products refused among good ones", R"([{"productid": 1}, {"productid": "ok"}, {"sellingprice": "9"}, {"isSellable": 0}])", true},
        {"unicode escapes", R"([{"name": "\u00e9t\u00e9 \ud83c\udf4a", "productid": "\u0000"}])", true},
        {"an empty list", "[]", true},
        {"text read as Latin-1: the reply is repaired first", R"([{"name": ")" + moji + R"("}])", false},
        {"data that is not a list", R"({"data": {"x": 1}, "items": []})", false},
        {"no list at all", R"({"other": []})", false},
        {"a number", "12", false},
        {"a text", R"("products")", false},
        {"a number too large for a real", R"([{"sellingprice": 1e400}])", false},
        {"an unsigned integer beyond 64 bits", R"([{"sellingprice": 18446744073709551616}])", false},
        {"cut short", list.left(list.size() / 2), false},
        {"cut just before its end", list.chopped(1), false},
        {"not JSON", "<html>Bad gateway</html>", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const HttpReply reply = replyWith(c.body);
        const std::string tree = outcomeOf([&](bool* whole) { return readAsTree(reply, whole); });
        EXPECT_EQ(outcomeOf([&](bool* whole) { return productListFromReply("getAllProducts", reply, whole); }),
                  tree)
            << c.name;
        LogCapture quiet;
        // Empty when the text needs repair first, so the scan is not tried. The view passed on
        // points into this array, which therefore has to outlive the call.
        const std::optional<QByteArray> body = ReplyDecoder::bodyNeedingNoRepair(reply);
        const bool scanned = body
            && ReplyShapes::scannedLenientList<ProductModel>("getAllProducts", "product",
                                                             std::string_view(body->constData(), size_t(body->size())),
                                                             {"data", "products", "items"})
                   .has_value();
        EXPECT_EQ(scanned, c.scanned) << c.name;
    }
}
