#pragma once

#include "app/presentation/navigation/navigator.h"

// A tab screen of the main screen that answers the back request while it shows something of its
// own (a panel); otherwise the main screen answers it (its exit question).
class TabBackGuard : public BackGuard {
public:
    virtual bool answersBack() const = 0;
};
