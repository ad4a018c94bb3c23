/*
 * Asks the OS print dialog for a printer's name, through an instance that can be replaced:
 * current() gives the dialog installed with setCurrent, or else one system dialog built at its
 * first use.
 */
#include "app/services/printing/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

class SystemPrintDialog final : public PrintDialog {
public:
    std::optional<QString> choosePrinter(QWidget* parent) override
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted || printer.printerName().isEmpty())
            return std::nullopt;
        return printer.printerName();
    }
};

// Not owned: an installed dialog must live until setCurrent replaces it.
PrintDialog* g_current = nullptr;

} // namespace

PrintDialog& PrintDialog::current()
{
    static SystemPrintDialog system;
    return g_current ? *g_current : system;
}

void PrintDialog::setCurrent(PrintDialog* dialog)
{
    g_current = dialog;
}
