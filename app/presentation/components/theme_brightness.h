#pragma once

class QWidget;

// Whether the theme in force for widget is the night theme (its window colour is dark).
bool isNightTheme(const QWidget* widget);
