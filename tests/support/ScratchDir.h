#pragma once
// A fresh temporary folder that becomes the current directory for the life
// of a test, with helpers to put files and folders in it.

#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class ScratchDir {
public:
    ScratchDir() : path(dir.Path()), previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }

    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        // A test may have taken the folder's permissions away.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    }

    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Paths are relative to the scratch folder, in UTF-8 (raw bytes on Linux).
    static void Folder(const std::string& relative) { std::filesystem::create_directories(Utf8Path(relative)); }

    static void File(const std::string& relative, const std::string& bytes = "x")
    {
        std::ofstream out(Utf8Path(relative), std::ios::binary);
        out << bytes;
        if (!out)
            ADD_FAILURE() << "cannot write " << relative;
    }

    const std::filesystem::path& Path() const { return path; }

private:
    TempDir dir;  // declared first: removed last, after the way back out
    std::filesystem::path path;
    std::filesystem::path previous;
};
