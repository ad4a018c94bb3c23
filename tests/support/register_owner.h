#pragma once

// The register's one owner (CashRegisterSessionProvider) of the root that holds a screen.

#include "app/presentation/state/cash_register_session_provider.h"

class QWidget;

// Made when the root has not made it yet.
CashRegisterSessionProvider& registerOf(const QWidget& screen);
// Whether the owner is loading the session; false while the root has not made it (a screen in
// automatic mode asks for none).
bool registerLoading(const QWidget& screen);
