// Windows: COM for the UI thread as a single-threaded apartment.
#include "platform/com_apartment.h"

#include <objbase.h>

namespace platform {

ComApartment::ComApartment()
{
    m_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}

} // namespace platform
