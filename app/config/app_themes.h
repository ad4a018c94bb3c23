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
// bar "appBar" with its title label "appBarTitle", a card is a QFrame with the property
// card=true and a text link a QPushButton with the property link=true. The style sheet also
// gives every text field a visible border, every push and tool button a focus ring in the
// theme's colours (no native focus frame), and scroll bars the theme's slim look.

// The kinds of transient message, each with colours that keep its text readable (4.5:1).
enum class MessageKind {
    standard, // the screen colours of the opposite theme
    success,  // white on green
    failure,  // white on red
    banner,   // the top banner: green, text in the inverse-surface colour
};

struct MessageColors {
    QColor background;
    QColor text;
};

struct AppTheme {
    ColorScheme colorScheme;
    QString fontFamily;
    QColor pageBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor appBarIcon;
    int appBarTitleSize = 0;   // pixels
    int appBarTitleWeight = 0; // CSS weight

    bool isNight() const { return colorScheme.brightness == ColorScheme::Brightness::dark; }
    // The ring around the control that has the keyboard focus.
    QColor focusRing() const { return colorScheme.onSurface; }
    // The fill and the border of text fields.
    QColor fieldBackground() const;
    QColor fieldBorder() const { return colorScheme.outline; }
    MessageColors messageColors(MessageKind kind) const;

    QPalette palette() const;
    QFont font() const;
    QString styleSheet() const;
    void apply(QApplication& application) const;
};

namespace AppThemes {

AppTheme day(const QColor& seed);
AppTheme night(const QColor& seed);
// The standard message: the screen colours of the opposite theme, whatever the seed.
MessageColors standardMessageColors(bool night);

} // namespace AppThemes
