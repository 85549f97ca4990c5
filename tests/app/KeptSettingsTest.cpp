// Settings kept between runs through a real window: restored at start,
// saved as a person changes them, and the files it must leave alone.

#include "KeptSettings.h"

#include "WindowHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#ifndef _WIN32
#include <QGuiApplication>
#include <QScreen>
#endif

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Gives the file's bytes as they stand, read in binary so that line ends are not changed and whole
// contents can be compared. A file that is missing reads as an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test drives one window through h and one KeptSettings through kept. The KeptSettings is
// given a reference to the window, so Start and Stop both drop it before the window is replaced or
// closed. Start may be called again after Stop to play the next run of the program over the same
// file.
class Kept : public testing::Test {
protected:
    Kept()
    {
        ScratchDir::Folder("while awake");
        ScratchDir::Folder("while asleep");
        // The order matters to the tests: the choices are compared by their key, "0" for the
        // speakers and "1" for the headset, while the settings file holds the device's name.
        h.SetDevices({{"Fake speakers"}, {"USB headset"}}, 0);
    }

    // The settings object goes first, while the harness and its window are still whole.
    ~Kept() override { kept.reset(); }

    // A start of the program: the window, then what was kept.
    qndTallomirAPort& Start(bool withTemplate = true, fs::path settingsFile = {}, const fs::path& folder = {})
    {
        // An earlier settings object must be gone before Open, as it refers to the window that was
        // open until now.
        kept.reset();
        qndTallomirAPort& w = h.Open();
        // An empty settingsFile stands for the fixture's own file, so a test that wants a
        // KeptSettings without any file has to build it itself. The third argument lets the saved
        // template be chosen, the fourth lets the saved loudness be used.
        kept.emplace(w, settingsFile.empty() ? file : settingsFile, withTemplate, true, folder);
        // Once the event loop runs.
        h.time.RunDue();
        return w;
    }

    void Stop()
    {
        kept.reset();
        h.Close();
    }

    // The user types into a wait field.
    static void Type(EditMinMax<int, ConvertInt>& field, const std::string& text)
    {
        // The text goes in before the action is raised, so whatever listens to the field finds the
        // new value there.
        field.SetText(text);
        field.WhenAction();
    }

    void ChooseDevice(const std::string& key)
    {
        h.W().playon.SetData(key);
        h.W().playon.WhenAction();
    }

    // The four values a person sees, compared together, so that one failed check prints the whole
    // state. The waits stay as text, which lets a half-typed field be compared too.
    struct Shown {
        std::string minSec, maxSec, folder, device;
        bool operator==(const Shown&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Shown& s)
        {
            return os << s.minSec << "/" << s.maxSec << " " << s.folder << " device " << s.device;
        }
    };
    // Reads the window's controls rather than the file, so a test sees what was really restored. A
    // list with nothing chosen gives an empty string.
    Shown Now()
    {
        qndTallomirAPort& w = h.W();
        return {w.minRandSec.GetText(), w.maxRandSec.GetText(), w.curTemplate.GetData().value_or(""),
                w.playon.GetData().value_or("")};
    }

    WindowHarness h;
    fs::path file = fs::current_path() / "config" / kSettingsFileName;
    std::optional<KeptSettings> kept;
};

