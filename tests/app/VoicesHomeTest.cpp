// The voices home: where it lies, how a new one is seeded from the demo, and
// that an existing one or an unusable place is never changed.

#include "TempDir.h"
#include "VoicesHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file under `root` with its content, keyed by its relative path.
std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            tree[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

struct VoicesHomeTest : ::testing::Test {
    TempDir dir;
    fs::path demo = fs::path(dir.Path()) / "demo";
    fs::path data = fs::path(dir.Path()) / "data";
    fs::path home = data / "tallomir";
    std::string problem;

    void SetUp() override
    {
        WriteFile(demo / "while awake/hello.wav", "RIFF hello");
        WriteFile(demo / "while awake/once-welcome.wav", "RIFF welcome");
        WriteFile(demo / "while asleep/rest.wav", "RIFF rest");
    }
};

TEST(VoicesHomePath, FollowsXdgDataHomeAndFallsBackToTheHomeFolder)
{
    struct Case { const char* xdg; const char* home; const char* expected; };
    const Case cases[] = {
        {"/data", "/home/ana", "/data/tallomir"},
        {nullptr, "/home/ana", "/home/ana/.local/share/tallomir"},
        {"", "/home/ana", "/home/ana/.local/share/tallomir"},
        {"relative/data", "/home/ana", "/home/ana/.local/share/tallomir"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoicesHomePath(c.xdg, c.home).string(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

TEST_F(VoicesHomeTest, ANewHomeIsCreatedWithACopyOfTheDemoAndNothingElseNearIt)
{
    ASSERT_TRUE(PrepareVoicesHome(home, demo, problem)) << problem;
    EXPECT_EQ(Tree(home), Tree(demo));
    // The seeding folder was renamed into place, not left beside it.
    EXPECT_EQ(Tree(data).size(), Tree(demo).size() + 1);
}

TEST_F(VoicesHomeTest, AnExistingHomeIsUsedAsItIs)
{
    // The user removed a demo template and added a voice of their own.
    WriteFile(home / "while awake/mine.wav", "RIFF mine");
    const auto before = Tree(home);
    ASSERT_TRUE(PrepareVoicesHome(home, demo, problem)) << problem;
    ASSERT_TRUE(PrepareVoicesHome(home, demo, problem)) << problem;
    EXPECT_EQ(Tree(home), before);

    // Even an empty one: the demo comes only with a new home.
    fs::remove_all(home);
    fs::create_directories(home);
    ASSERT_TRUE(PrepareVoicesHome(home, demo, problem)) << problem;
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(VoicesHomeTest, AHomeThroughALinkToAFolderIsUsed)
{
    fs::create_directories(data);
    fs::create_directory_symlink(demo, home);
    EXPECT_TRUE(PrepareVoicesHome(home, demo, problem)) << problem;
}

TEST_F(VoicesHomeTest, AnUnusablePlaceEndsInAMessageAndIsLeftAlone)
{
    struct Case { const char* name; std::function<void()> make; fs::path home; const char* says; };
    const fs::path file = data / "a-file";
    const Case cases[] = {
        {"the home is a file", [&] { WriteFile(home, "notes"); }, home, "is not a folder"},
        {"the home is a dangling link", [&] { fs::create_directories(data);
                                              fs::create_symlink(data / "gone", home); },
         home, "is not a folder"},
        {"a file stands where a parent folder should be", [&] { WriteFile(file, "notes"); },
         file / "tallomir", "could not create its voices folder"},
    };
    for (const Case& c : cases) {
        fs::remove_all(data);
        c.make();
        const auto before = Tree(data);
        problem.clear();
        EXPECT_FALSE(PrepareVoicesHome(c.home, demo, problem)) << c.name;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
        EXPECT_NE(problem.find(c.home.string()), std::string::npos) << c.name << ": names the folder";
        EXPECT_EQ(Tree(data), before) << c.name;
    }
}

TEST_F(VoicesHomeTest, MissingDemoVoicesAreReportedAndNoHomeIsMade)
{
    EXPECT_FALSE(PrepareVoicesHome(home, demo / "gone", problem));
    EXPECT_NE(problem.find("demo voices are missing"), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(home));
}

// A copy that fails half way (here on a file that cannot be read; a full disk
// takes the same path) leaves neither a half-filled home nor the seeding folder.
TEST_F(VoicesHomeTest, AFailedCopyLeavesNothingBehind)
{
    fs::create_symlink(demo / "gone.wav", demo / "while awake/broken.wav");
    EXPECT_FALSE(PrepareVoicesHome(home, demo, problem));
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(data) && !fs::is_empty(data)) << "left in " << data;
}

} // namespace
