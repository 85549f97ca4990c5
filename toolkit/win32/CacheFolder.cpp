/*
 * Asks the shell for the user's local application data folder, creating it if absent; on failure
 * the path is empty.
 */
#include "CacheFolder.h"

#include <windows.h>

#include <shlobj.h>

std::filesystem::path UserCacheFolder()
{
    PWSTR local = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local));
    std::filesystem::path folder = found ? std::filesystem::path(local) : std::filesystem::path();
    CoTaskMemFree(local);
    return folder;
}
