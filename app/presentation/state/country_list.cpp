/*
 * Fills the application's one country list on first need and picks the chosen entry by index. An
 * empty answer leaves the list unknown, so the next load() asks again.
 */
#include "app/presentation/state/country_list.h"

#include "app/data/requests/others_requests.h"
#include "app/data/requests/host_country.h"
#include "app/utils/globals.h"

#include <optional>
#include <utility>

namespace {

int selectedIndexOf(const std::vector<CountryModel>& list)
{
    // Two passes, so that the backend's country wins over an earlier default: default at 0,
    // backend's at 3, gives 3.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code == HostCountry::code())
            return int(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].isDefault)
            return int(i);
    return -1;
}

} // namespace

CountryList& CountryList::instance()
{
    static CountryList list;
    return list;
}

QCoro::Task<> CountryList::load()
{
    if (!m_countries.empty())
        co_return;
    std::optional<std::vector<CountryModel>> read = co_await OthersRequests::getCountryCodes();
    // A read that answered while another was on its way: the first list stays.
    if (!read || !m_countries.empty())
        co_return;
    // Found before the list is moved from, as it reads the entries.
    const int selected = selectedIndexOf(*read);
    put(std::move(*read), selected);
}

void CountryList::put(std::vector<CountryModel> list, int selected)
{
    m_countries = std::move(list);
    m_selected = selected;
}
