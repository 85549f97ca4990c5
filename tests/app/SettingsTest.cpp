// The settings file: what it holds, how it is read at the boundary, how a
// save writes only what changed, and how the file is replaced on disk.

#include "Settings.h"

#include "RegularFile.h"
#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Key = SettingsChange::Key;

// The folder whose section the tests read and write. It appears literally in the expected texts as
// folder=/home/me/voices, so changing it here means changing those strings too.
constexpr const char* kFolder = "/home/me/voices";

std::string Header() { return std::string(kSettingsHeader) + "\n"; }

// Binary mode keeps every byte, so a changed line end or a stray mark shows up in the comparison.
// A file that can't be opened reads as an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary destroyed at the end of the statement, so the bytes are flushed and
// the file is closed before the caller goes on to load or save it. Whatever the file held before
// is truncated.
void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The text after each of the changes in turn, as saves write them.
std::string Written(std::string text, const Settings& s, const std::vector<SettingsChange>& changes,
                    std::string_view folder = kFolder)
{
    // Each change is applied to the text the one before it produced, as successive saves would do.
    // A refused change is recorded as a failure and leaves the text as it was, so the remaining
    // changes are still tried.
    for (const SettingsChange& change : changes) {
        std::string problem;
        const std::optional<std::string> next = UpdateSettingsText(text, folder, s, change, problem);
        EXPECT_TRUE(next) << problem;
        text = next.value_or(text);
    }
    return text;
}

TEST(Settings, EveryValueComesBackAsItWasWritten)
{
    Settings s;
    // Names a folder may have: spaces, '=', backslashes, a line break, UTF-8.
    s.templateName = "while asleep = 2 \\n\nčaj";
    s.device = "USB Audio: Front (hw:1,0)";
    // Rect takes right and bottom edges while the file stores width and height, hence the sums:
    // this one is 700 wide and 420 high. The negative left edge must survive the trip as well.
    s.placement = Rect{-40, 25, -40 + 700, 25 + 420};
    s.waits["while awake"] = {3, 9};
    // Two traps in one entry. The name ends in a carriage return, which unescaped would be taken
    // for half of a Windows line end, and the first wait is larger than the second, which must
    // come back neither swapped nor refused.
    s.waits["a b\\c\r"] = {100, 1};
    // Window is listed twice on purpose. The eight line breaks counted below are the header, a
    // blank line, the folder line, and one each for template, device and window plus two for
    // waits.
    const std::string text = Written("", s,
                                     {{Key::Template, {}}, {Key::Device, {}}, {Key::Window, {}},
                                      {Key::Waits, "while awake"}, {Key::Waits, "a b\\c\r"}, {Key::Window, {}}});
    std::string problem;
    const std::optional<Settings> back = ParseSettings(text, kFolder, problem);
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, s);
    EXPECT_EQ(problem, "");
    // One line a setting, a name's line break never splitting it, and a
    // change written twice is one line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << text;
}

TEST(Settings, ReadsCommentsBlankLinesWindowsLineEndsAMarkAndSkipsUnknownKeys)
{
    std::string problem;
    // Starts with the UTF-8 byte order mark, which has to be skipped before the header is
    // compared. The carriage returns must not end up in the names: the template is "while asleep"
    // and the waits belong to "x", each without a trailing \r.
    const std::optional<Settings> s = ParseSettings(
        "\xEF\xBB\xBF" + std::string(kSettingsHeader) +
            "\r\n# kept by hand\r\n\r\ncolour=blue\r\ntemplate=while asleep\r\nwaits=4 8 x\r\n",
        kFolder, problem);
    ASSERT_TRUE(s) << problem;
    EXPECT_EQ(s->templateName, "while asleep");
    EXPECT_EQ(s->waits.at("x"), (Waits{4, 8}));
    EXPECT_FALSE(s->device || s->placement);
    // An unknown key is passed over without a report, unlike a known key with a bad value.
    EXPECT_EQ(problem, "");
}

