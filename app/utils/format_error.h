#pragma once

#include <stdexcept>

namespace rec {

// Text that is not JSON, JSON of another shape than expected, or a date text that does not read.
// A JSON reader's message gives the position of the fault, never the text itself.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace rec
