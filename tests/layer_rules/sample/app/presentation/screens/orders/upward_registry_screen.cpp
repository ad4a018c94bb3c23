#include "app/main/root_registry.h"
