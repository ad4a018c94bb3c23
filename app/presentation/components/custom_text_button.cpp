#include "app/presentation/components/custom_text_button.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/theme_brightness.h"

#include <QEvent>

CustomTextButton::CustomTextButton(const Options& options, QWidget* parent)
    : RaisedButton(options.onPressed, parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("customTextButton"));
    QColor halfBrand = appColor;
    halfBrand.setAlphaF(0.5);
    setSurface(options.color.value_or(appColor), halfBrand, options.borderColor);
    setSizes(options.width.value_or(200), 40);
    applyStyle();
}

void CustomTextButton::applyStyle()
{
    const TextStyle style = m_options.style.value_or(TextStyle{Qt::white, 12.5, std::nullopt});
    QFont font = this->font();
    // Sizes are logical pixels; a fractional one goes through points (96 px = 72 pt).
    font.setPointSizeF(style.pixelSize.value_or(14.0) * 72.0 / 96.0);
    if (style.weight)
        font.setWeight(*style.weight);
    // White under the light theme; under the dark one, the theme's text colour unless the style
    // names its own.
    const QColor color = style.color.value_or(isNightTheme(this) ? palette().color(QPalette::ButtonText) : QColor(Qt::white));
    setLabel(m_options.text, font, color);
}

void CustomTextButton::changeEvent(QEvent* event)
{
    RaisedButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
}
