#include "app/presentation/components/alert_dialog_box.h"

#include "app/presentation/components/active_theme.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/wait_until.h"

// The system may turn the theme to night while a dialog is open: its actions must take the
// night theme's colour, not keep the day one, which is hard to read on the night dialog.
TEST(AlertDialogBoxTest, AnOpenDialogsActionsTakeTheColourOfATheThemeThatChanges)
{
    const QColor seed(0xE0, 0x5A, 0x28);
    const AppTheme before = activeTheme();
    setActiveTheme(AppThemes::day(seed));
    AlertDialogBox box(QStringLiteral("Message bas de ticket"), QStringLiteral("…"));
    QPushButton* save = box.addAction(QStringLiteral("Enregistrer"), QStringLiteral("save"));
    QPushButton* red = box.addAction(QStringLiteral("Supprimer"), QStringLiteral("remove"), QColor(Qt::red));
    const QString dayPrimary = activeTheme().colorScheme.primary.name(QColor::HexArgb);
    ASSERT_TRUE(save->styleSheet().contains(dayPrimary));

    const AppTheme night = AppThemes::night(seed);
    const QString nightPrimary = night.colorScheme.primary.name(QColor::HexArgb);
    ASSERT_NE(nightPrimary, dayPrimary);
    setActiveTheme(night);
    box.setPalette(night.palette());
    EXPECT_TRUE(waitUntil([&] { return save->styleSheet().contains(nightPrimary); }));
    EXPECT_TRUE(red->styleSheet().contains(QColor(Qt::red).name(QColor::HexArgb))) << "a colour of its own stays";
    setActiveTheme(before);
}
