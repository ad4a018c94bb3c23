#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <functional>

// What a screen state keeps of the widgets its layout makes, so that its code can move focus,
// scroll or validate a form without owning the widgets. The layout sets the pointer when it
// builds the widget; an action on a handle whose widget is gone does nothing.

// Keyboard focus of one field.
struct FocusNode {
    QPointer<QWidget> widget;

    void requestFocus() const
    {
        if (widget)
            widget->setFocus(Qt::OtherFocusReason);
    }
    bool hasFocus() const { return widget && widget->hasFocus(); }
};

// Scrolling of one scrolled row or list.
struct ScrollController {
    QPointer<QAbstractScrollArea> view;

    void jumpTo(int offset) const
    {
        if (view)
            view->horizontalScrollBar()->setValue(offset);
    }
};

// The validation of one form: the dialog that shows the form sets validate; true when every
// field is valid (and the errors are shown).
struct FormKey {
    std::function<bool()> validate;

    bool currentValidate() const { return validate ? validate() : true; }
};
