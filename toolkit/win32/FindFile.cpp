#include "FindFile.h"
#include "Win32.h"

namespace {

// The handle FindFirstFileW gives, or nothing: FindFile keeps it as a void*.
HANDLE Handle(void* dir) { return static_cast<HANDLE>(dir); }

} // namespace

bool FindFile::Search(const std::string& pattern)
{
    Close();
    found = false;
    WIN32_FIND_DATAW data;
    // The system reads the wildcard itself, and takes a doubled separator as one.
    const HANDLE first = FindFirstFileExW(Wide(pattern).c_str(), FindExInfoBasic, &data,
                                          FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE)
        return false;
    dir = first;
    name = Utf8(data.cFileName);
    directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found = true;
    return true;
}

bool FindFile::Next()
{
    found = false;
    if (!dir)
        return false;
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(Handle(dir), &data)) {
        Close();
        return false;
    }
    name = Utf8(data.cFileName);
    directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found = true;
    return true;
}

bool FindFile::IsFolder() const
{
    return found && directory && name != "." && name != "..";
}

void FindFile::Close()
{
    if (dir)
        FindClose(Handle(dir));
    dir = nullptr;
}
