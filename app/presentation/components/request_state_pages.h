#pragma once

#include <functional>

class QStackedLayout;

// The first three pages of a view that draws the states of one request, in this order: nothing
// (before its first state), the loader centred, and the error view whose retry calls retry.
void addRequestStatePages(QStackedLayout* stack, std::function<void()> retry);
