/*
 * Draws random names until create_directory makes a new one, keeps its path as UTF-8 text, and
 * deletes the tree at the end.
 */
#include "TempDir.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // A name nobody else holds: create_directory says whether it was new.
    static constexpr int kTries = 100;
    const fs::path base = fs::temp_directory_path();
    std::random_device random;
    for (int i = 0; i < kTries; ++i) {
        const fs::path candidate = base / ("tallomir-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            const std::u8string utf8 = candidate.generic_u8string();
            path.assign(utf8.begin(), utf8.end());
            return;
        }
        // A directory that already exists gives false without an error, so the loop tries another
        // name; a real error ends it at once.
        if (error)
            throw std::runtime_error("cannot create a temporary directory in " + base.string() + ": " +
                                     error.message());
    }
    throw std::runtime_error("cannot find a free temporary directory name in " + base.string());
}

TempDir::~TempDir()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(fs::path(std::u8string(path.begin(), path.end())), ignored);
}
