#pragma once

#include <QString>

// Key presses as the window system delivers them, with their times, to the focused widget (the
// window's when none): a keyboard-wedge scanner types a code a few milliseconds a key and ends
// it with Enter; a person types far slower. The times go on from one call to the next.
namespace KeyboardWedge {

// code then Enter, gapMs apart.
void scan(const QString& code, int gapMs = 8);
// text, gapMs apart, no Enter.
void type(const QString& text, int gapMs = 250);
// One Enter, gapMs after the last key.
void enter(int gapMs = 250);

} // namespace KeyboardWedge
