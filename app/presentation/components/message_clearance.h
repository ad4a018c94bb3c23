#pragma once

// A button the bottom message follows (the cart's Sell, the tickets' Sell): the message is placed
// above it, never over it, so that its label stays readable while the message shows.
//
//   keepMessagesClear(sellButton);

#include <QVariant>
#include <QWidget>

inline constexpr char kKeepsMessagesClear[] = "keepsMessagesClear";

inline void keepMessagesClear(QWidget* button)
{
    button->setProperty(kKeepsMessagesClear, true);
}

inline bool keepsMessagesClear(const QWidget* widget)
{
    return widget->property(kKeepsMessagesClear).toBool();
}
