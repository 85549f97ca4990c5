#pragma once
// A fresh directory under the system's temporary folder ($TMPDIR or /tmp;
// %TEMP% on Windows) for one test, removed with everything in it when the
// object goes out of scope. Its path is UTF-8 with forward slashes.

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // The path of name inside the directory.
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};