TEST_F(Kept, AFirstStartIsTodaysAndWritesNothing)
{
    Start();
    EXPECT_EQ(Now(), (Shown{"6", "16", "while awake", "0"}));
    EXPECT_THAT(h.Log(), IsEmpty());
    // The folder is checked, not just the file: a start with nothing changed must not even create
    // config.
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(Kept, WhatAPersonSetsComesBackAtTheNextStartWithEachTemplatesWaits)
{
    qndTallomirAPort& w = Start();
    Type(w.minRandSec, "3");
    Type(w.maxRandSec, "");  // on the way to a new number: not saved
    Type(w.maxRandSec, "9");
    h.ChooseTemplate("while asleep");
    // The maximum is 12, not the 9 just typed, which shows that the waits now belong to the newly
    // chosen template. The minimum of 3 equals the typed one and proves nothing alone.
    EXPECT_EQ(Now(), (Shown{"3", "12", "while asleep", "0"}));
    Type(w.minRandSec, "2");
    Type(w.maxRandSec, "5");
    ChooseDevice("1");
    Stop();

    Start();
    EXPECT_EQ(Now(), (Shown{"2", "5", "while asleep", "1"}));
    // Going back brings 3 and 9 from the first run, so the 2 and 5 typed later did not overwrite
    // them. The device stays "1", as it is not kept per template.
    h.ChooseTemplate("while awake");
    EXPECT_EQ(Now(), (Shown{"3", "9", "while awake", "1"}));
    EXPECT_THAT(h.Log(), IsEmpty());
    // The schedule's choice shows the template's waits but is not the person's.
    h.W().ChooseTemplate("while asleep", qndTallomirAPort::Chooser::Schedule);
    EXPECT_EQ(Now(), (Shown{"2", "5", "while asleep", "1"}));
    Stop();
    // The last template a person chose was "while awake"; the schedule's later switch to "while
    // asleep" must not have replaced it in the file.
    EXPECT_EQ(Start().curTemplate.GetData(), "while awake");
}

TEST_F(Kept, TheCommandLinesTemplateWinsAndShowsItsOwnSavedWaits)
{
    fs::create_directories(file.parent_path());
    // A waits line holds the minimum, the maximum and then the template's name, which comes last
    // and may contain spaces.
    std::ofstream(file) << kSettingsHeader << "\ntemplate=while asleep\nwaits=4 7 while awake\n";
    // As main does: the named template is chosen before the kept settings come.
    qndTallomirAPort& w = h.Open();
    w.ChooseTemplate("while awake", qndTallomirAPort::Chooser::Person);
    // With false the saved "while asleep" is not chosen over the template already set, yet the
    // waits 4 and 7 saved for "while awake" still reach the fields.
    kept.emplace(w, file, false);
    EXPECT_EQ(Now(), (Shown{"4", "7", "while awake", "0"}));
}

TEST_F(Kept, AFileItCannotUseGivesTheFirstValuesOneLineAndIsKeptUntilAChange)
{
    const std::string corrupt = std::string(kSettingsHeader) + "\nwaits=3 nine while awake\n";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << corrupt;
    qndTallomirAPort& w = Start();
    EXPECT_EQ(Now(), (Shown{"6", "16", "while awake", "0"}));
    ASSERT_EQ(h.Log().size(), 1u);
    EXPECT_THAT(h.Log()[0], testing::StartsWith("Settings file "));
    EXPECT_THAT(h.Log()[0], testing::HasSubstr("line 2: bad waits not used, kept as written"));
    // Twice the delay gives any save put off at the start time to happen, so an unchanged file
    // means that none was waiting.
    h.time.Advance(KeptSettings::kPlaceSaveDelayMs * 2);
    EXPECT_EQ(ReadAll(file), corrupt);

    Type(w.maxRandSec, "20");
    std::string problem;
    const std::optional<Settings> saved =
        ParseSettings(ReadAll(file), KeptSettings::FolderKey(fs::current_path()), problem);
    ASSERT_TRUE(saved) << problem;
    // The minimum of 6 is the first value, as the bad line gave none, and 20 is the one just
    // typed. The bad line still stands at the head of the file, with the new text after it.
    EXPECT_EQ(saved->waits.at("while awake"), (Waits{6, 20}));
    EXPECT_THAT(ReadAll(file), testing::StartsWith(corrupt));
}

// Both players use the same settings file and are told apart by the folder passed to Start, so
// each run must change its own entries and leave the other's alone.
TEST_F(Kept, TwoPlayersInTwoFoldersEachKeepTheirOwnChoices)
{
    const fs::path bedroom = fs::current_path() / "bedroom";
    const fs::path kitchen = fs::current_path() / "kitchen";
    fs::create_directories(bedroom);
    fs::create_directories(kitchen);
    qndTallomirAPort& w = Start(true, {}, bedroom);
    h.ChooseTemplate("while asleep");
    Type(w.minRandSec, "2");
    Stop();
    // The other player moves its window and chooses a device.
    qndTallomirAPort& other = Start(true, {}, kitchen);
    EXPECT_EQ(Now(), (Shown{"6", "16", "while awake", "0"}));
    ChooseDevice("1");
    // A Rect holds left, top, right and bottom, so this is a window of 600 by 400 at 60, 50.
    other.SetPlacement({60, 50, 60 + 600, 50 + 400});
    other.WhenPlaced();
    h.time.Advance(KeptSettings::kPlaceSaveDelayMs);
    Stop();

    Start(true, {}, bedroom);
    // Just the minimum was typed here, so the maximum of 12 is the template's first value. Device
    // "0" shows that the kitchen's choice did not leak over.
    EXPECT_EQ(Now(), (Shown{"2", "12", "while asleep", "0"}));
    Stop();
    Start(true, {}, kitchen);
    EXPECT_EQ(Now(), (Shown{"6", "16", "while awake", "1"}));
    EXPECT_THAT(h.Log(), IsEmpty());
}

TEST_F(Kept, APersonsLinesSurviveAWindowMoveAndAChangedSetting)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string ours = std::string(kSettingsHeader) + "\n# by hand\ncolour=blue\n";
    struct Case {
        const char* name;
        std::string text;
        bool used;  // the file is read and the change written into it
        bool link;  // settings.conf a link to the file
    };
    // In the first two cases the first line is not the expected header, so the file is left as it
    // is. In the others the header is recognised, even behind the mark, and lines that cannot be
    // used stay in place while the changes are added after them.
    const Case cases[] = {
        {"a later version's", "tallomir-settings 2\n# by hand\n[new]\ntemplate=x\n", false, false},
        {"another program's", "[General]\nvolume=3\n", false, false},
        {"an overlong number", ours + "waits=6 99999999999 while awake\n", true, false},
        {"a mark before the header", mark + ours, true, false},
#ifndef _WIN32
        // Links there take rights a person seldom has.
        {"a link to a dotfile", ours, true, true},
#endif
    };
    for (const Case& c : cases) {
        // Clears what the case before left, including a link, which would otherwise send the next
        // write to its target.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        // The link's target is a bare name, so it is looked up in the link's own folder, where the
        // text is written.
        const fs::path written = c.link ? file.parent_path() / "dotfile" : file;
        std::ofstream(written, std::ios::binary) << c.text;
        if (c.link)
            fs::create_symlink("dotfile", file);
        qndTallomirAPort& w = Start();
        w.SetPlacement({60, 50, 60 + 600, 50 + 400});
        w.WhenPlaced();
        h.time.Advance(KeptSettings::kPlaceSaveDelayMs);
        ChooseDevice("1");
        Type(w.minRandSec, "3");
        const std::string now = ReadAll(written);
        // Three changes were made by now: the window's place, the device and a wait. None of them
        // may alter or move the text that was there.
        EXPECT_THAT(now, testing::StartsWith(c.text)) << c.name;
        EXPECT_EQ(now != c.text, c.used) << c.name << ": " << now;
        // Saving must write through the link: putting a new file in its place would leave the
        // dotfile without the changes.
        EXPECT_EQ(fs::is_symlink(file), c.link) << c.name;
        // One line when the file is not used at start and one when a change
        // cannot be saved, not one per change.
        EXPECT_EQ(h.Log().size(), c.used ? (c.text.find("9999") != std::string::npos ? 1u : 0u) : 2u) << c.name;
        Stop();
        if (c.used) {
            Start();
            // In the overlong case the waits line is not used, so the maximum is the first value
            // of 16 there as well, beside the 3 typed.
            EXPECT_EQ(Now(), (Shown{"3", "16", "while awake", "1"})) << c.name;
            Stop();
        }
    }
}

