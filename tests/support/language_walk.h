#pragma once

#include "support/sell_screen_fixture.h"
#include "support/shown_texts.h"

#include <gtest/gtest.h>

// A walk of screens in French, in English and in the test run's pseudo-language ("fr", "en",
// "pseudo"): in a language, no text of the other one is shown or painted, nor a date in the other
// language's order (and the pictures are kept); in the pseudo-language, every text shown or
// painted comes from the catalogue or is data; in all three, no text shows a part left empty.
class LanguageWalk : public SellScreenFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override;

    // The test run's pseudo-language: English logic, every catalogue text marked.
    bool pseudo() const;
    QString language() const;
    // The root view with the language chosen as a merchant chooses it, before any screen is made.
    void makeRoot();
    // Looks at what the screen (the navigator when top is none) says now, and keeps its
    // pictures outside the pseudo-language. `pairs` are texts of both languages the screen
    // shows; `data` words of the test's own data.
    void expectOnlyTheLanguage(const char* step, QWidget* top = nullptr, std::span<const TextPair> pairs = {},
                               const QStringList& data = {});
};
