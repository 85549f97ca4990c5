#include "UserFolders.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

fs::path KnownFolder(REFKNOWNFOLDERID id, const char* name, std::string& missing)
{
    PWSTR found = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &found)))
        folder = fs::path(found) / L"Tallomir";
    CoTaskMemFree(found);
    if (folder.empty())
        missing = std::string("Windows names no ") + name + " folder";
    return folder;
}

std::string SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.'))
        wide.pop_back();
    if (wide.empty())
        return "system error " + std::to_string(code);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

} // namespace

fs::path SettingsFolder(std::string& missing) { return KnownFolder(FOLDERID_RoamingAppData, "application data", missing); }

fs::path LogFolder(std::string& missing) { return KnownFolder(FOLDERID_LocalAppData, "local application data", missing); }

bool ReplaceFileContents(const fs::path& path, const std::string& contents, std::string& reason)
{
    fs::path temporary = path;
    temporary += L".new";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemMessage(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
              written == contents.size() && FlushFileBuffers(file);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (ok && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = GetLastError();
    }
    if (ok)
        return true;
    reason = SystemMessage(error);
    DeleteFileW(temporary.c_str());
    return false;
}

std::FILE* OpenForAppend(const fs::path& path) { return _wfopen(path.c_str(), L"ab"); }
