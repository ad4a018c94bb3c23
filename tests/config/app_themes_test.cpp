#include "app/config/app_themes.h"

#include "app/config/app_colors.h"

#include <QApplication>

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
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("rgba(35, 39, 46, 255)"))); // night app bar
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Poppins"));
    qApp->setStyleSheet(QString());
}
