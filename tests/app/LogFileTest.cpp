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

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    // The folder is a path inside the temporary directory and is not created here, so tests can
    // also check how the log makes it or fails to. dir is declared first because folder is built
    // from it.
    explicit Fixture(fs::path where = {}) : folder(where.empty() ? Utf8Path(dir.Path()) / "log" : where) {}

    TempDir dir;
    fs::path folder;
    // Two seconds before midnight, so a small step of the clock reaches the next day.
    int64_t wall = kToday * kDay + (23 * 3600 + 59 * 60 + 58) * int64_t{1000};
    std::vector<std::string> told;
    // Declared last, because its callbacks use wall and told through this: both exist before the
    // log and outlive it. The second callback calls Write from within a report, so a failure must
    // not be reported again from there, or it would go round without end.
    LogFile log{folder, [this] { return wall; }, [this](const std::string& line) {
                    told.push_back(line);
                    // The view's line comes back to the file, as the window sends it.
                    log.Write(line);
                }};
};

TEST(LogFile, NamesEachDayByItsDate)
{
    // Day 0 is 1970-01-01 and days before it count down below zero. The two leap days cover a
    // century year divisible by 400 and an ordinary leap year.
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
    // One call with two lines: each line gets its own time in the file.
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
    // Written before the log's first line, as an earlier run would have left it. The log must add
    // to the file and not empty it.
    std::ofstream(f.folder / "2026-12-17.log", std::ios::binary) << "10:00:00 from the morning\n";
    f.log.Write("Trying next voice..\n");
    EXPECT_EQ(ReadAll(f.folder / "2026-12-17.log"), "10:00:00 from the morning\n23:59:58 Trying next voice..\n");
}

TEST(LogFile, KeepsTheLastThirtyDaysAndNothingElseIsTouched)
{
    Fixture f;
    fs::create_directories(f.folder);
    // The edge is between 30 and 29 days back: 2026-11-17 goes and 2026-11-18 stays, which makes
    // thirty days with today. The last three only resemble a log's name: a date that does not
    // exist, a month of one digit, and a letter in front.
    const std::vector<std::string> names = {
        LogFile::FileName(kToday - 400), LogFile::FileName(kToday - 30), LogFile::FileName(kToday - 29),
        LogFile::FileName(kToday + 1),  // a clock set back
        "notes.txt", "2026-02-31.log", "2026-1-05.log", "x2026-12-01.log"};
    for (const std::string& name : names)
        std::ofstream(f.folder / name) << "x\n";
    // Named like old logs, but not files it wrote: a folder, and a link to a file kept elsewhere.
    fs::create_directory(f.folder / LogFile::FileName(kToday - 100));
    std::ofstream(f.dir.File("elsewhere")) << "kept\n";
#ifndef _WIN32
    fs::create_symlink(f.dir.File("elsewhere"), f.folder / LogFile::FileName(kToday - 200));
#endif
    // The old files are removed in the course of this write; no separate call asks for it.
    f.log.Write("Trying next voice..\n");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(f.folder))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no set order. Sorted by bytes, "2026-1-05" comes before
    // "2026-11-18", as '-' is less than '1'.
    std::sort(left.begin(), left.end());
#ifndef _WIN32
    EXPECT_THAT(left, ElementsAre("2026-02-31.log", "2026-05-31.log", "2026-09-08.log", "2026-1-05.log",
                                  "2026-11-18.log", "2026-12-17.log", "2026-12-18.log", "notes.txt",
                                  "x2026-12-01.log"));
    EXPECT_TRUE(fs::exists(f.dir.File("elsewhere")));
#else
    EXPECT_THAT(left, ElementsAre("2026-02-31.log", "2026-09-08.log", "2026-1-05.log", "2026-11-18.log",
                                  "2026-12-17.log", "2026-12-18.log", "notes.txt", "x2026-12-01.log"));
#endif
}

