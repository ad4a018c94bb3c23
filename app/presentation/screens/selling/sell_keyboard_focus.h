#pragma once

class SellProductsScreen;

// Where the keyboard focus rests on the selling screen. A scanner types its code and an Enter:
// a button left with the focus would be pressed at every scan. So whenever the screen comes to
// the front (its tab shown, a page, dialog or sheet over it gone, the printer sheet or the
// sale-status overlay gone) and the focus is not in one of its text fields, the focus goes to the
// screen itself. The screen takes the focus from a click and from here, never from Tab, and
// draws no focus ring.
namespace SellKeyboardFocus {

// Follows the screen's showing and the navigator above it; once, when the screen is made.
void install(SellProductsScreen& screen);

// On the next turn (after the navigator has placed the focus): the focus goes to the screen,
// unless something covers it or the focus is in one of its text fields.
void rest(SellProductsScreen& screen);

} // namespace SellKeyboardFocus
