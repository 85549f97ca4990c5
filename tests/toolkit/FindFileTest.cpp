// The listing on both systems: every match from the first, which need not be
// "." (a drive's root lists none, nor does a pattern such as "*.wav"), and
// names beyond the Basic Multilingual Plane.

#include "FindFile.h"
#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// A four-byte character: two UTF-16 units on Windows.
const std::string kSmile = "\xF0\x9F\x98\x80 smile.wav";

TEST(FindFile, ListsEveryMatchFromTheFirst)
{
    const TempDir dir;
    const fs::path root = Utf8Path(dir.Path());
    fs::create_directory(root / "sub.wav");
    for (const std::string& name : {std::string("a.wav"), kSmile, std::string("notes.txt")})
        std::ofstream(root / Utf8Path(name)) << "x";

    // Each name found, whether it is a folder.
    using Found = std::map<std::string, bool>;
    struct Case { std::string pattern; Found expected; };
    const Case cases[] = {
        {dir.File("a.wav"), {{"a.wav", false}}},
        {dir.File(kSmile), {{kSmile, false}}},
        {dir.Path() + "//*.wav", {{"a.wav", false}, {kSmile, false}, {"sub.wav", true}}},
        {dir.Path() + "/*", {{".", false}, {"..", false}, {"a.wav", false}, {kSmile, false},
                            {"notes.txt", false}, {"sub.wav", true}}},
        {dir.File("none-*.wav"), {}},
    };
    for (const Case& c : cases) {
        Found found;
        for (FindFile ff(c.pattern); ff; ff.Next())
            EXPECT_TRUE(found.emplace(ff.GetName(), ff.IsFolder()).second) << c.pattern << ": " << ff.GetName();
        EXPECT_EQ(found, c.expected) << c.pattern;
    }
}

TEST(FindFile, MissingFolderFindsNothing)
{
    FindFile ff;
    EXPECT_FALSE(ff.Search(TempDir().File("gone") + "//*"));
    EXPECT_FALSE(ff);
}

} // namespace
