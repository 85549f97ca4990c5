#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

TempDir::TempDir()
{
#ifdef _WIN32
    // No mkdtemp: try fresh random names in the system's folder for temporary files.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("tallomir-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            const std::u8string name = candidate.generic_u8string();
            path.assign(name.begin(), name.end());
        }
    }
    if (path.empty())
        throw std::runtime_error("cannot create a temporary directory");
#else
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tallomir-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary directory from " + pattern);
    path = buffer.data();
#endif
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
