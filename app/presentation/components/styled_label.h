#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;

// A label named objectName with the text in the given pixel size and weight, and in color when
// given (the theme's text colour otherwise).
QLabel* styledLabel(const QString& objectName, int pixelSize, QFont::Weight weight, std::optional<QColor> color = {},
                    const QString& text = {});
