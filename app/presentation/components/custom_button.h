#pragma once

#include "app/presentation/components/raised_button.h"

#include <QWidget>

// The filled button of the forms: the child view when one is given, else the label in white.
// Disabled (no tap action), it keeps the brand colour.
class CustomButton : public RaisedButton {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onPressed;
        QWidget* child = nullptr;
        std::optional<QColor> color;  // the brand colour when absent
        QString text;
        std::optional<int> minWidth;  // the platform's when absent
        std::optional<int> height;    // 40 when absent
    };

    explicit CustomButton(const Options& options, QWidget* parent = nullptr);
};
