// The catalogue, the templates, the draw and the wait as plain functions.

#include "RecordingPrompts.h"
#include "SchedulerInputs.h"
#include "ScratchDir.h"
#include "ScriptedRandom.h"
#include "VoiceDraw.h"
#include "VoiceFile.h"
#include "VoiceTemplate.h"

#include "FindFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// A file name that looks like markup and a folder name beyond ASCII. Linux
// names are bytes, not always UTF-8; Windows names are Unicode and hold no < > ".
#ifdef _WIN32
constexpr const char* kMarkupName = "[b]&lt;i&gt;&'q'.wav";
// This name holds the text of entities rather than real angle brackets, so a message that decoded
// markup would show something other than the file name.
constexpr const char* kForeignName = "ž-glas.wav";
constexpr const char* kForeignFolder = "été";
#else
constexpr const char* kMarkupName = "[b]<i>&\"q\".wav";
// The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. The space after them also ends the hex
// escape, which would take in any hex digit that followed.
constexpr const char* kForeignName = "\xff\xfe latin1.wav";
// 0xE9 opens a three-byte UTF-8 sequence, so a plain t after it makes the name invalid UTF-8. As t
// is no hex digit, it also ends the escape.
constexpr const char* kForeignFolder = "\xe9t\xe9";
#endif

// Keys the entries by name so that a test need not know the order in which the folder is listed.
// Two entries of the same name would fall together here, so a caller that cares about duplicates
// must check the list's size too.
std::map<std::string, int32_t> ByName(const std::vector<VoiceFile>& list)
{
    std::map<std::string, int32_t> byName;
    for (const VoiceFile& v : list)
        byName[v.name] = v.once;
    return byName;
}

// Builds entries v0, v1 and so on, where the number is the entry's index. A flag of 0 is an
// ordinary file, 1 a once-file not yet played, 2 a once-file already used.
std::vector<VoiceFile> Catalogue(std::initializer_list<int32_t> onceFlags)
{
    std::vector<VoiceFile> files;
    // Appended rather than "v" + ...: MinGW's GCC 12 warns falsely (-Wrestrict) on the latter.
    for (int32_t once : onceFlags)
        files.push_back({std::string("v").append(std::to_string(files.size())), once});
    return files;
}

} // namespace

