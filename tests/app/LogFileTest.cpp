// The log on disk: the day's file, the turn of the day on the manual clock,
// the month kept, and a folder that cannot be written.

#include "LogFile.h"

#include "DaySchedule.h"
#include "TempDir.h"
#include "Utf8Path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int64_t kDay = DaySchedule::kDayMs;
// 2026-12-17, a day counted from 1970-01-01.
constexpr int64_t kToday = 20804;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A log file in a folder of its own, on a wall clock the test sets.
struct Fixture {
    explicit Fixture(fs::path where = {}) : folder(where.empty() ? Utf8Path(dir.Path()) / "log" : where) {}

    TempDir dir;
    fs::path folder;
    int64_t wall = kToday * kDay + (23 * 3600 + 59 * 60 + 58) * int64_t{1000};
    std::vector<std::string> told;
    LogFile log{folder, [this] { return wall; }, [this](const std::string& line) {
                    told.push_back(line);
                    // The view's line comes back to the file, as the window sends it.
                    log.Write(line);
                }};
};

TEST(LogFile, NamesEachDayByItsDate)
{
    EXPECT_EQ(LogFile::FileName(0), "1970-01-01.log");
    EXPECT_EQ(LogFile::FileName(-1), "1969-12-31.log");
    EXPECT_EQ(LogFile::FileName(11016), "2000-02-29.log");
    EXPECT_EQ(LogFile::FileName(19782), "2024-02-29.log");
    EXPECT_EQ(LogFile::FileName(kToday), "2026-12-17.log");
}

TEST(LogFile, WritesEachLineAfterItsTimeAndStartsANewFileAtMidnight)
{
    Fixture f;
    f.log.Write("RandomNewVoiceWait=3400_msec\n");
    f.log.Write("Started voice 0 file: čaj.wav\nTrying next voice..\n");
    f.wall += 2001;  // 00:00:00.001 of the next day
    f.log.Write("Index found at fileind: 2\n");
    EXPECT_EQ(ReadAll(f.folder / "2026-12-17.log"), "23:59:58 RandomNewVoiceWait=3400_msec\n"
                                                     "23:59:58 Started voice 0 file: čaj.wav\n"
                                                     "23:59:58 Trying next voice..\n");
    EXPECT_EQ(ReadAll(f.folder / "2026-12-18.log"), "00:00:00 Index found at fileind: 2\n");
    EXPECT_THAT(f.told, IsEmpty());
}

TEST(LogFile, AddsToTheDaysFileOfAnEarlierRun)
{
    Fixture f;
    fs::create_directories(f.folder);
    std::ofstream(f.folder / "2026-12-17.log", std::ios::binary) << "10:00:00 from the morning\n";
    f.log.Write("Trying next voice..\n");
    EXPECT_EQ(ReadAll(f.folder / "2026-12-17.log"), "10:00:00 from the morning\n23:59:58 Trying next voice..\n");
}

TEST(LogFile, KeepsTheLastThirtyDaysAndNothingElseIsTouched)
{
    Fixture f;
    fs::create_directories(f.folder);
    const std::vector<std::string> names = {
        LogFile::FileName(kToday - 400), LogFile::FileName(kToday - 30), LogFile::FileName(kToday - 29),
        LogFile::FileName(kToday + 1),  // a clock set back
        "notes.txt", "2026-02-31.log", "2026-1-05.log", "x2026-12-01.log"};
    for (const std::string& name : names)
        std::ofstream(f.folder / name) << "x\n";
    f.log.Write("Trying next voice..\n");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(f.folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_THAT(left, ElementsAre("2026-02-31.log", "2026-1-05.log", "2026-11-18.log", "2026-12-17.log",
                                  "2026-12-18.log", "notes.txt", "x2026-12-01.log"));
}

TEST(LogFile, FollowsTheWindowsLinesWhileItLives)
{
    Event<const std::string&> lines;
    fs::path file;
    {
        Fixture f;
        f.log.Follow(lines);
        lines("Trying next voice..\n");
        file = f.folder / "2026-12-17.log";
        EXPECT_EQ(ReadAll(file), "23:59:58 Trying next voice..\n");
    }
    // A line logged as the program ends, after the log file went.
    lines("Can't save the settings in x: No space left on device\n");
}

TEST(LogFile, AFolderThatCannotBeMadeIsToldOnceADayAndTriedAgainTheNext)
{
    Fixture f;
    // A file where the folder should be.
    std::ofstream(f.folder) << "not a folder";
    for (int i = 0; i < 3; ++i)
        f.log.Write("Trying next voice..\n");
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_THAT(f.told[0], testing::StartsWith("Can't write the log file "));
    EXPECT_THAT(f.told[0], testing::EndsWith("; trying again tomorrow\n"));
    EXPECT_NE(f.told[0].find("2026-12-17.log"), std::string::npos) << f.told[0];

    fs::remove(f.folder);
    f.wall += kDay / 2;
    f.log.Write("Index found at fileind: 1\n");
    EXPECT_EQ(f.told.size(), 1u);
    EXPECT_EQ(ReadAll(f.folder / "2026-12-18.log"), "11:59:58 Index found at fileind: 1\n");
}

TEST(LogFile, NoFolderAtAllIsToldWithItsReason)
{
    std::vector<std::string> told;
    LogFile log({}, [] { return kToday * kDay; }, [&told](const std::string& line) { told.push_back(line); },
                "neither XDG_STATE_HOME nor HOME is set");
    log.Write("a\n");
    log.Write("b\n");
    EXPECT_THAT(told, ElementsAre("Can't write the log file: neither XDG_STATE_HOME nor HOME is set; trying "
                                  "again tomorrow\n"));
}

#ifndef _WIN32
TEST(LogFile, AFullDiskIsToldOnceAndLosesNoLaterDay)
{
    Fixture f;
    fs::create_directories(f.folder);
    fs::create_symlink("/dev/full", f.folder / "2026-12-17.log");
    f.log.Write("Trying next voice..\n");
    f.log.Write("Trying next voice..\n");
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_THAT(f.told[0], testing::HasSubstr("No space left on device; trying again tomorrow"));
    f.wall += kDay;
    f.log.Write("Index found at fileind: 1\n");
    EXPECT_EQ(ReadAll(f.folder / "2026-12-18.log"), "23:59:58 Index found at fileind: 1\n");
}
#endif

} // namespace
