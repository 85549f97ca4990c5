#include "CacheFolder.h"

#include <cstdlib>

std::filesystem::path UserCacheFolder()
{
    // A relative XDG_CACHE_HOME is invalid and is ignored, as the XDG rules say.
    const char* xdgCacheHome = std::getenv("XDG_CACHE_HOME");
    if (xdgCacheHome && xdgCacheHome[0] == '/')
        return xdgCacheHome;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".cache";
    return {};
}
