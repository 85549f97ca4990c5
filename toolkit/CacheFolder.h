#pragma once
// Where a program keeps what it can always make again: $XDG_CACHE_HOME, or
// ~/.cache when it is unset, empty or relative, on POSIX; the local
// application data folder on Windows. A POSIX part and a Win32 part.

#include <filesystem>

// Empty when the system names none.
std::filesystem::path UserCacheFolder();
