#include "app/presentation/components/theme_brightness.h"

#include <QApplication>
#include <QWidget>

bool isNightTheme(const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}
