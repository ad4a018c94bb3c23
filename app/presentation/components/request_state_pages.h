#pragma once

#include "app/presentation/state/app_owners.h"

#include <functional>

class QStackedLayout;

// The first three pages of a view that draws the states of one request, in this order: nothing
// (before its first state), the loader centred, and the error view whose retry calls retry (and
// warns first when connectivity says the device is offline).
void addRequestStatePages(QStackedLayout* stack, OwnerRef<ConnectivityCubit> connectivity, std::function<void()> retry);
