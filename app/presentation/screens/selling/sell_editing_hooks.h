#pragma once

class SellProductsScreen;

// Joins the cart line dialogs, the save and saved-carts dialogs and the register opening and
// closing to the selling screen's controls.
void installCartAndRegisterHooks(SellProductsScreen& screen);
