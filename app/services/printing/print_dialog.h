#pragma once

#include <QString>

#include <optional>

class QWidget;

// The OS print dialog, asked which printer a document goes to. Tests put their own in, so that
// no window has to be answered.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // The printer the person chose, none when they cancelled.
    virtual std::optional<QString> choosePrinter(QWidget* parent) = 0;

    // The dialog in use; setCurrent(nullptr) puts the system's back.
    static PrintDialog& current();
    static void setCurrent(PrintDialog* dialog);
};