#ifndef _WIN32
TEST_F(Kept, AKeptSizeIsHeldWithinTheScreen)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << kSettingsHeader << "\nwindow=0 0 99999 99999\n";
    qndTallomirAPort& w = Start();
    // The size is measured on the opened window, since that is the one a person gets.
    w.Open();
    const Rect placed = w.GetPlacement();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(placed.Width(), screen.width());
    EXPECT_LE(placed.Height(), screen.height());
    EXPECT_GT(placed.Width(), 0);
}
#endif

TEST(FitSize, HoldsASizeBetweenTheLeastAndTheScreen)
{
    const Size least{560, 332};
    struct Case {
        Size wanted, work, fit;
    };
    // In the last case the width 99999 is first cut to the screen's 400 and then raised to the
    // least 560, and the height 200 is raised to 332. Where the two limits conflict, the least
    // size wins.
    const Case cases[] = {
        {{900, 500}, {1920, 1040}, {900, 500}},
        {{99999, 99999}, {1920, 1040}, {1920, 1040}},
        {{1, 1}, {1920, 1040}, {560, 332}},
        // A screen smaller than the layout: the layout still fits.
        {{99999, 200}, {400, 300}, {560, 332}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitSize(c.wanted, c.work, least), c.fit) << c.wanted.cx << "x" << c.wanted.cy;
}

TEST_F(Kept, ATemplateOrDeviceNoLongerThereFallsBackAsAtAFirstStart)
{
    fs::create_directories(file.parent_path());
    const std::string text = std::string(kSettingsHeader) + "\ntemplate=while dreaming\ndevice=Old DAC\n";
    std::ofstream(file, std::ios::binary) << text;
    Start();
    EXPECT_EQ(Now(), (Shown{"6", "16", "while awake", "0"}));
    EXPECT_THAT(h.Log(), ElementsAre("Saved template not found, starting as at first: while dreaming",
                                     "Saved output device not found, playing on the default one: Old DAC"));
    // Falling back is not a change by a person, so the saved names remain for a later start at
    // which the template or the device may be there again.
    EXPECT_EQ(ReadAll(file), text);
}

TEST_F(Kept, FreshReadsNothingAndSavesNothing)
{
    fs::create_directories(file.parent_path());
    const std::string text = std::string(kSettingsHeader) + "\ntemplate=while asleep\nwaits=4 7 while awake\n";
    std::ofstream(file, std::ios::binary) << text;
    h.Open();
    // An empty path means no file at all. It is passed directly because Start would put the
    // fixture's file in its place.
    kept.emplace(h.W(), fs::path(), true);
    EXPECT_EQ(Now(), (Shown{"6", "16", "while awake", "0"}));
    Type(h.W().minRandSec, "2");
    ChooseDevice("1");
    // The file at the usual place named another template and other waits; neither was shown, and
    // the two changes above did not reach it.
    EXPECT_EQ(ReadAll(file), text);
}

TEST_F(Kept, TheWindowsPlaceIsRestoredAndAMoveSavedOnceItStandsStill)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << kSettingsHeader << "\nwindow=40 30 700 450\n";
    qndTallomirAPort& w = Start();
    // Shown, the window stands exactly where it was: nothing added at each start.
    w.Open();
    const Rect restored = w.GetPlacement();
    // The file keeps left, top, width and height, so the right edge is 40 + 700 = 740 and the
    // bottom 30 + 450 = 480.
    EXPECT_EQ(restored, (Rect{40, 30, 740, 480})) << restored.left << " " << restored.top << " "
                                                  << restored.Width() << "x" << restored.Height();

    w.SetPlacement({60, 50, 60 + restored.Width(), 50 + restored.Height()});
    w.WhenPlaced();
    w.SetPlacement({70, 50, 70 + restored.Width(), 50 + restored.Height()});
    w.WhenPlaced();
    // Two moves have been reported but the clock has not advanced, so the file still holds the old
    // place. After the delay it holds the last one, 70 50.
    EXPECT_THAT(ReadAll(file), testing::HasSubstr("window=40 30 "));
    h.time.Advance(KeptSettings::kPlaceSaveDelayMs);
    EXPECT_THAT(ReadAll(file), testing::HasSubstr("window=70 50 "));
}

} // namespace

