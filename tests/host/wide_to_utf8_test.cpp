/*
 * Runs WideToUtf8 over a table of UTF-16 inputs and compares exact bytes. One unpaired surrogate
 * spoils the whole result: "ab" followed by a lone half gives an empty string, not "ab".
 */
#include "host/wide_to_utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(WideToUtf8Test, ConvertsValidUtf16AndRejectsUnpairedSurrogates)
{
    struct Case {
        const char* name;
        std::u16string input;
        std::string expected;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\x80b" would
    // be one escape.
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii", u"plain-arg", "plain-arg"},
        {"accented", u"Caf\u00e9", "Caf\xc3\xa9"},
        {"three-byte", u"\u20ac\u4e2d", "\xe2\x82\xac\xe4\xb8\xad"},
        {"surrogate pair", u"a\U0001F600b", "a\xf0\x9f\x98\x80" "b"},
        {"lone high surrogate", u"ab\xD83D" u"c", ""},
        {"lone low surrogate", u"ab\xDE00", ""},
        {"high surrogate at the end", u"ab\xD83D", ""},
        {"two high surrogates", u"\xD83D\xD83D\xDE00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToUtf8(c.input.c_str()), c.expected);
    }
    EXPECT_EQ(WideToUtf8(nullptr), "");
}
