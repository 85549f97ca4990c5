// The POSIX listing against the system's own: its order, links, stray bytes.

#include "FindFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The vector keeps the order of the listing, which the maps would lose by sorting; they only
// answer lookups by name.
struct Listing {
    std::vector<std::string> names;
    std::map<std::string, bool> folder;
    std::map<std::string, bool> hidden;
};

Listing List(const std::string& pattern)
{
    Listing l;
    for (FindFile ff(pattern); ff; ff.Next()) {
        l.names.push_back(ff.GetName());
        l.folder[ff.GetName()] = ff.IsFolder();
        l.hidden[ff.GetName()] = ff.IsHidden();
    }
    return l;
}

TEST(PosixFindFile, ListsEveryEntryWithAttributesInTheSystemsOrder)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("findfile-" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / ".hiddendir");
    for (const char* name : {"a.wav", ".thumbs", "once-b.wav", "caf\xE9.wav"})
        std::ofstream(dir / name) << "x";
    fs::create_directory_symlink(dir / "sub", dir / "link-to-sub");
    fs::create_symlink(dir / "a.wav", dir / "link-to-a");

    // The order of readdir is unspecified, so the expected list is read from this same folder,
    // after the last entry is made, and is not sorted. It includes "." and "..".
    std::vector<std::string> system;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d))
        system.push_back(e->d_name);
    closedir(d);

    // The doubled slash must make no difference to the listing.
    const Listing l = List(dir.string() + "//*");
    EXPECT_EQ(l.names, system);
    EXPECT_TRUE(l.folder.at("sub"));
    EXPECT_TRUE(l.folder.at(".hiddendir"));
    // The system calls these two directories, but here they are not folders, so a caller
    // descending into folders does not loop.
    EXPECT_FALSE(l.folder.at("."));
    EXPECT_FALSE(l.folder.at(".."));
    EXPECT_FALSE(l.folder.at("a.wav"));
    // A link takes the kind of its target.
    EXPECT_TRUE(l.folder.at("link-to-sub"));
    EXPECT_FALSE(l.folder.at("link-to-a"));
    EXPECT_TRUE(l.hidden.at(".thumbs"));
    EXPECT_FALSE(l.hidden.at("a.wav"));
    EXPECT_EQ(l.folder.count("caf\xE9.wav"), 1u);
    fs::remove_all(dir);
}

} // namespace
