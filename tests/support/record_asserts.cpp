/*
 * Loads JSON fixtures and compares JSON values through their dumped text, which keeps key order
 * and number kinds significant.
 */
#include "support/record_asserts.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

rec::Json fixtureJson(const QString& name)
{
    return rec::parse(readFixture(name));
}

void expectSameJson(const rec::Json& actual, const rec::Json& expected)
{
    if (actual.is_object() && expected.is_object()) {
        auto a = actual.begin();
        auto e = expected.begin();
        for (; a != actual.end() && e != expected.end(); ++a, ++e) {
            // ASSERT leaves the function at the first differing key, as later pairs would no
            // longer line up. The size check below catches an object that merely has extra keys at
            // its end.
            ASSERT_EQ(a.key(), e.key()) << "keys differ in name or order";
            EXPECT_EQ(a->dump(), e->dump()) << "at key " << a.key();
        }
        EXPECT_EQ(actual.size(), expected.size()) << "actual: " << actual.dump() << "\nexpected: " << expected.dump();
        return;
    }
    EXPECT_EQ(actual.dump(), expected.dump());
}
