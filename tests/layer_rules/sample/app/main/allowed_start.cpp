#include "app/presentation/components/snack_bar.h"