TEST(Settings, EachFolderReadsItsOwnLinesOverThoseForEveryFolder)
{
    // Lines before the first folder= line hold for every folder; a folder= line opens a section
    // that lasts until the next one. Sections override setting by setting, and waits template by
    // template: /a replaces the waits of "while awake" with 5 6 but still gets 3 4 for "t" and the
    // shared device.
    const std::string text = Header() +
                             "template=shared\ndevice=Speakers\nwaits=1 2 while awake\nwaits=3 4 t\n"
                             "folder=/a\ntemplate=of a\nwaits=5 6 while awake\n"
                             "folder=/b\ntemplate=of b\ndevice=Headset\n";
    struct Case {
        const char* folder;
        const char* templateName;
        const char* device;
        Waits awake;
    };
    // /c has no section in the text, so it gets the shared values alone.
    const Case cases[] = {
        {"/a", "of a", "Speakers", {5, 6}},
        {"/b", "of b", "Headset", {1, 2}},
        {"/c", "shared", "Speakers", {1, 2}},
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<Settings> s = ParseSettings(text, c.folder, problem);
        ASSERT_TRUE(s) << problem;
        EXPECT_EQ(s->templateName, c.templateName) << c.folder;
        EXPECT_EQ(s->device, c.device) << c.folder;
        EXPECT_EQ(s->waits.at("while awake"), c.awake) << c.folder;
        EXPECT_EQ(s->waits.at("t"), (Waits{3, 4})) << c.folder;
    }
}

