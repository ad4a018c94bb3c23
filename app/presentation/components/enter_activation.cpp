/*
 * Turns an Enter key press into a click on the focused button, except for widgets marked as layout
 * controls through a dynamic property.
 */
#include "app/presentation/components/enter_activation.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

bool activateOnEnter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The keypad's Enter carries KeypadModifier, so that one is let through; repeats are refused
    // so that a held key clicks once.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible() || isLayoutControl(button))
        return false;
    button->click();
    return true;
}

void markLayoutControl(QWidget* control)
{
    if (control)
        control->setProperty("layoutControl", true);
}

bool isLayoutControl(const QWidget* widget)
{
    return widget && widget->property("layoutControl").toBool();
}
