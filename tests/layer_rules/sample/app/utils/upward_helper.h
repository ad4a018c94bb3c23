#pragma once

#include "app/data/models/record.h"