TEST_F(Kept, TheLoudnessTargetComesFromTheFileUnderTheCommandLineAndSurvivesEverySave)
{
    struct Case {
        const char* written;
        bool commandLine;  // --loudness -18 given
        std::optional<double> target;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"-23", false, -23.0, {}},
        {"-16.5 LUFS", false, -16.5, {}},
        {"off", false, std::nullopt, {}},
        {"-23", true, -18.0, {}},
        {"off", true, -18.0, {}},
        {"loud", false, std::nullopt,
         {"Saved loudness is neither off nor a target from -70 to 0 LUFS, loudness off: loud"}},
        {"-90", false, std::nullopt,
         {"Saved loudness is neither off nor a target from -70 to 0 LUFS, loudness off: -90"}},
    };
    for (const Case& c : cases) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << kSettingsHeader << "\nloudness=" << c.written << "\n";
        qndTallomirAPort& w = h.Open();
        if (c.commandLine)
            w.Levels().SetTarget(-18.0);
        // The target from the command line is set before this, and the fourth argument is then
        // false, so that the file's value does not replace it.
        kept.emplace(w, file, true, !c.commandLine);
        h.time.RunDue();
        EXPECT_EQ(w.Levels().Target(), c.target) << c.written;
        EXPECT_EQ(h.Log(), c.log) << c.written;

        // Each change writes the file whole: the key stays as it was written.
        Type(w.minRandSec, "3");
        ChooseDevice("1");
        h.ChooseTemplate("while asleep");
        std::string problem;
        const std::optional<Settings> saved = ParseSettings(ReadAll(file), KeptSettings::FolderKey(fs::current_path()), problem);
        ASSERT_TRUE(saved) << problem;
        // The text must come back exactly as written, even where it was refused or where -18 from
        // the command line was in force: neither the target in use nor a corrected value is
        // written over it.
        EXPECT_EQ(saved->loudness, c.written);
        // Without a save the loudness would be unchanged for no reason worth testing. The device's
        // name proves that the file was really written.
        EXPECT_EQ(saved->device, "USB headset") << "nothing saved";
        Stop();
    }
}

