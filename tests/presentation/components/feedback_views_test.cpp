/*
 * Pins down the two waiting indicators. The wave loader's bar heights are checked as plain numbers
 * for a bar and a position in the cycle, and its animation is tied to show and hide. The
 * full-screen loader is checked for matching its parent's rectangle, also after the parent grows.
 */
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/loader.h"

#include <gtest/gtest.h>

TEST(FeedbackViewsTest, TheWaveRisesFromTheFirstBarOnwardAndRunsOnlyWhileShown)
{
    // A little into the cycle the first bar has risen furthest, the second has begun, and the
    // others still wait at their resting height.
    EXPECT_GT(WaveLoader::barHeight(0, 0.15), WaveLoader::barHeight(1, 0.15));
    EXPECT_GT(WaveLoader::barHeight(1, 0.15), WaveLoader::barHeight(2, 0.15));
    for (int bar = 2; bar < WaveLoader::kBars; ++bar)
        EXPECT_DOUBLE_EQ(WaveLoader::barHeight(bar, 0.15), 0.4) << bar;
    for (int bar = 0; bar < WaveLoader::kBars; ++bar) {
        // Position 1.0 must equal 0.0, or the bars would jump each time the cycle repeats.
        EXPECT_DOUBLE_EQ(WaveLoader::barHeight(bar, 0.0), WaveLoader::barHeight(bar, 1.0)) << "one cycle, then again";
        EXPECT_GE(WaveLoader::barHeight(bar, 0.37), 0.4);
        EXPECT_LE(WaveLoader::barHeight(bar, 0.37), 1.0);
    }

    WaveLoader* wave = loader();
    EXPECT_EQ(wave->color(), QColor::fromRgba(0xFFFFAE00));
    EXPECT_EQ(wave->size(), QSize(35, 35));
    EXPECT_FALSE(wave->isAnimating());
    wave->show();
    EXPECT_TRUE(wave->isAnimating());
    wave->hide();
    EXPECT_FALSE(wave->isAnimating());
    delete wave;
}

TEST(FeedbackViewsTest, TheFullScreenLoaderCoversItsParentAndFollowsItsSize)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    auto* cover = new FullScreenLoader(&form);
    cover->show();
    EXPECT_EQ(cover->geometry(), form.rect());
    // Nothing touches the cover after this resize; it has to follow its parent by itself.
    form.resize(500, 400);
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 500, 400));
    EXPECT_NE(cover->findChild<WaveLoader*>(), nullptr);
}
