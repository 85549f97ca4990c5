// The settings file: what it holds, how it is read at the boundary, and how
// it is replaced on disk.

#include "Settings.h"

#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Header() { return std::string(kSettingsHeader) + "\n"; }

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(Settings, EveryValueComesBackAsItWasWritten)
{
    Settings s;
    // Names a folder may have: spaces, '=', backslashes, a line break, UTF-8.
    s.templateName = "while asleep = 2 \\n\nčaj";
    s.device = "USB Audio: Front (hw:1,0)";
    s.placement = Rect{-40, 25, -40 + 700, 25 + 420};
    s.waits["while awake"] = {3, 9};
    s.waits["a b\\c\r"] = {100, 1};
    s.loudness = "-23 LUFS";
    std::string problem;
    const std::optional<Settings> back = ParseSettings(FormatSettings(s), problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, s);
    // One line a setting: a name's line break never splits it.
    const std::string text = FormatSettings(s);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
}

TEST(Settings, ReadsCommentsBlankLinesWindowsLineEndsAndSkipsUnknownKeys)
{
    std::string problem;
    const std::optional<Settings> s =
        ParseSettings(Header() + "# kept by hand\r\n\r\ncolour=blue\r\ntemplate=while asleep\r\nwaits=4 8 x\r\n", problem);
    ASSERT_TRUE(s) << problem;
    EXPECT_EQ(s->templateName, "while asleep");
    EXPECT_EQ(s->waits.at("x"), (Waits{4, 8}));
    EXPECT_FALSE(s->device || s->placement);
}

TEST(Settings, RefusesWhatIsNotItsOwnWellFormedFile)
{
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", "", "an empty file"},
        {"another program's", "[General]\nvolume=3\n", "not a settings file of this program"},
        {"a later format", "tallomir-settings 2\ntemplate=x\n", "written by another version of the program"},
        {"no '='", Header() + "template\n", "a line without '='"},
        {"letters in a wait", Header() + "waits=6x 16 a\n", "bad waits"},
        {"a plus sign", Header() + "waits=+6 16 a\n", "bad waits"},
        {"a wait beyond int", Header() + "waits=6 99999999999 a\n", "bad waits"},
        {"a wait missing", Header() + "waits=6 a\n", "bad waits"},
        {"no template to the waits", Header() + "waits=6 16 \n", "bad waits"},
        {"a bad escape", Header() + "template=a\\tb\n", "a bad template name"},
        {"a trailing backslash", Header() + "device=a\\\n", "a bad device name"},
        {"an empty name", Header() + "device=\n", "a bad device name"},
        {"a window of no width", Header() + "window=0 0 0 300\n", "a bad window place"},
        {"a window far off", Header() + "window=0 9999999 500 300\n", "a bad window place"},
        {"three numbers", Header() + "window=0 0 500\n", "a bad window place"},
        {"larger than any", Header() + "# " + std::string(kMaxSettingsBytes, 'x') + "\n",
         "larger than a settings file can be"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ParseSettings(c.text, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
}

TEST(Settings, LoadTellsAFirstStartFromAFileItCannotUse)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File(kSettingsFileName));
    std::string problem;
    EXPECT_EQ(LoadSettings(file, problem), Settings());
    EXPECT_EQ(problem, "");

    WriteAll(file, "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(LoadSettings(file, problem), Settings());
    EXPECT_NE(problem.find("not a settings file of this program"), std::string::npos) << problem;
    EXPECT_NE(problem.find(dir.File(kSettingsFileName)), std::string::npos) << problem;

    // A folder where the file should be cannot be read as one.
    fs::remove(file);
    fs::create_directory(file);
    problem.clear();
    EXPECT_EQ(LoadSettings(file, problem), Settings());
    EXPECT_NE(problem, "");
}

TEST(Settings, SaveReplacesTheWholeFileAndMakesItsFolder)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File("new folder/settings.conf"));
    Settings s;
    s.waits["while awake"] = {3, 9};
    std::string problem;
    ASSERT_TRUE(SaveSettings(file, s, problem)) << problem;
    s.templateName = "b";
    ASSERT_TRUE(SaveSettings(file, s, problem)) << problem;
    EXPECT_EQ(ReadAll(file), FormatSettings(s));
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(Settings, AFailedSaveLeavesTheOldFileWhole)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File("settings.conf"));
    WriteAll(file, Header() + "template=old\n");
    // The temporary file's name taken by a folder: the new contents have nowhere to go.
    fs::create_directory(Utf8Path(dir.File("settings.conf.new")));
    std::string problem;
    EXPECT_FALSE(SaveSettings(file, Settings{{}, "new", {}, {}, {}}, problem));
    EXPECT_NE(problem.find("Can't save the settings in"), std::string::npos) << problem;
    EXPECT_EQ(ReadAll(file), Header() + "template=old\n");
}

} // namespace