TEST(Settings, RefusesAFileThatIsNotItsOwn)
{
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    // The oversized text is a valid header followed by one long comment, so its size is the one
    // thing that can get it refused.
    const Case cases[] = {
        {"empty", "", "an empty file"},
        {"another program's", "[General]\nvolume=3\n", "not a settings file of this program"},
        {"a later format", "tallomir-settings 2\ntemplate=x\n", "written by another version of the program"},
        {"larger than any", Header() + "# " + std::string(kMaxSettingsBytes, 'x') + "\n",
         "larger than a settings file can be"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ParseSettings(c.text, kFolder, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        // And a save never writes over it.
        if (!c.text.empty()) {
            // Empty text is left out because a save may fill it: reading refuses an empty file,
            // yet the round trip above builds its text from "".
            EXPECT_FALSE(UpdateSettingsText(c.text, kFolder, Settings{}, {Key::Device, {}}, problem)) << c.name;
        }
    }
}

TEST(Settings, ABadLineCostsOnlyItself)
{
    struct Case {
        const char* name;
        std::string line;
        const char* problem;
    };
    // A window line is left, top, width, height, so "0 0 0 300" fails on its width. In "a\\tb" the
    // file holds a backslash and a t, an escape the reader doesn't accept.
    const Case cases[] = {
        {"no '='", "template", "a line without '='"},
        {"letters in a wait", "waits=6x 16 a", "bad waits"},
        {"a plus sign", "waits=+6 16 a", "bad waits"},
        {"a wait beyond int", "waits=6 99999999999 a", "bad waits"},
        {"a wait missing", "waits=6 a", "bad waits"},
        {"no template to the waits", "waits=6 16 ", "bad waits"},
        {"a bad escape", "template=a\\tb", "a bad template name"},
        {"a trailing backslash", "device=a\\", "a bad device name"},
        {"an empty name", "device=", "a bad device name"},
        {"a window of no width", "window=0 0 0 300", "a bad window place"},
        {"a window far off", "window=0 9999999 500 300", "a bad window place"},
        {"three numbers", "window=0 0 500", "a bad window place"},
    };
    for (const Case& c : cases) {
        const std::string text = Header() + "waits=3 9 while awake\n" + c.line + "\ntemplate=while asleep\n";
        std::string problem;
        const std::optional<Settings> s = ParseSettings(text, kFolder, problem);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(problem, std::string("line 3: ") + c.problem) << c.name;
        EXPECT_EQ(s->templateName, "while asleep") << c.name;
        EXPECT_EQ(s->waits.at("while awake"), (Waits{3, 9})) << c.name;
    }
    std::string problem;
    ParseSettings(Header() + "waits=x\nwaits=y\nwaits=z\n", kFolder, problem);
    EXPECT_EQ(problem, "line 2: bad waits and 2 more");
}

TEST(Settings, ASaveChangesOnlyItsOwnLineAndKeepsEveryOther)
{
    // Written by hand: a mark, Windows line ends, a comment, an unknown key,
    // a bad line, lines for every folder and another folder's.
    const std::string hand = "\xEF\xBB\xBFtallomir-settings 1\r\n# my speakers\r\ncolour=blue\r\n"
                             "waits=6 99999999999 while awake\r\ndevice=Speakers\r\nloudness=-23\r\n"
                             "folder=/other\r\ntemplate=theirs\r\nwindow=1 2 600 400\r\n";
    Settings s;
    s.templateName = "while asleep";
    s.placement = Rect{10, 20, 710, 520};
    s.waits["while awake"] = {2, 5};
    // The text has no section for this folder yet, so the first change appends a blank line and
    // the folder line, and the settings follow in the order they were saved. The new lines take
    // the file's \r\n ends. The shared bad waits line stays, although the new section sets waits
    // for the same template.
    const std::string text = Written(hand, s, {{Key::Window, {}}, {Key::Template, {}}, {Key::Waits, "while awake"}});
    EXPECT_EQ(text, hand +
                        "\r\nfolder=/home/me/voices\r\nwindow=10 20 700 500\r\ntemplate=while asleep\r\n"
                        "waits=2 5 while awake\r\n");
    // Again: the folder's lines are replaced where they stand.
    s.placement = Rect{0, 0, 800, 600};
    // The new window line takes the old one's position ahead of template, and the window line of
    // /other is left alone.
    EXPECT_EQ(Written(text, s, {{Key::Window, {}}}),
              hand + "\r\nfolder=/home/me/voices\r\nwindow=0 0 800 600\r\ntemplate=while asleep\r\n"
                     "waits=2 5 while awake\r\n");
}

TEST(Settings, LoadTellsAFirstStartFromAFileItCannotUse)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File(kSettingsFileName));
    std::string problem;
    // No file exists yet: the defaults come back and nothing is reported, because a first start is
    // not an error.
    EXPECT_EQ(LoadSettings(file, kFolder, problem), Settings());
    EXPECT_EQ(problem, "");

    WriteAll(file, "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(LoadSettings(file, kFolder, problem), Settings());
    EXPECT_NE(problem.find("not a settings file of this program"), std::string::npos) << problem;
    EXPECT_NE(problem.find(dir.File(kSettingsFileName)), std::string::npos) << problem;

    // A folder where the file should be cannot be read as one.
    fs::remove(file);
    fs::create_directory(file);
    problem.clear();
    EXPECT_EQ(LoadSettings(file, kFolder, problem), Settings());
    EXPECT_NE(problem.find("Can't read the settings file"), std::string::npos) << problem;
}

#ifndef _WIN32
TEST(Settings, AFifoInTheFilesPlaceIsNeitherWaitedOnNorReplaced)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File(kSettingsFileName));
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    std::string problem;
    // Without the guard this waits for a writer until the test's limit.
    EXPECT_EQ(LoadSettings(file, kFolder, problem), Settings());
    EXPECT_EQ(problem, "Can't read the settings file " + dir.File(kSettingsFileName) +
                           " (not a regular file), starting from the first values");
    // The load's message also contains "not a regular file", so without clearing it the check
    // after the save could pass on the old text.
    problem.clear();
    // The initializer is positional; its second member is templateName, the one the Template
    // change writes.
    EXPECT_FALSE(SaveSettings(file, kFolder, Settings{{}, "x", {}, {}, {}}, {Key::Template, {}}, problem));
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
    EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo);
}

