#include "app/presentation/components/sale_status_badge.h"

#include "app/config/app_localizations.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(SaleStatusBadge, ShowsTheLabelInTheStatusColourOnAFaintFill)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    SaleStatusBadge badge(SaleDisplayStatus::canceled);
    badge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&badge));
    EXPECT_EQ(badge.text(), QStringLiteral("Annulée"));
    EXPECT_EQ(badge.palette().color(QPalette::WindowText).rgba(), 0xFFF44336u);
    EXPECT_EQ(badge.font().pixelSize(), 11);
    EXPECT_EQ(badge.font().weight(), QFont::Bold);
    EXPECT_GE(badge.sizeHint().width(), badge.fontMetrics().horizontalAdvance(badge.text()) + 16);

    // The fill is the status colour at 10 %: a pixel inside the rounded rectangle, off the text.
    const QImage image = badge.grab().toImage();
    const QColor fill = image.pixelColor(image.width() / 2, 1);
    EXPECT_GT(fill.red(), fill.green()); // a pale red, not the window background
    EXPECT_GT(fill.red(), fill.blue());

    badge.setStatus(SaleDisplayStatus::validated);
    EXPECT_EQ(badge.text(), QStringLiteral("Validé(e)"));
    EXPECT_EQ(badge.palette().color(QPalette::WindowText).rgba(), 0xFF4CAF50u);
}
