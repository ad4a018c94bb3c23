/*
 * Checks that texts packed with a shared dictionary come back byte for byte, and that damaged ones
 * throw. The packer appends to the caller's buffer and returns the packed length. Unpacking takes
 * that slice, the length of the plain text and a dictionary made from the same sample, so the test
 * keeps offsets and lengths beside the buffer.
 */
#include "app/utils/packed_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The running number makes each copy differ from its neighbours: "ab" three times gives ab0ab1ab2.
std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece + std::to_string(i);
    return text;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string noise(size_t bytes)
{
    std::mt19937 random(7);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = char(random() & 0xFF);
    return text;
}

} // namespace

// Texts packed one after another into one buffer each read back alone, whatever they hold: alike
// the dictionary or not, empty, multi-byte UTF-8, longer than the window a text may refer back,
// bytes that do not pack (kept as they are).
TEST(PackedTextTest, EachTextPackedIntoOneBufferReadsBackAlone)
{
    const std::string sample = R"({"saleId":"S-1","reference":"10000001","status":"Validée","sellerName":"Kossi Mensah"})";
    const PackingDictionary packing(sample);
    const UnpackingDictionary unpacking(sample);
    // The order matters: the size checks at the end name texts 1, 5 and 6 by their index.
    const std::vector<std::string> texts = {
        sample,
        R"({"saleId":"S-2","reference":"10000002","status":"Annulée","sellerName":"Kossi Mensah"})",
        "",
        "{}",
        "{\"productName\":\"Café ☕ 咖啡 قهوة 𝄞\",\"status\":\"Validée\"}",
        repeated(R"({"productName":"Riz parfumé long grain 5 kg","saleDetailId":")", 4000), // about 250 kB
        noise(5000),
    };
    TextPacker packer(packing);
    std::string packed;
    std::vector<std::pair<size_t, std::uint32_t>> places;
    for (const std::string& text : texts) {
        // Taken before the call, since pack() makes the buffer grow.
        const size_t offset = packed.size();
        places.emplace_back(offset, packer.pack(text, packed));
        EXPECT_EQ(packed.size(), offset + places.back().second);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray text = unpackText(std::string_view(packed.data() + places[i].first, places[i].second),
                                           std::uint32_t(texts[i].size()), unpacking);
        EXPECT_EQ(std::string(text.constData(), size_t(text.size())), texts[i]);
        // Packing never lengthens a text; at worst the sizes are equal, as for the noise.
        EXPECT_LE(places[i].second, texts[i].size());
    }
    EXPECT_LT(places[1].second, texts[1].size() / 3) << "a text alike the dictionary packs small";
    EXPECT_LT(places[5].second, texts[5].size() / 10);
    EXPECT_EQ(places[6].second, texts[6].size()) << "bytes that do not pack are kept as they are";
}

// A packed text cut short or read for another length fails plainly instead of giving other bytes.
TEST(PackedTextTest, ADamagedPackedTextFails)
{
    const std::string text = repeated(R"({"reference":"1000000","status":"Validée"},)", 40);
    const std::string_view sample = R"({"reference":"10000001","status":"Validée"})";
    const PackingDictionary packing(sample);
    const UnpackingDictionary unpacking(sample);
    std::string packed;
    const std::uint32_t length = TextPacker(packing).pack(text, packed);
    // The cases below need a text that really packed; one kept as it is would have its plain
    // length here.
    ASSERT_LT(length, text.size());
    const std::uint32_t plain = std::uint32_t(text.size());
    struct Case {
        const char* what;
        std::string packed;
        std::uint32_t plain;
    };
    // Each case spoils one thing: the first halves the packed bytes, the others keep them whole
    // and give a wrong plain length, the last one shorter than the packed text itself.
    const std::vector<Case> cases = {
        {"cut", packed.substr(0, packed.size() / 2), plain},
        {"said longer", packed, plain + 1},
        {"said shorter", packed, plain - 1},
        {"said shorter than packed", packed, std::uint32_t(packed.size() - 1)},
    };
    for (const Case& bad : cases) {
        try {
            const QByteArray read = unpackText(bad.packed, bad.plain, unpacking);
            // Reached only when nothing was thrown; unlike FAIL, ADD_FAILURE lets the remaining
            // cases run.
            ADD_FAILURE() << bad.what << ": read " << read.size() << " bytes";
        } catch (const std::runtime_error&) {
        }
    }
}
