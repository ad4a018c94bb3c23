/*
 * Turns the options into calls on RaisedButton, filling in defaults for absent ones, and keeps no
 * state of its own.
 */
#include "app/presentation/components/custom_button.h"

#include "app/config/app_colors.h"

CustomButton::CustomButton(const Options& options, QWidget* parent) : RaisedButton(options.onPressed, parent)
{
    setObjectName(QStringLiteral("customButton"));
    // The colour option affects the enabled look; the disabled colour stays appColor even when
    // another one is given.
    setSurface(options.color.value_or(appColor), appColor, std::nullopt);
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    setLabel(options.text, font, Qt::white);
    if (options.child)
        setChild(options.child);
    setSizes(options.minWidth.value_or(64), options.height.value_or(40));
}
