/*
 * Tells typing widgets by class name, subclasses included; a null widget gives false.
 */
#include "app/presentation/components/text_input.h"

#include <QWidget>

bool isTextInput(const QWidget* widget)
{
    return widget && (widget->inherits("QLineEdit") || widget->inherits("QTextEdit")
                      || widget->inherits("QPlainTextEdit") || widget->inherits("QAbstractSpinBox"));
}
