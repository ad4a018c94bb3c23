#pragma once

#include "app/presentation/components/raised_button.h"

// The labelled button: at least `width` wide (200 when absent), 40 high, the label centred in
// the given style (white, 12.5) on the given colour (the brand colour), with an optional
// border. Disabled (no tap action), it is the brand colour at half opacity.
class CustomTextButton : public RaisedButton {
    Q_OBJECT
public:
    struct TextStyle {
        std::optional<QColor> color;
        std::optional<qreal> pixelSize;
        std::optional<QFont::Weight> weight;
    };
    struct Options {
        std::optional<int> width;
        std::function<void()> onPressed;
        QString text;
        std::optional<TextStyle> style;
        std::optional<QColor> color;
        std::optional<QColor> borderColor;
    };

    explicit CustomTextButton(const Options& options, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
    Options m_options;
};
