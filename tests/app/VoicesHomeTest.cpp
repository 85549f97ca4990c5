// The voices home: where it lies, how a new one is seeded from the demo, and
// that an existing one or an unusable place is never changed.

#include "TempDir.h"
#include "Utf8Path.h"
#include "VoicesHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#endif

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

// A path as the messages show it: UTF-8 (on Linux the bytes as they are).
std::string Shown(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// A file that cannot be read while the object lives: on Linux a link to
// nothing, on Windows a file held open that no one else may open.
class UnreadableFile {
public:
    explicit UnreadableFile(const fs::path& path)
    {
#ifdef _WIN32
        handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE) << Shown(path);
#else
        fs::create_symlink(path.parent_path() / "gone.wav", path);
#endif
    }
    ~UnreadableFile()
    {
#ifdef _WIN32
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
#endif
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

#ifdef _WIN32
    static constexpr const char* kReason = "Permission denied";
#else
    static constexpr const char* kReason = "No such file or directory";
#endif

private:
#ifdef _WIN32
    HANDLE handle = INVALID_HANDLE_VALUE;
#endif
};

struct VoicesHomeTest : ::testing::Test {
    TempDir dir;
    fs::path demo = Utf8Path(dir.Path()) / "demo";
    // Not ASCII: on Windows every path must go through the wide API.
    fs::path data = Utf8Path(dir.Path()) / Utf8Path("podatki ž");
    fs::path home = data / "tallomir";
    std::string problem;

    void SetUp() override
    {
        WriteFile(demo / "while awake/hello.wav", "RIFF hello");
        WriteFile(demo / "while awake/once-welcome.wav", "RIFF welcome");
        WriteFile(demo / "while asleep/rest.wav", "RIFF rest");
    }
};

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

// MinGW's library makes no links, and Windows lets only the privileged make them.
#ifndef _WIN32
TEST_F(VoicesHomeTest, AHomeThroughALinkToAFolderIsUsed)
{
    fs::create_directories(data);
    fs::create_directory_symlink(demo, home);
    EXPECT_TRUE(PrepareVoicesHome(home, demo, problem)) << problem;
}
#endif

TEST_F(VoicesHomeTest, AnUnusablePlaceEndsInAMessageAndIsLeftAlone)
{
    struct Case { const char* name; std::function<void()> make; fs::path home; const char* says; };
    const fs::path file = data / "a-file";
    const Case cases[] = {
        {"the home is a file", [&] { WriteFile(home, "notes"); }, home, "is not a folder"},
#ifndef _WIN32
        {"the home is a dangling link", [&] { fs::create_directories(data);
                                              fs::create_symlink(data / "gone", home); },
         home, "is not a folder"},
#endif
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
        EXPECT_NE(problem.find(Shown(c.home)), std::string::npos) << c.name << ": names the folder";
        EXPECT_EQ(Tree(data), before) << c.name;
    }
}

#ifndef _WIN32
// The environment names the voices home; one that names no usable place is
// refused with the variable that is wrong, and no folder is made anywhere.
TEST_F(VoicesHomeTest, AnEnvironmentWithoutAnAbsoluteHomeNamesWhatIsWrong)
{
    struct Case { const char* name; const char* xdgDataHome; const char* home; const char* says; };
    const Case cases[] = {
        {"relative HOME", nullptr, "voices", "HOME is not an absolute path (\"voices\")"},
        {"relative HOME and XDG_DATA_HOME", "data", "voices", "HOME is not an absolute path (\"voices\")"},
        {"relative XDG_DATA_HOME, no HOME", "data", nullptr,
         "XDG_DATA_HOME is not an absolute path (\"data\") and HOME is not set"},
        {"neither", nullptr, nullptr, "neither XDG_DATA_HOME nor HOME is set"},
    };
    struct Keep {
        std::string name;
        std::optional<std::string> value;
        ~Keep() { value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str()); }
    };
    const auto kept = [](const char* name) {
        const char* value = std::getenv(name);
        return Keep{name, value ? std::optional<std::string>(value) : std::nullopt};
    };
    const Keep keepHome = kept("HOME");
    const Keep keepData = kept("XDG_DATA_HOME");
    const fs::path start = fs::current_path();
    fs::current_path(dir.Path());
    for (const Case& c : cases) {
        c.xdgDataHome ? setenv("XDG_DATA_HOME", c.xdgDataHome, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        problem.clear();
        EXPECT_FALSE(EnterVoicesHome(problem)) << c.name;
        EXPECT_EQ(problem, "Tallomir cannot find its voices folder: " + std::string(c.says) + ".") << c.name;
        EXPECT_FALSE(fs::exists("voices") || fs::exists("data")) << c.name << ": nothing made here";
    }
    fs::current_path(start);
}
#endif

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
    const UnreadableFile broken(demo / "while awake/broken.wav");
    EXPECT_FALSE(PrepareVoicesHome(home, demo, problem));
    EXPECT_NE(problem.find(UnreadableFile::kReason), std::string::npos) << problem;
    EXPECT_NE(problem.find(Shown(home)), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(data) && !fs::is_empty(data)) << "left in " << Shown(data);
}