TEST(ScanVoiceFolder, CataloguesEveryFileAndMarksOnceFilesCaseSensitively)
{
    ScratchDir dir;
    RecordingPrompts prompts;
    ScratchDir::Folder("t/x");
    for (const char* name : {"a.wav", "once-b.wav", "Once-c.wav", "once-", "onceX.wav", ".thumbs.db",
                             "no extension", kForeignName, kMarkupName, "loudness.txt"})
        ScratchDir::File(std::string("t/") + name);

    // The stale entry shows that a scan replaces the list instead of adding to it.
    std::vector<VoiceFile> list{{"stale", 2}};
    EXPECT_TRUE(ScanVoiceFolder("t/", list));

    const std::map<std::string, int32_t> expected{
        {"a.wav", 0},        {"once-b.wav", 1},         {"Once-c.wav", 0},
        {"once-", 1},        {"onceX.wav", 0},          {".thumbs.db", 0},
        {"no extension", 0}, {kForeignName, 0},         {kMarkupName, 0}};
    EXPECT_EQ(ByName(list), expected) << "neither sub-folder x nor the loudness target may be an entry";
    // The map would hide a file listed twice, so the nine entries are counted on the list itself.
    EXPECT_EQ(list.size(), expected.size());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST(ScanVoiceFolder, KeepsTheListingOrder)
{
    ScratchDir dir;
    ScratchDir::Folder("t");
    // 7919 leaves 39 modulo 40 and shares no factor with 40, so the 40 names are all different and
    // are created as f0, f39, f38 and so on, not in sorted order.
    for (int i = 0; i < 40; ++i)
        ScratchDir::File("t/f" + std::to_string(i * 7919 % 40));

    // The expected order comes from a second walk over the untouched folder, because a file system
    // promises no particular order. The vectors are compared whole, so sorting inside the scan
    // would show up.
    std::vector<std::string> listed;
    for (FindFile ff("t/*"); ff; ff.Next())
        if (!ff.IsDirectory())
            listed.push_back(ff.GetName());

    std::vector<VoiceFile> list;
    ASSERT_TRUE(ScanVoiceFolder("t/", list));
    std::vector<std::string> names;
    for (const VoiceFile& v : list)
        names.push_back(v.name);
    EXPECT_EQ(names, listed);
}

TEST(ScanVoiceFolder, EmptyFolderGivesAnEmptyCatalogueWithoutAMessage)
{
    ScratchDir dir;
    RecordingPrompts prompts;
    ScratchDir::Folder("empty/only a folder");
    std::vector<VoiceFile> list{{"stale", 0}};
    EXPECT_TRUE(ScanVoiceFolder("empty/", list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST(ScanVoiceFolder, FolderThatCannotBeListedWarnsWithThePathAsPlainText)
{
    ScratchDir dir;
    RecordingPrompts prompts;
    const std::string cases[] = {"while awake/", "gone [1] <b>\"x\"</b> & \xff/"};
    for (const std::string& folder : cases) {
        prompts.Clear();
        // A failed scan must also empty the list, or a caller could go on to draw files from a
        // folder that is gone.
        std::vector<VoiceFile> list{{"stale.wav", 0}, {"once-stale.wav", 2}};
        EXPECT_FALSE(ScanVoiceFolder(folder, list));
        EXPECT_TRUE(list.empty()) << folder;
        ASSERT_EQ(prompts.Boxes().size(), 1u) << folder;
        EXPECT_EQ(prompts.Boxes()[0].kind, PromptKind::Exclamation);
        // The octal escape \1 ends before the C, which is no octal digit. The folder follows
        // unescaped, brackets, quotes and the 0xFF byte included.
        EXPECT_EQ(prompts.Boxes()[0].text, "\1Can't get dir contents: " + folder);
    }
}

// POSIX permissions; Windows guards folders with access lists.
#ifndef _WIN32
TEST(ScanVoiceFolder, UnreadableFolderCountsAsMissing)
{
    // Root passes the permission bits by, so the folder would list normally and the expected
    // failure would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    ScratchDir dir;
    RecordingPrompts prompts;
    ScratchDir::Folder("locked");
    ScratchDir::File("locked/a.wav");
    std::filesystem::permissions("locked", std::filesystem::perms::none);
    std::vector<VoiceFile> list;
    // This expectation does not end the test when it fails, so the permissions below are restored
    // either way and the folder can be listed and removed again.
    EXPECT_FALSE(ScanVoiceFolder("locked/", list));
    std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
}
#endif

TEST(Templates, ListsEveryFolderHiddenOnesTooButNoFiles)
{
    ScratchDir dir;
    for (const char* folder : {"while awake", "while asleep 2", ".hidden", kForeignFolder})
        ScratchDir::Folder(folder);
    ScratchDir::File("loose.wav");
    EXPECT_THAT(ListTemplateFolders(), UnorderedElementsAre("while awake", "while asleep 2", ".hidden", kForeignFolder));
}

// The match is a plain prefix test: "while asleeper/" still counts as asleep, while one letter
// less, a capital or a leading space gives awake mode. The mode also sets the default wait, 3 to
// 12 seconds asleep and 6 to 16 awake.
TEST(Templates, AsleepModeOnlyForTheExactLowerCasePrefix)
{
    struct Case { const char* voiceDir; int32_t awakeMode; int minSec; int maxSec; };
    const Case cases[] = {
        {"while awake/", 1, 6, 16},     {"while asleep/", 0, 3, 12},  {"while asleep 2/", 0, 3, 12},
        {"while asleeper/", 0, 3, 12},  {"While asleep/", 1, 6, 16},  {"while Asleep/", 1, 6, 16},
        {"asleep/", 1, 6, 16},          {" while asleep/", 1, 6, 16}, {"while aslee/", 1, 6, 16},
    };
    for (const Case& c : cases) {
        const TemplateMode mode = ModeForFolder(c.voiceDir);
        EXPECT_EQ(mode.awakeMode, c.awakeMode) << c.voiceDir;
        EXPECT_EQ(mode.minSec, c.minSec) << c.voiceDir;
        EXPECT_EQ(mode.maxSec, c.maxSec) << c.voiceDir;
    }
}

class Draw : public testing::Test {
protected:
    // The last index is a global that outlives a test, and -1 matches no entry. Without the reset,
    // the first draw would depend on which test ran before.
    void SetUp() override { lastFileInd = -1; }
};

TEST_F(Draw, RandomBelowUsesTheMagnitudeOfTheSignedValue)
{
    // The value is read as signed, its sign dropped, then reduced modulo n: 0xFFFFFFF6 is -10, and
    // 10 % 4 gives 2. INT32_MIN has no positive counterpart in 32 signed bits, so its magnitude
    // must be taken as unsigned.
    struct Case { uint32_t value; uint32_t n; uint32_t expected; };
    const Case cases[] = {
        {0, 7, 0},           {13, 7, 6},          {0xFFFFFFFF, 7, 1},           // -1
        {0x80000000, 10000, 3648},  // INT32_MIN: 2147483648 % 10000
        {0xFFFFFFF6, 4, 2},  // -10
    };
    for (const Case& c : cases) {
        ScriptedRandom random({c.value});
        EXPECT_EQ(RandomBelow(c.n), c.expected) << c.value;
    }
}

TEST_F(Draw, EmptyCatalogueDrawsNothingAndLeavesTheLastIndex)
{
    lastFileInd = 3;
    std::vector<VoiceFile> files;
    const VoiceDraw draw = DrawVoiceFile(files, -1);
    EXPECT_EQ(draw.result, VoiceDraw::Result::Empty);
    EXPECT_EQ(draw.index, -1);
    EXPECT_EQ(lastFileInd, 3);
}

TEST_F(Draw, OneFileIsAlwaysIndexZeroAndTwoFilesAlternate)
{
    SeedRandom(1);
    // With one entry the rule against repeats has to give way, or the second draw would find no
    // candidate.
    std::vector<VoiceFile> one = Catalogue({0});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(DrawVoiceFile(one, -1).index, 0);

    std::vector<VoiceFile> two = Catalogue({0, 0});
    int32_t previous = DrawVoiceFile(two, -1).index;
    for (int i = 0; i < 200; ++i) {
        const int32_t index = DrawVoiceFile(two, -1).index;
        ASSERT_EQ(index, 1 - previous) << "draw " << i;
        previous = index;
    }
}

TEST_F(Draw, NeverRepeatsTheIndexDrawnLastEvenFromAnotherCatalogue)
{
    SeedRandom(2);
    std::vector<VoiceFile> files = Catalogue({0, 0, 0, 0, 0});
    for (int i = 0; i < 1000; ++i) {
        const int32_t before = lastFileInd;
        const VoiceDraw draw = DrawVoiceFile(files, -1);
        ASSERT_NE(draw.index, before);
        ASSERT_EQ(lastFileInd, draw.index);
    }
    // A scripted candidate equal to the last index is drawn again.
    lastFileInd = 1;
    std::vector<VoiceFile> two = Catalogue({0, 0});
    // Modulo 2 these give 1, 1 and 0. The first two equal the last index and are passed over, so
    // the third is taken and three numbers are used.
    ScriptedRandom random({1, 1, 2});
    EXPECT_EQ(DrawVoiceFile(two, -1).index, 0);
    EXPECT_EQ(random.Drawn(), 3u);
}

TEST_F(Draw, AfterARejectionThePreviousFileIsHeldBackUnlessItIsTheOnlyOneLeft)
{
    struct Case { const char* name; std::vector<VoiceFile> files; std::vector<uint32_t> script; int32_t expected; };
    const Case cases[] = {
        // Used once-file rejected, then the previous file comes up: drawn again.
        {"another ordinary file", {{"a", 0}, {"b", 0}, {"once-c", 2}}, {2, 0, 1}, 1},
        {"an unplayed once-file", {{"a", 0}, {"once-b", 1}, {"once-c", 2}}, {2, 0, 1}, 1},
        // Nothing but the previous file can be taken: it plays again.
        {"only it left, two entries", {{"a", 0}, {"once-b", 2}}, {1, 0}, 0},
        {"only it left, three entries", {{"a", 0}, {"once-b", 2}, {"once-c", 2}}, {1, 2, 0}, 0},
    };
    for (const Case& c : cases) {
        lastFileInd = 0;
        std::vector<VoiceFile> files = c.files;
        ScriptedRandom random(c.script);
        EXPECT_EQ(DrawVoiceFile(files, -1).index, c.expected) << c.name;
        // Using up the whole script proves that the 0 in the middle was really drawn and refused.
        // In the first case 2 is rejected as used, 0 is held back and 1 is taken.
        EXPECT_EQ(random.Drawn(), c.script.size()) << c.name;
    }
}

TEST_F(Draw, SingleOnceFilePlaysOnceThenTheDrawGivesUpAtTheEightiethRejection)
{
    std::vector<VoiceFile> files = Catalogue({1});
    // All values are alike: 5 % 1 is 0, the sole index.
    ScriptedRandom random(std::vector<uint32_t>(200, 5));
    const VoiceDraw first = DrawVoiceFile(files, -1);
    EXPECT_EQ(first.result, VoiceDraw::Result::Found);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.pickedOnce, 0);
    EXPECT_EQ(files[0].once, 2);

    const size_t before = random.Drawn();
    const VoiceDraw second = DrawVoiceFile(files, 0);
    EXPECT_EQ(second.result, VoiceDraw::Result::GaveUp);
    EXPECT_EQ(second.index, -1);
    EXPECT_EQ(second.pickedOnce, -1);
    EXPECT_EQ(random.Drawn() - before, 1u) << "one entry: the candidate is never drawn again";
}

TEST_F(Draw, AnUnplayedOnceFileWaitsUncountedWhileAnotherSounds)
{
    // Entry 0 sounds (used), entry 1 is unplayed: candidates alternate 0, 1, 0 ...
    // and only the 80 rejections of entry 0 count.
    std::vector<VoiceFile> files = Catalogue({2, 1});
    std::vector<uint32_t> script;
    // Alternating values keep a candidate from equalling the one before it, so no number is spent
    // on avoiding a repeat and the count below stays exact.
    for (int i = 0; i < 200; ++i)
        script.push_back(i % 2);
    ScriptedRandom random(script);
    const VoiceDraw draw = DrawVoiceFile(files, 0);
    EXPECT_EQ(draw.result, VoiceDraw::Result::GaveUp);
    // Entry 0 comes up on draws 1, 3, 5 and so on, so its 80th rejection falls on draw 2 * 80 - 1
    // = 159.
    EXPECT_EQ(random.Drawn(), 159u);
    EXPECT_EQ(files[1].once, 1) << "the rejected once-file stays playable";

    // Once nothing sounds it is taken.
    lastFileInd = -1;
    ScriptedRandom next({1});
    const VoiceDraw taken = DrawVoiceFile(files, -1);
    EXPECT_EQ(taken.index, 1);
    EXPECT_EQ(taken.pickedOnce, 1);
    EXPECT_EQ(files[1].once, 2);
}

TEST_F(Draw, WhileAOnceFileSoundsAnOrdinaryFileIsTaken)
{
    SeedRandom(3);
    for (int i = 0; i < 300; ++i) {
        // The list is rebuilt each round, but the last index stays at 3 from the round before.
        // Entry 3 must therefore be taken although it was drawn last, as the used file and the two
        // waiting once-files cannot be.
        std::vector<VoiceFile> files = Catalogue({2, 1, 1, 0});
        const VoiceDraw draw = DrawVoiceFile(files, 0);
        ASSERT_EQ(draw.index, 3);
        ASSERT_EQ(draw.pickedOnce, -1);
        ASSERT_EQ(files[1].once, 1);
        ASSERT_EQ(files[2].once, 1);
    }
}

TEST_F(Draw, StalePlayingIndexNeverHangsTheDraw)
{
    // The sounding once-file is always marked used; if the index ever named
    // something else, the draw must still end.
    SeedRandom(4);
    // Indices 0 and 1 name once-files still marked unplayed, and 5 lies past the end of both
    // lists. Rejections of an unplayed once-file are not counted, so waiting on such an index
    // could go on without end.
    for (int32_t playing : {0, 1, 5}) {
        std::vector<VoiceFile> files = Catalogue({1, 1});
        EXPECT_EQ(DrawVoiceFile(files, playing).result, VoiceDraw::Result::Found) << playing;
        std::vector<VoiceFile> one = Catalogue({1});
        EXPECT_EQ(DrawVoiceFile(one, playing).result, VoiceDraw::Result::Found) << playing;
    }
}

TEST(Wait, RunsFromTheMinimumUpToButNotIncludingTheMaximum)
{
    // The result is the minimum in milliseconds plus a random number below the span. For 6 to 16
    // the span is 10000, so 9999 gives 15999 and 10000 wraps round to 6000.
    struct Case { int minSec; int maxSec; uint32_t random; int expected; };
    const Case cases[] = {
        {6, 16, 0, 6000},    {6, 16, 9999, 15999}, {6, 16, 10000, 6000},
        {3, 12, 8999, 11999}, {6, 16, 0x80000000, 9648}, {1, 100, 0xFFFFFFFF, 1001},
    };
    for (const Case& c : cases) {
        ScriptedRandom random({c.random});
        EXPECT_EQ(WaitMs(c.minSec, c.maxSec), c.expected) << c.minSec << ".." << c.maxSec << " r=" << c.random;
    }
}

TEST(Wait, MaximumNotAboveMinimumWaitsExactlyTheMinimum)
{
    // The script is empty because a span of zero cannot serve as a divisor. A reversed range such
    // as 16 to 6 is treated the same way and gives 16000.
    ScriptedRandom random({});
    EXPECT_EQ(WaitMs(5, 5), 5000);
    EXPECT_EQ(WaitMs(16, 6), 16000);
    EXPECT_EQ(WaitMs(100, 30), 100000);
    EXPECT_EQ(random.Drawn(), 0u) << "an empty range needs no random number";
}

TEST(Wait, FieldValuesOutsideTheRangeTakeTheNearestBoundAndEmptyTheDefault)
{
    // The limits are 1 and 30 with 16 as the default. A whole decimal number is clamped even when
    // it is too big for 32 bits, its sign choosing the bound; text that is not entirely such a
    // number gives 16, so "1.5" is not cut to 1.
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        {"7", 7},  {" 12 ", 12}, {"+4", 4},    {"", 16},  {"   ", 16}, {"0", 1},
        {"-3", 1}, {"31", 30},   {"500", 30},  {"99999999999", 30},   {"-99999999999", 1},
        {"abc", 16}, {"1.5", 16}, {"7x", 16}, {"+-2", 16}, {"+-5", 16}, {"-+5", 16}, {"+", 16},
        {"\t9\t", 9}, {"0x10", 16}, {"2147483647", 30}, {"-2147483648", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldSeconds(c.text, 1, 30, 16), c.expected) << '"' << c.text << '"';
}

TEST(Device, ChosenKeyElseFirstListedElseNoDevice)
{
    EXPECT_EQ(DeviceNumber(std::string("3"), {"1", "3"}), 3);
    EXPECT_EQ(DeviceNumber(std::string("0"), {"0"}), 0);
    // A chosen number is not checked against the list: 12 is returned though nothing is listed.
    EXPECT_EQ(DeviceNumber(std::string("+12"), {}), 12);
    EXPECT_EQ(DeviceNumber(std::nullopt, {"2", "5"}), 2);
    EXPECT_EQ(DeviceNumber(std::string(""), {"4"}), 4);
    EXPECT_EQ(DeviceNumber(std::nullopt, {}), kNoDevice);
}
