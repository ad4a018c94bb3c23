#pragma once

#include <QStringList>

class QWidget;

// What a screen shows cut off or out of place, found from the widgets' geometry (never from
// pixels), one line per fault naming the widget by its objectName (else its class) and its text:
// - a one-line label, or a button's label, wider than the room it has (cut by its edges; a label
//   that elides on purpose, such as ElidedLabel, is not);
// - a shown widget that reaches outside its parent's rectangle (cut by it), except what scrolls
//   inside a scroll area;
// - a tab bar that must scroll, or a tab narrower than its label.
// Only widgets shown under top are looked at.
QStringList layoutFaults(QWidget* top);

// Whether a button that may not be pressed now looks different from the same button enabled:
// grabs button both ways (its enabled state is put back).
bool disabledLooksDifferent(QWidget* button);
