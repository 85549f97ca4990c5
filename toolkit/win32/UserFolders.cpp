/*
 * Finds the user's settings and log folders, replaces a file's contents as a whole, and
 * coordinates programs that share files. A save goes to a new file beside the target, which is
 * then renamed over it. FileUpdateLock holds a separate lock file open without sharing for as long
 * as the object lives. Writers of an open file are told apart by byte-range locks instead:
 * MarkAsWriter locks one byte chosen by process id, and OthersWrite probes the bytes of all other
 * ids.
 */
#include "UserFolders.h"

#include <windows.h>

#include <io.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <random>

namespace fs = std::filesystem;

namespace {

// On failure the returned path is empty and missing says which folder; on success missing is left
// untouched. The folder is only named here, not created.
fs::path KnownFolder(REFKNOWNFOLDERID id, const char* name, std::string& missing)
{
    PWSTR found = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &found)))
        folder = fs::path(found) / L"Tallomir";
    // Runs after failure too; freeing a null pointer does nothing.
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
    // System messages usually end in a full stop and a line break, which would look wrong inside a
    // longer sentence: "Access is denied.\r\n" becomes "Access is denied".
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

fs::path FileBehindLinks(const fs::path& path)
{
    // Links are rare here and need rights to make; they are replaced as files.
    return path;
}

// Until the final rename the target keeps its old contents, so a failed write leaves it as it was.
// On failure reason holds the system's message.
bool ReplaceFileContents(const fs::path& path, const std::string& contents, std::string& reason)
{
    // A name of this save's own; CREATE_NEW keeps it ours.
    std::random_device random;
    fs::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        wchar_t suffix[32];
        swprintf(suffix, 32, L".%08x%08x.new", random(), random());
        temporary = path;
        // The suffix is appended to the full name, so the new file lies in the target's folder and
        // the rename stays on one volume.
        temporary += suffix;
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another draw; any other error would come back for
        // each name.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemMessage(GetLastError());
        return false;
    }
    DWORD written = 0;
    // The data is flushed before the rename, so that the new name does not come to stand for
    // contents still waiting in the cache.
    bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
              written == contents.size() && FlushFileBuffers(file);
    // Read before CloseHandle, which may overwrite the thread's last error.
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

FileUpdateLock::FileUpdateLock(const fs::path& file)
{
    // A file of its own beside the settings, open to one program at a time
    // and gone when the last handle closes.
    fs::path lock = file;
    lock += L".lock";
    constexpr DWORD kStepMs = 5;
    // Tries at least once, then every kStepMs until kWaitMs is used up. waited counts only the
    // sleeps asked for, so the real wait can be longer.
    for (DWORD waited = 0;; waited += kStepMs) {
        const HANDLE h = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle = h;
            return;
        }
        const DWORD error = GetLastError();
        // Access denied is retried as well: Windows reports it while a lock file marked for
        // deletion is still closing.
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || waited >= kWaitMs) {
            problem = error == ERROR_SHARING_VIOLATION ? "another program kept it locked" : SystemMessage(error);
            return;
        }
        Sleep(kStepMs);
    }
}

FileUpdateLock::~FileUpdateLock()
{
    if (handle)
        CloseHandle(static_cast<HANDLE>(handle));
}

namespace {

// Each writer's mark is one byte at this offset plus its process id.
constexpr uint64_t kWriterMarks = uint64_t{1} << 40;
constexpr uint64_t kWriterMarkSpan = uint64_t{1} << 32;

// The 64-bit start and length are split into the halves the system call takes. Without
// LOCKFILE_FAIL_IMMEDIATELY in flags the call waits for the range.
bool Lock(HANDLE file, uint64_t start, uint64_t length, DWORD flags)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(start);
    at.OffsetHigh = static_cast<DWORD>(start >> 32);
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, static_cast<DWORD>(length),
                      static_cast<DWORD>(length >> 32), &at);
}

void Unlock(HANDLE file, uint64_t start, uint64_t length)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(start);
    at.OffsetHigh = static_cast<DWORD>(start >> 32);
    UnlockFileEx(file, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at);
}

HANDLE Handle(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

// Free when this program can lock it itself; unlocked again at once.
bool Free(HANDLE file, uint64_t start, uint64_t length)
{
    if (length == 0)
        return true;
    if (!Lock(file, start, length, LOCKFILE_FAIL_IMMEDIATELY))
        return false;
    Unlock(file, start, length);
    return true;
}

} // namespace

// The mark stays until the file is closed or the process ends.
void MarkAsWriter(std::FILE* file) { Lock(Handle(file), kWriterMarks + GetCurrentProcessId(), 1, LOCKFILE_FAIL_IMMEDIATELY); }

bool OthersWrite(std::FILE* file)
{
    const HANDLE handle = Handle(file);
    const uint64_t mine = GetCurrentProcessId();
    // The own byte is left out, because an exclusive lock also refuses a second lock from the same
    // process. For process 1000 the probes cover 1000 bytes below its mark and 2^32 - 1001 above
    // it.
    return !Free(handle, kWriterMarks, mine) || !Free(handle, kWriterMarks + mine + 1, kWriterMarkSpan - mine - 1);
}
