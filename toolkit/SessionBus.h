#pragma once
// Whether a session bus is there to be used: without an address libdbus
// would launch a bus of its own for us; the program asks only for one that is there.

#include <cstdlib>
#include <filesystem>

inline bool SessionBusIsThere()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}
