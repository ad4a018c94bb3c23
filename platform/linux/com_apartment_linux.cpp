// Linux has no COM: the apartment is empty.
#include "platform/com_apartment.h"

namespace platform {

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

} // namespace platform