TEST(Settings, ASaveWritesThroughALinkAndKeepsTheFilesMode)
{
    const TempDir dir;
    const fs::path target = Utf8Path(dir.File("dotfiles/tallomir.conf"));
    fs::create_directories(target.parent_path());
    WriteAll(target, Header() + "# mine\n");
    // Owner-only access differs from what a newly created file commonly gets, so a replacement
    // that didn't copy the mode would be noticed.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path file = Utf8Path(dir.File("config/settings.conf"));
    fs::create_directories(file.parent_path());
    // A relative target is resolved from the link's own folder, config, not from the working
    // directory.
    fs::create_symlink("../dotfiles/tallomir.conf", file);
    std::string problem;
    ASSERT_TRUE(SaveSettings(file, kFolder, Settings{{}, "x", {}, {}, {}}, {Key::Template, {}}, problem)) << problem;
    // Renaming a new file over the link's own path would have left a regular file here and the
    // target unchanged.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadAll(target), Header() + "# mine\n\nfolder=/home/me/voices\ntemplate=x\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Nothing is left beside either.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// Two programs saving at once, each its own setting many times: every save
// either lands or says why, and the file always reads whole.
TEST(Settings, TwoProgramsSavingAtOnceLoseNothingUnsaid)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File("settings.conf"));
    constexpr int kSaves = 2000;
    // Returns 0 when all went well, otherwise the number of failed saves that gave no reason. It
    // stops early with 100 or more when the file doesn't read cleanly or a save reported as done
    // isn't there.
    auto saver = [&](const char* folder) {
        int unsaid = 0;
        for (int i = 1; i <= kSaves; ++i) {
            Settings s;
            s.waits["w"] = {i, i};
            std::string problem;
            const bool saved = SaveSettings(file, folder, s, {Key::Waits, "w"}, problem);
            // A failed save must say why, as the window logs it.
            if (!saved && problem.empty())
                ++unsaid;
            std::string readProblem;
            // The other process writes just its own folder's section, so after a successful save
            // this folder must read back exactly i, whatever the other did in between.
            const Settings now = LoadSettings(file, folder, readProblem);
            if (!readProblem.empty() || (saved && now.waits.at("w") != Waits{i, i}))
                return 100 + unsaid;
        }
        return unsaid;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors or exit handlers, so the copied
    // TempDir and the test runner's state are dealt with by the parent alone.
    if (child == 0)
        _exit(saver("/a"));
    const int here = saver("/b");
    int status = 0;
    // Waiting comes before the final reads, so that both writers have finished when the file and
    // its folder are examined.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(here, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string problem;
    // Both sections must end at 2000 2000: if one process had written back a text it read before
    // the other's last save, that section would show an older number.
    EXPECT_EQ(LoadSettings(file, "/a", problem).waits.at("w"), (Waits{kSaves, kSaves})) << problem;
    EXPECT_EQ(LoadSettings(file, "/b", problem).waits.at("w"), (Waits{kSaves, kSaves})) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}
#endif

TEST(Settings, SaveMakesTheFolderAndLeavesNothingBeside)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File("new folder/settings.conf"));
    Settings s;
    s.waits["while awake"] = {3, 9};
    std::string problem;
    ASSERT_TRUE(SaveSettings(file, kFolder, s, {Key::Waits, "while awake"}, problem)) << problem;
    s.templateName = "b";
    ASSERT_TRUE(SaveSettings(file, kFolder, s, {Key::Template, {}}, problem)) << problem;
    // The second save adds its line to the section the first one opened instead of starting
    // another.
    EXPECT_EQ(ReadAll(file), Header() + "\nfolder=/home/me/voices\nwaits=3 9 while awake\ntemplate=b\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(Settings, AFileNotItsOwnIsNeverWrittenOver)
{
    const TempDir dir;
    const fs::path file = Utf8Path(dir.File("settings.conf"));
    // The template line would be valid in the current format, so it is the number in the header
    // that makes the save refuse.
    const std::string later = "tallomir-settings 2\n[voices]\ntemplate=x\n";
    WriteAll(file, later);
    std::string problem;
    EXPECT_FALSE(SaveSettings(file, kFolder, Settings{{}, "new", {}, {}, {}}, {Key::Template, {}}, problem));
    EXPECT_EQ(problem, "Settings file " + dir.File("settings.conf") +
                           " not used (written by another version of the program), the change is not saved");
    EXPECT_EQ(ReadAll(file), later);
}

} // namespace
