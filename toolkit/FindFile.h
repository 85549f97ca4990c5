#pragma once
// Directory listing in the order the system reports it. A pattern is a folder
// path followed by a wildcard name ("voices//*", "*"); names are the bytes the
// file system holds.

#include <string>

class FindFile {
public:
    FindFile() = default;
    explicit FindFile(const std::string& pattern) { Search(pattern); }
    ~FindFile() { Close(); }
    FindFile(const FindFile&) = delete;
    FindFile& operator=(const FindFile&) = delete;

    // True when the folder could be listed and an entry matches.
    bool Search(const std::string& pattern);
    bool Next();
    void Close();
    explicit operator bool() const { return found; }

    const std::string& GetName() const { return name; }
    bool IsDirectory() const { return directory; }
    // A directory other than "." and "..".
    bool IsFolder() const;
    bool IsHidden() const { return !name.empty() && name[0] == '.'; }

private:
    bool Match();

    void* dir = nullptr;  // the system's listing (a DIR*, a find handle), kept out of the header
    std::string folder;
    std::string wildcard;
    std::string name;
    bool directory = false;
    bool found = false;
};
