#pragma once

class QPalette;
class QWidget;

// Whether the theme in force for widget is the night theme (its window colour is dark).
bool isNightTheme(const QWidget* widget);
// The same for a palette (what a delegate paints with).
bool isNightTheme(const QPalette& palette);
