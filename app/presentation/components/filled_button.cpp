/*
 * Gives a push button its whole look, hover and focus included, through one style sheet built from
 * the given colour.
 */
#include "app/presentation/components/filled_button.h"

#include <QPushButton>

QPushButton* filledButton(const QString& objectName, const QString& text, const QIcon& icon, const QColor& color)
{
    // Made without a parent: the caller puts it in a layout or under a widget, which then owns it.
    auto* button = new QPushButton(icon, text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setIconSize(QSize(18, 18));
    // The transparent border carries the theme's focus ring.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid transparent; border-radius: 10px;"
                                         " padding: 0 18px; font-weight: 600; font-size: 14px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:focus { border-color: palette(window-text); }")
                              .arg(color.name(), color.darker(110).name()));
    return button;
}
