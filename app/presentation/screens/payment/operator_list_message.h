#pragma once

#include "app/data/models/numeric_payment/operator_model.h"

#include <QString>

#include <optional>
#include <vector>

// What a mobile-money payment says when it has no operator to offer, in the active language:
// the list could not be read (none: no answer, or an answer that does not read), or the
// merchant's country has no operator (an empty list). Never the second for the first.
QString operatorListMessage(const std::optional<std::vector<OperatorModel>>& operators);
