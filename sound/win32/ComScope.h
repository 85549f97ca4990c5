#pragma once
// COM for the sound code's own calls: the thread's apartment joined for as
// long as a scope needs it, and interface pointers released with it.

#include <objbase.h>

#include <memory>

// The GUI thread's apartment is single-threaded (the log's accessibility
// object starts it so); a thread already in the other apartment can still
// make the calls, it is only not ours to leave.
class ComApartment {
public:
    ComApartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(result))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool Usable() const { return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE; }

private:
    HRESULT result;
};

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease>;

// PKEY_Device_FriendlyName: MinGW-w64 10's headers declare it, but its uuid
// library does not define it.
inline constexpr PROPERTYKEY kDeviceFriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
