#include "app/main/root_registry.h"
#include "app/presentation/state/holder_with_screen.h"
