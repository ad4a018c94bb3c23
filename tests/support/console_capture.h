#pragma once

#include <QString>

// Captures what the process writes to standard output (the console log channel) while it lives,
// by pointing file descriptor 1 at a temporary file. The captured text is written back to the
// real standard output when the capture ends, so nothing is lost from the test run's output.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    QString text() const;

private:
    int m_savedStdout = -1;
    int m_file = -1;
};
