/*
 * Checks that themes take their colour scheme from a seed colour while page and app bar colours
 * stay fixed, that applying a theme reaches the application's palette, font and style sheet, and
 * that text, borders and focus rings keep enough contrast. Contrast is computed here from the
 * colours themselves, so a changed shade is judged by its readability. The tests need a running
 * QApplication, whose look is shared state.
 */
#include "app/config/app_themes.h"

#include "app/config/app_colors.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

TEST(AppThemes, AMerchantColourChangesTheSchemesButNotTheFixedColours)
{
    const QColor merchant = QColor::fromRgba(0xFF1E88E5);
    const AppTheme brandDay = AppThemes::day(appColor);
    const AppTheme merchantDay = AppThemes::day(merchant);
    const AppTheme merchantNight = AppThemes::night(merchant);

    EXPECT_NE(brandDay.colorScheme.primary, merchantDay.colorScheme.primary);
    EXPECT_EQ(merchantDay.colorScheme, ColorScheme::fromSeed(merchant, ColorScheme::Brightness::light));
    EXPECT_EQ(merchantNight.colorScheme, ColorScheme::fromSeed(merchant, ColorScheme::Brightness::dark));

    // The brand and merchant themes are held to the same numbers, which shows that these fields
    // ignore the seed.
    for (const AppTheme* day : {&brandDay, &merchantDay}) {
        EXPECT_EQ(day->pageBackground.rgba(), 0xFFF3F3F9u);
        EXPECT_EQ(day->appBarBackground.rgba(), 0xFFF3F3F9u);
        EXPECT_EQ(day->appBarForeground.rgba(), 0xFF1A1D21u);
        EXPECT_EQ(day->appBarTitleSize, 20);
        EXPECT_EQ(day->appBarTitleWeight, 600);
    }
    EXPECT_EQ(merchantNight.pageBackground.rgba(), 0xFF1A1D21u);
    EXPECT_EQ(merchantNight.appBarBackground.rgba(), 0xFF23272Eu);
    EXPECT_EQ(merchantNight.appBarForeground.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(merchantNight.fontFamily, QStringLiteral("Poppins"));
}

TEST(AppThemes, ApplyingAThemeGivesWidgetsItsColours)
{
    const AppTheme night = AppThemes::night(appColor);
    night.apply(*qApp);
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), night.pageBackground);
    EXPECT_EQ(palette.color(QPalette::Highlight), night.colorScheme.primary);
    EXPECT_EQ(palette.color(QPalette::Text), night.colorScheme.onSurface);
    // The same colour as 0xFF23272E in the test above: 0x23 is 35, 0x27 is 39, 0x2E is 46.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("rgba(35, 39, 46, 255)"))); // night app bar
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Poppins"));
    // The sheet applies to the whole application and would otherwise style widgets of later tests.
    qApp->setStyleSheet(QString());
}

namespace {

// The WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    // Each channel is made linear before weighting. The weights add up to 1, so white gives 1 and
    // black 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter. White on black
    // gives 1.05 / 0.05 = 21, the highest ratio; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(AppThemes, EveryMessageKindKeepsItsTextReadableInBothThemes)
{
    // White on this green reaches only about 2.8.
    EXPECT_LT(contrast(Qt::white, QColor::fromRgba(0xFF4CAF50)), 3.0) << "the reason for the darker green";
    const QColor merchant = QColor::fromRgba(0xFF1E88E5);
    for (const AppTheme& theme : {AppThemes::day(appColor), AppThemes::night(appColor), AppThemes::day(merchant), AppThemes::night(merchant)}) {
        for (MessageKind kind : {MessageKind::standard, MessageKind::success, MessageKind::failure, MessageKind::banner}) {
            const MessageColors colors = theme.messageColors(kind);
            // 4.5 is the WCAG AA minimum for normal text. Four themes and four kinds make 16
            // pairs.
            EXPECT_GE(contrast(colors.text, colors.background), 4.5)
                << (theme.isNight() ? "night" : "day") << " kind " << int(kind) << ": " << colors.text.name().toStdString() << " on "
                << colors.background.name().toStdString();
        }
        // The colour roles stay: white on green for a success, white on red for a failure.
        EXPECT_EQ(theme.messageColors(MessageKind::success).text, QColor(Qt::white));
        // Comparing channels fixes the hue but leaves the exact shade free to change.
        EXPECT_GT(theme.messageColors(MessageKind::success).background.greenF(), theme.messageColors(MessageKind::success).background.redF());
        EXPECT_GT(theme.messageColors(MessageKind::failure).background.redF(), theme.messageColors(MessageKind::failure).background.greenF());
        // The banner takes its text from the scheme, so unlike the success text it may vary with
        // the seed.
        EXPECT_EQ(theme.messageColors(MessageKind::banner).text, theme.colorScheme.onInverseSurface);
    }
}

TEST(AppThemes, FieldsHaveAVisibleBorderAndControlsAFocusRingInBothThemes)
{
    for (const AppTheme& theme : {AppThemes::day(appColor), AppThemes::night(appColor)}) {
        // The border lies between page and field and needs contrast with both; 3.0 is the WCAG
        // minimum for parts of controls.
        EXPECT_GE(contrast(theme.fieldBorder(), theme.pageBackground), 3.0) << "a field's border stands out from the page";
        EXPECT_GE(contrast(theme.fieldBorder(), theme.fieldBackground()), 3.0) << "and from the field";
        EXPECT_GE(contrast(theme.focusRing(), theme.pageBackground), 3.0);
        const QString sheet = theme.styleSheet();
        EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:focus, QToolButton:focus")));
        // The default outline is switched off, which makes the focus rule checked above necessary
        // for keyboard users.
        EXPECT_TRUE(sheet.contains(QStringLiteral("outline: none")));
    }
}