TEST(LogFile, FollowsTheWindowsLinesWhileItLives)
{
    // Declared outside the block so that it outlives the log that follows it. The last call below
    // then finds the log gone and must not reach it.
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

TEST(LogFile, AFolderThatCannotBeMadeIsToldOnceAndTriedAgainAMinuteLater)
{
    Fixture f;
    f.wall -= 3600 * 1000;  // 22:59:58, the day's turn far off
    // A file where the folder should be.
    std::ofstream(f.folder) << "not a folder";
    // Each of these writes fails, and the report itself is written back to the log as well, yet
    // just one report may come of it all.
    for (int i = 0; i < 3; ++i)
        f.log.Write("Trying next voice..\n");
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_THAT(f.told[0], testing::StartsWith("Can't write the log file "));
    EXPECT_THAT(f.told[0], testing::EndsWith("; trying again in a minute\n"));
    EXPECT_NE(f.told[0].find("2026-12-17.log"), std::string::npos) << f.told[0];

    fs::remove(f.folder);
    // One millisecond short of the wait: the folder could be made by now, but no attempt is due.
    // The line written here is dropped, not held back, as the file's contents show at the end.
    f.wall += LogFile::kRetryMs - 1;
    f.log.Write("not yet\n");
    EXPECT_FALSE(fs::exists(f.folder));
    f.wall += 1;
    f.log.Write("Index found at fileind: 1\n");
    EXPECT_EQ(f.told.size(), 1u);
    EXPECT_EQ(ReadAll(f.folder / "2026-12-17.log"), "23:00:58 Index found at fileind: 1\n");
}

TEST(LogFile, NoFolderAtAllIsToldWithItsReason)
{
    std::vector<std::string> told;
    int64_t wall = kToday * kDay;
    LogFile log({}, [&wall] { return wall; }, [&told](const std::string& line) { told.push_back(line); },
                "neither XDG_STATE_HOME nor HOME is set");
    log.Write("a\n");
    wall += LogFile::kRetryMs;
    log.Write("b\n");
    // The second write comes after the full wait and fails again, but the trouble is the same and
    // is not told twice. With no folder there is no path to name, so the given reason stands in
    // the message.
    EXPECT_THAT(told, ElementsAre("Can't write the log file: neither XDG_STATE_HOME nor HOME is set; trying "
                                  "again in a minute\n"));
}

#ifndef _WIN32
// The descriptor the log file writes to now, found by the file's name.
int DescriptorOf(const fs::path& file)
{
    // Each entry here is a link from a descriptor's number to its open file. An entry that cannot
    // be read gives an empty path and is passed over, and -1 means that the file is not open.
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(fd.path(), error) == file)
            return std::stoi(fd.path().filename().string());
    }
    return -1;
}

TEST(LogFile, AFullDiskIsToldOnceAndTheFileWrittenAgainAMinuteLater)
{
    Fixture f;
    f.wall -= 3600 * 1000;
    const fs::path file = f.folder / "2026-12-17.log";
    // Creates the file and leaves it open, which the search for its descriptor depends on.
    f.log.Write("first\n");
    // The disk fills: the file's descriptor now writes to /dev/full.
    const int fd = DescriptorOf(file);
    ASSERT_GE(fd, 0);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    // Puts /dev/full behind the number the log already holds, so its next write fails for lack of
    // space without the log being touched. The extra descriptor can then be closed.
    ASSERT_EQ(dup2(full, fd), fd);
    close(full);
    f.log.Write("lost\n");
    f.log.Write("lost too\n");
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_THAT(f.told[0], testing::HasSubstr("No space left on device; trying again in a minute"));
    // Space came back.
    f.wall += LogFile::kRetryMs;
    f.log.Write("back\n");
    // The old descriptor still leads to /dev/full, so this line can be there only because the file
    // was opened anew by its name. The two lost lines are not written later.
    EXPECT_EQ(ReadAll(file), "22:59:58 first\n23:00:58 back\n");
    EXPECT_EQ(f.told.size(), 1u);
}

TEST(LogFile, AFifoInTodaysPlaceIsNotWaitedOn)
{
    Fixture f;
    fs::create_directories(f.folder);
    // Opening a pipe for writing normally blocks until someone opens it for reading, and here
    // nobody does.
    ASSERT_EQ(mkfifo((f.folder / "2026-12-17.log").c_str(), 0600), 0);
    // Without the guard the first write waits for a reader until the test's limit.
    f.log.Write("Trying next voice..\n");
    f.log.Write("Trying next voice..\n");
    // The second write falls within the same minute, so it neither waits nor reports again.
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_THAT(f.told[0], testing::HasSubstr("2026-12-17.log: not a regular file; trying again in a minute"));
}

TEST(LogFile, EachPlayersLinesSayWhoWroteThemWhileAnotherWritesTheSameFile)
{
    Fixture f;
    std::vector<std::string> told;
    auto tell = [&told](const std::string& line) { told.push_back(line); };
    f.log.Write("alone\n");
    {
        // The last argument is the player's name, put in brackets after the time. The fixture's
        // log has none, so its lines carry the time alone.
        LogFile kitchen(f.folder, [&f] { return f.wall; }, tell, {}, "kitchen");
        LogFile bedroom(f.folder, [&f] { return f.wall; }, tell, {}, "bedroom");
        kitchen.Write("one\n");
        bedroom.Write("two\nthree\n");
    }
    f.log.Write("alone again\n");
    // Three logs had this file open in turn or together. The order shows that each line was added
    // at the file's current end, not at a position remembered from before.
    EXPECT_EQ(ReadAll(f.folder / "2026-12-17.log"), "23:59:58 alone\n"
                                                     "23:59:58 [kitchen] one\n"
                                                     "23:59:58 [bedroom] two\n"
                                                     "23:59:58 [bedroom] three\n"
                                                     "23:59:58 alone again\n");
    EXPECT_THAT(told, IsEmpty());
}
#endif

} // namespace
