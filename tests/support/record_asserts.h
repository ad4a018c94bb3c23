#pragma once

#include "app/data/models/record.h"

#include <QString>

// A fixture under tests/fixtures decoded as JSON (key order and number kinds kept).
rec::Json fixtureJson(const QString& name);

// Checks that two JSON values are the same, keys in the same order and numbers of the same kind
// (1 is not 1.0); on a difference it names the first key that differs.
void expectSameJson(const rec::Json& actual, const rec::Json& expected);

