#pragma once

#include "app/presentation/screens/selling/cart_panel.h"
#include "app/data/permissions.h"
