#include "app/config/app_themes.h"

#include <QApplication>

namespace {

const QString kFontFamily = QStringLiteral("Poppins");

QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

AppTheme themeOf(const QColor& seed, ColorScheme::Brightness brightness)
{
    AppTheme theme;
    theme.colorScheme = ColorScheme::fromSeed(seed, brightness);
    theme.fontFamily = kFontFamily;
    return theme;
}

} // namespace

namespace AppThemes {

AppTheme day(const QColor& seed)
{
    AppTheme theme = themeOf(seed, ColorScheme::Brightness::light);
    theme.pageBackground = QColor::fromRgba(0xFFF3F3F9);
    theme.appBarBackground = QColor::fromRgba(0xFFF3F3F9);
    theme.appBarForeground = QColor::fromRgba(0xFF1A1D21);
    theme.appBarIcon = QColor::fromRgba(0xFF1A1D21);
    theme.appBarTitleSize = 20;
    theme.appBarTitleWeight = 600;
    return theme;
}

AppTheme night(const QColor& seed)
{
    AppTheme theme = themeOf(seed, ColorScheme::Brightness::dark);
    theme.pageBackground = QColor::fromRgba(0xFF1A1D21);
    theme.appBarBackground = QColor::fromRgba(0xFF23272E);
    theme.appBarForeground = Qt::white;
    theme.appBarIcon = Qt::white;
    // The Material 3 large title.
    theme.appBarTitleSize = 22;
    theme.appBarTitleWeight = 400;
    return theme;
}

} // namespace AppThemes

QPalette AppTheme::palette() const
{
    const ColorScheme& s = colorScheme;
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, s.surfaceContainer);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.tertiary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::Light, s.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, s.surfaceContainerLow);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, s.shadow);
    // Disabled content: on-surface at 38 %, as Material draws it.
    const QColor disabled = withAlpha(s.onSurface, 97);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(s.onSurface, 31));
    return p;
}

QFont AppTheme::font() const
{
    QFont font = QApplication::font();
    // Qt falls back to the system's default family when Poppins is not installed.
    font.setFamilies({fontFamily});
    return font;
}

QString AppTheme::styleSheet() const
{
    const ColorScheme& s = colorScheme;
    return QStringLiteral(
               "QWidget#page { background-color: %1; }\n"
               "QWidget#appBar { background-color: %2; color: %3; border: none; }\n"
               "QWidget#appBar QLabel, QWidget#appBar QToolButton { color: %4; background: transparent; }\n"
               "QLabel#appBarTitle { color: %3; font-size: %5px; font-weight: %6; }\n"
               "QFrame[card=\"true\"] { background-color: %7; border-radius: 12px; }\n"
               "QToolTip { background-color: %8; color: %9; border: none; padding: 4px; }\n")
        .arg(css(pageBackground), css(appBarBackground), css(appBarForeground), css(appBarIcon))
        .arg(appBarTitleSize)
        .arg(appBarTitleWeight)
        .arg(css(s.surfaceContainerLow), css(s.inverseSurface), css(s.onInverseSurface));
}

void AppTheme::apply(QApplication& application) const
{
    application.setPalette(palette());
    application.setFont(font());
    application.setStyleSheet(styleSheet());
}