#ifdef _WIN32
// The place itself: Documents\Tallomir, seeded from demo\ beside the program.
// Wine links Documents to HOME, the test session's private one; a voices
// home that is there already (a real user's) is left alone and the test skipped.
TEST_F(VoicesHomeTest, OnWindowsDocumentsTallomirIsSeededFromTheDemoBesideTheProgramOnce)
{
    PWSTR documents = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents)));
    const fs::path documentsHome = fs::path(documents) / "Tallomir";
    CoTaskMemFree(documents);
    if (fs::exists(fs::symlink_status(documentsHome)))
        GTEST_SKIP() << "a voices home is there already: " << Shown(documentsHome);
    std::wstring program(MAX_PATH, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    const fs::path besideProgram = fs::path(program).parent_path() / "demo";
    ASSERT_FALSE(fs::exists(besideProgram)) << Shown(besideProgram);

    // Whatever the test made goes, and the working folder comes back.
    struct Restore {
        fs::path folder;
        std::vector<fs::path> made;
        ~Restore()
        {
            std::error_code ignored;
            fs::current_path(folder, ignored);
            for (const fs::path& path : made)
                fs::remove_all(path, ignored);
        }
    } restore{fs::current_path(), {documentsHome, besideProgram}};

    fs::copy(demo, besideProgram, fs::copy_options::recursive);
    ASSERT_TRUE(EnterVoicesHome(problem)) << problem;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), documentsHome)) << Shown(fs::current_path());
    EXPECT_EQ(Tree(documentsHome), Tree(demo));

    // The user's changes stay: a later start copies nothing.
    fs::remove_all(documentsHome / "while asleep");
    WriteFile(documentsHome / "while awake/mine.wav", "RIFF mine");
    const auto changed = Tree(documentsHome);
    ASSERT_TRUE(EnterVoicesHome(problem)) << problem;
    EXPECT_EQ(Tree(documentsHome), changed);
    // Windows removes no folder that is a working directory.
    fs::current_path(restore.folder);

    struct Case { const char* name; std::function<void()> make; const char* says; fs::path named; };
    const Case cases[] = {
        {"a file in the home's place", [&] { WriteFile(documentsHome, "notes"); }, "is not a folder", documentsHome},
        {"no demo beside the program", [&] { fs::remove_all(besideProgram); }, "demo voices are missing",
         besideProgram},
    };
    for (const Case& c : cases) {
        fs::remove_all(documentsHome);
        c.make();
        problem.clear();
        EXPECT_FALSE(EnterVoicesHome(problem)) << c.name;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
        EXPECT_NE(problem.find(Shown(c.named)), std::string::npos) << c.name << ": " << problem;
    }
    EXPECT_FALSE(fs::exists(documentsHome)) << "no home is made without the demo";
}
#endif

} // namespace
