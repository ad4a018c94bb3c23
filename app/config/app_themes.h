#pragma once

#include "app/config/color/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

// One complete look of the application: the colour scheme generated from the seed colour, the
// fixed page and app-bar colours, and the font. apply() installs it as the application's
// palette, font and style sheet, so widgets take their colours from it.
//
// Style-sheet hooks for the shared components: a page's root widget is named "page", the app
// bar "appBar" with its title label "appBarTitle", and a card is a QFrame with the property
// card=true.
struct AppTheme {
    ColorScheme colorScheme;
    QString fontFamily;
    QColor pageBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor appBarIcon;
    int appBarTitleSize = 0;   // pixels
    int appBarTitleWeight = 0; // CSS weight

    QPalette palette() const;
    QFont font() const;
    QString styleSheet() const;
    void apply(QApplication& application) const;
};

namespace AppThemes {

AppTheme day(const QColor& seed);
AppTheme night(const QColor& seed);

} // namespace AppThemes
