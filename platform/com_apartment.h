#pragma once

namespace platform {

// COM for the UI thread as a single-threaded apartment, for as long as the object lives.
// Where there is no COM (Linux) it does nothing.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_initialised = false;
};

} // namespace platform
