/*
 * Makes a label without a parent, for the caller to place or own; it starts from the label's own
 * font and palette, so family and other colours stay.
 */
#include "app/presentation/components/styled_label.h"

#include <QLabel>

QLabel* styledLabel(const QString& objectName, int pixelSize, QFont::Weight weight, std::optional<QColor> color, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}
