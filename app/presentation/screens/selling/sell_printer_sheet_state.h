#pragma once

// Whether the printer sheet covers the selling screen after a sale, and whether its print of the
// last sale runs (its button waits meanwhile). Each flag has one writer here: the sale that
// offers the sheet, and the sheet's own actions.
class SellPrinterSheetState {
public:
    bool shown() const { return m_shown; }
    void show() { m_shown = true; }
    void hide() { m_shown = false; }
    // The sheet's print of the last sale runs.
    bool printing() const { return m_printing; }
    void setPrinting(bool on) { m_printing = on; }

private:
    bool m_shown = false;
    bool m_printing = false;
};
