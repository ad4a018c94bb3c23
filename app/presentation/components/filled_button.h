#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPushButton;

// A button filled with color, white text (weight 600, 14) after the icon, corners of 10, at
// least 42 high: the actions of the full-page messages (error page, update card).
QPushButton* filledButton(const QString& objectName, const QString& text, const QIcon& icon, const QColor& color);
