/*
 * Calls a theme night when its window colour's lightness is below one half; without a widget the
 * application's palette decides.
 */
#include "app/presentation/components/theme_brightness.h"

#include <QApplication>
#include <QWidget>

bool isNightTheme(const QWidget* widget)
{
    return isNightTheme(widget ? widget->palette() : QApplication::palette());
}

bool isNightTheme(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}
