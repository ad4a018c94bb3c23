#pragma once

#include "app/main/app_startup.h"
