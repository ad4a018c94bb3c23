/*
 * Checks the layout of the app bar, its background and the behaviour of its back button. The
 * layout tests build a bar without a navigator, force its layout at a width of 600 and compare the
 * geometry of its items. The back button is tested apart from the bar, on pages pushed to a real
 * navigator, where the depth shows whether a click closed anything.
 */
#include "app/presentation/components/custom_app_bar.h"

#include "app/presentation/navigation/navigator.h"

#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// The widths of the bar's row, left to right (spacing items included), after layout.
QList<int> rowWidths(QWidget* bar)
{
    bar->resize(600, CustomAppBar::kHeight);
    // The bar is never shown, so its layout would not run by itself; activate() computes it at
    // once, and the geometries read below would be stale without it.
    bar->layout()->activate();
    QList<int> widths;
    QLayout* row = bar->layout();
    for (int i = 0; i < row->count(); ++i)
        widths << row->itemAt(i)->geometry().width();
    return widths;
}

} // namespace

TEST(AppBarTest, EmptyBoxesKeepTheTitleCentredWhereThereIsNoBackButtonOrAction)
{
    struct Case {
        const char* name;
        CustomAppBarOptions options;
    };
    const Case cases[] = {
        {"nothing", {nullptr, {}, false, false}},
        {"an empty list of actions", {nullptr, QList<QWidget*>{}, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> bar(customAppBar(nullptr, c.options));
        EXPECT_EQ(bar->findChild<BackButton*>(), nullptr);
        const QList<int> widths = rowWidths(bar.get());
        // Asserted rather than expected, because the lines below index into the list.
        ASSERT_EQ(widths.size(), 4); // box, gap, stretch, box
        EXPECT_EQ(widths.first(), CustomAppBar::kSideBoxWidth);
        EXPECT_EQ(widths[1], CustomAppBar::kGap);
        EXPECT_EQ(widths.last(), CustomAppBar::kSideBoxWidth);
    }

    auto* title = new QLabel(QStringLiteral("Ventes"));
    std::unique_ptr<QWidget> bar(customAppBar(nullptr, {title, {}, true, false}));
    bar->resize(600, CustomAppBar::kHeight);
    bar->layout()->activate();
    EXPECT_NE(bar->findChild<BackButton*>(), nullptr);
    // Back button (38) + gap (3) at the left, an empty 40 box at the right: the title's centre
    // sits within a couple of units of the bar's.
    const int titleCentre = title->geometry().center().x();
    // With 41 taken at the left and 40 at the right, the space between runs from 41 to 560 and its
    // centre is about 300, half of the bar's 600.
    EXPECT_NEAR(titleCentre, 300, 3);
}

TEST(AppBarTest, TheBackButtonClosesAPageOnlyWhenThereIsOneToReturnTo)
{
    Navigator navigator;
    navigator.resize(600, 400);
    navigator.show();
    auto* first = new QWidget;
    navigator.push(first);
    // The button is given only its page, not the navigator whose depth is checked.
    auto* firstBack = new BackButton(first);
    firstBack->show();
    QTest::mouseClick(firstBack, Qt::LeftButton, {}, firstBack->rect().center());
    EXPECT_EQ(navigator.depth(), 1) << "the first page stays";

    auto* second = new QWidget;
    // The task returned here is kept, as it ends only when the page is closed.
    auto opened = navigator.push(second);
    auto* back = new BackButton(second);
    back->show();
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(1, 1)); // the corner is outside the disc
    EXPECT_EQ(navigator.depth(), 2);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    EXPECT_EQ(navigator.depth(), 1);
    // The click has closed the page, so this returns; if closing did not finish the task, the wait
    // would never end.
    QCoro::waitFor(std::move(opened));
}

TEST(AppBarTest, ATransparentBarDrawsNoBackgroundOfItsOwn)
{
    std::unique_ptr<QWidget> plain(customAppBar(nullptr, {}));
    std::unique_ptr<QWidget> clear(customAppBar(nullptr, {nullptr, {}, true, true}));
    // Qt needs this attribute to paint a style sheet background on a plain QWidget, so the test
    // reads it instead of comparing pixels.
    EXPECT_TRUE(plain->testAttribute(Qt::WA_StyledBackground));
    EXPECT_FALSE(clear->testAttribute(Qt::WA_StyledBackground));
}
