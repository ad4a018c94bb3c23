#pragma once

#include "app/data/models/auth/country_model.h"

#include <qcoro/qcorotask.h>

#include <vector>

// The countries of the countries service (dialling rules, the default one), one list for the
// application, read once per process by whichever screen needs it first; the payment and sign-up
// pages read it here. The country chosen is the backend's country when the list holds it, else
// the service's default. Empty, none chosen, until a read has answered; a failed read changes
// nothing.
class CountryList {
public:
    static CountryList& instance();

    const std::vector<CountryModel>& countries() const { return m_countries; }
    // The chosen country's index in countries(), -1 when none is.
    int selectedIndex() const { return m_selected; }

    // Reads the list unless one is known.
    QCoro::Task<> load();
    // Puts this list in place with this country chosen (a list made here rather than read).
    void put(std::vector<CountryModel> list, int selected);
    // Forgets the list.
    void clear() { put({}, -1); }

private:
    CountryList() = default;

    std::vector<CountryModel> m_countries;
    int m_selected = -1;
};
