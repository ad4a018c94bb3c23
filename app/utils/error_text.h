#pragma once

#include <QString>

#include <exception>

// The text of a caught exception, for log lines: what() of a standard exception, a fixed text
// for anything else.
QString errorText(std::exception_ptr error);
