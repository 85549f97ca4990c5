/*
 * Wraps the file and folder calls the program needs, mostly straight over the Windows API. Failure
 * comes back as an empty path, a filled-in reason string, an error code or an empty optional; the
 * functions keep no state between calls.
 */
#include "Files.h"

#include <windows.h>

#include <shlobj.h>

namespace fs = std::filesystem;

fs::path UserFilesFolder(std::string& missing)
{
    // The folder a Windows user looks in for files of their own.
    PWSTR documents = nullptr;
    // KF_FLAG_CREATE makes the folder if it is not there yet. The returned string is the caller's
    // to free, so it is copied into a path before CoTaskMemFree, which accepts null.
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents));
    fs::path folder = found ? fs::path(documents) : fs::path();
    CoTaskMemFree(documents);
    if (folder.empty())
        missing = "Windows names no Documents folder";
    return folder;
}

fs::path ProgramFile()
{
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return {};
        // A truncated name returns the full buffer size, so only a smaller length proves the name
        // is whole; otherwise the buffer doubles, 260 to 520 and so on.
        if (length < program.size()) {
            program.resize(length);
            return program;
        }
        program.resize(program.size() * 2);
    }
}

std::error_code CopyToNewFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // With copy_options::none an existing target is an error and is left as it was.
    fs::copy_file(from, to, fs::copy_options::none, error);
    return error;
}

bool MakeNewFolder(const fs::path& prefix, fs::path& made, std::string& reason)
{
    std::error_code error;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        made = prefix;
        made += std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        // A false result without an error means the folder already exists, so the next number is
        // tried: process 4321 tries prefix4321-0, then prefix4321-1.
        if (fs::create_directory(made, error))
            return true;
        if (error)
            break;
    }
    reason = error ? error.message() : "no free name for a new folder";
    return false;
}

std::optional<FileStamp> StampOfFile(const fs::path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // Joins the 32-bit halves: high 1 and low 5 give 4294967301 bytes.
    return FileStamp{uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
                     static_cast<int64_t>(uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
                                          data.ftLastWriteTime.dwLowDateTime)};
}