#ifndef _WIN32
namespace {

// A sound server's sink is kept by its name, whatever number it has.
TEST_F(Kept, ASinkIsKeptByItsName)
{
    // The sound system is shared by the whole process, not owned by the fixture, so the test takes
    // its sinks away again at the end.
    SoundSystem& sound = SoundSystem::Get();
    sound.SetServerSinks(std::vector<ServerSink>{{"usb.analog", "USB headset", 2}, {"kitchen", "Kitchen", 2}});
    qndTallomirAPort& w = Start();
    // The sink is chosen by the label a person sees, "Kitchen", while the file must hold the
    // server's own name, "kitchen".
    ASSERT_TRUE(w.ChooseOutput("Kitchen"));
    w.playon.WhenAction();
    std::string problem;
    EXPECT_EQ(ParseSettings(ReadAll(file), KeptSettings::FolderKey(fs::current_path()), problem)->device, "kitchen");
    Stop();

    // Listed in another order at the next start: the same sink is chosen.
    sound.SetServerSinks(std::vector<ServerSink>{{"kitchen", "Kitchen", 2}, {"usb.analog", "USB headset", 2}});
    Start();
    // The sink was second in the list and is now first. Had its position been saved, this start
    // would have chosen usb.analog.
    EXPECT_EQ(h.W().ChosenOutputName(), "kitchen");
    EXPECT_THAT(h.Log(), IsEmpty());
    Stop();
    sound.SetServerSinks(std::nullopt);
}

}  // namespace
#endif
