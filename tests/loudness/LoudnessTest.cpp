// The measurement through libebur128, the gain it gives under the true-peak
// ceiling, and the targets a person writes.

#include "Loudness.h"
#include "LoudnessTarget.h"
#include "Samples.h"
#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kPi = 3.14159265358979323846;
// At this rate a 1 kHz period is exactly 48 samples, so a sample lands on the crest (i = 12 gives
// sin(pi/2) = 1) and the sample peak equals the peak asked for, before coding rounds it.
constexpr unsigned kRate = 48000;

// A 1 kHz sine of the given peak (full scale 1) in every channel, coded as a
// slot plays it.
Bytes Sine(SampleCoding coding, int channels, double seconds, double peak)
{
    Bytes bytes;
    const size_t frames = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < frames; ++i) {
        const double v = peak * std::sin(2 * kPi * 1000.0 * static_cast<double>(i) / kRate);
        // Every channel gets the same value, interleaved frame by frame, so two channels carry
        // twice the power of one.
        for (int c = 0; c < channels; ++c)
            AppendSample(bytes, coding, CodedValue(coding, v));
    }
    return bytes;
}

}  // namespace

// BS.1770: a 1 kHz sine of peak -20 dBFS in one channel is -23 LUFS, in two -20.
TEST(Loudness, MeasuresTheSameToneAlikeInEveryFormat)
{
    // One expectation serves all codings, so a wrong scale in one shows as a shifted level. 8-bit
    // is the coarsest: peak 0.1 becomes round(12.7) + 128 = 141, only 13 steps from the middle.
    const SampleCoding codings[] = {SampleCoding::UInt8, SampleCoding::Int16, SampleCoding::Int24,
                                    SampleCoding::Int32, SampleCoding::Float32};
    for (const SampleCoding coding : codings) {
        for (const int channels : {1, 2}) {
            const Bytes tone = Sine(coding, channels, 3.0, 0.1);
            const std::optional<Loudness> measured = MeasureLoudness(tone.data(), tone.size(), coding, channels, kRate);
            ASSERT_TRUE(measured) << static_cast<int>(coding);
            // Channel powers add up: the second channel brings 10 * log10(2) = 3.01 dB, from -23
            // to about -20. The true peak is taken per channel and stays put.
            EXPECT_NEAR(measured->lufs, channels == 1 ? -23.0 : -20.0, 0.1)
                << "coding " << static_cast<int>(coding) << ", " << channels << " channels";
            // The library's 4x interpolation reads this tone about 0.2 dB over its samples' peak.
            EXPECT_NEAR(measured->truePeakDb, -20.0, 0.3) << static_cast<int>(coding);
        }
    }
}

TEST(Loudness, SilenceAndTooShortHaveNoLoudnessAndKeepTheirLevel)
{
    // Two seconds of 16-bit mono, 192000 bytes; zero is silence only because the coding is signed.
    const Bytes silence(2 * kRate * 2, 0);
    // Loud but shorter than the 400 ms block BS.1770 gates on, so its length alone leaves it
    // without a loudness.
    const Bytes blip = Sine(SampleCoding::Int16, 1, 0.3, 0.5);
    for (const Bytes* samples : {&silence, &blip}) {
        const std::optional<Loudness> measured =
            MeasureLoudness(samples->data(), samples->size(), SampleCoding::Int16, 1, kRate);
        ASSERT_TRUE(measured);
        // Compared exactly, since a NEAR check would subtract two infinities and get NaN.
        EXPECT_EQ(measured->lufs, -HUGE_VAL);
        // Taken literally, target minus loudness would be an infinite lift here; the gain has to
        // be exactly 1 instead.
        EXPECT_EQ(GainFor(*measured, -23), 1.0f);
    }
    // A rate of 0 gives no result at all, unlike silence, which gives a result whose loudness is
    // minus infinity.
    EXPECT_FALSE(MeasureLoudness(blip.data(), blip.size(), SampleCoding::Int16, 1, 0));
}

TEST(Loudness, GainReachesTheTargetUnlessThePeakWouldPassTheCeiling)
{
    struct Case {
        const char* name;
        Loudness measured;
        double target;
        double gainDb;
    };
    // The ceiling is -1 dB. Lifting -32 to -23 asks for 9 dB: a peak of -20 ends at -11 and
    // passes, but a peak of -5 allows only 4. With a peak of 0.5 the file is turned down 1.5 dB
    // although its loudness already meets the target.
    const Case cases[] = {
        {"loud file turned down", {-10, -2}, -23, -13},
        {"quiet file lifted", {-32, -20}, -23, 9},
        {"lift held at the ceiling", {-32, -5}, -23, 4},
        {"own peak above the ceiling", {-20, 0.5}, -20, -1.5},
        {"silent", {-HUGE_VAL, -HUGE_VAL}, -23, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GainDbFor(c.measured, c.target), c.gainDb, 1e-9) << c.name;
        EXPECT_NEAR(GainFor(c.measured, c.target), std::pow(10.0, c.gainDb / 20), 1e-6) << c.name;
    }
}

TEST(LoudnessTarget, TakesPlainDecimalLufsWithinRange)
{
    struct Case {
        const char* text;
        std::optional<double> lufs;
    };
    // Both ends of the range, -70 and 0, are allowed. Exponents, nan and inf are refused although
    // strtod would take them, and so is a second number after the first.
    const Case cases[] = {
        {"-23", -23.0}, {" -18.5 LUFS\n", -18.5}, {"-30lufs", -30.0}, {"0", 0.0}, {"-70", -70.0},
        {"", std::nullopt}, {"LUFS", std::nullopt}, {"abc", std::nullopt}, {"-70.1", std::nullopt},
        {"3", std::nullopt}, {"-1e1", std::nullopt}, {"nan", std::nullopt}, {"-inf", std::nullopt},
        {"--3", std::nullopt}, {"-2-3", std::nullopt}, {"-23,5", std::nullopt}, {"-23 dB", std::nullopt},
        {"-", std::nullopt}, {"-23\n-18", std::nullopt},
    };
    // Whole optionals are compared, and two empty ones are equal, so one check covers accepted and
    // refused texts.
    for (const Case& c : cases)
        EXPECT_EQ(ParseTargetLufs(c.text), c.lufs) << '"' << c.text << '"';
}

TEST(LoudnessTarget, FolderFileIsAbsentGoodOrBad)
{
    TempDir dir;
    const std::filesystem::path folder = Utf8Path(dir.Path());
    EXPECT_EQ(ReadFolderTarget(folder).kind, FolderTarget::Kind::None);

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the read below.
    std::ofstream(folder / kTargetFileName) << "-30 LUFS\r\n";
    FolderTarget read = ReadFolderTarget(folder);
    EXPECT_EQ(read.kind, FolderTarget::Kind::Target);
    EXPECT_EQ(read.lufs, -30.0);

    std::ofstream(folder / kTargetFileName) << "quiet please";
    read = ReadFolderTarget(folder);
    EXPECT_EQ(read.kind, FolderTarget::Kind::Bad);
    EXPECT_EQ(read.problem, "loudness.txt holds no target between -70 and 0 LUFS");

    // A long file is not read to its end.
    std::ofstream(folder / kTargetFileName) << "-23" << std::string(10000, ' ');
    // The first three bytes alone would be a good target, so Bad here comes from the length, 10003
    // bytes.
    EXPECT_EQ(ReadFolderTarget(folder).kind, FolderTarget::Kind::Bad);
}

// As a notepad saves it: the text counts, not its marks and line ends.
TEST(LoudnessTarget, FolderFileSavedWithAMarkOrInUtf16ReadsAsItsText)
{
    // Good for ASCII only: each char becomes one unit whose high byte is zero.
    const auto utf16 = [](bool little, std::string_view text) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        // The braces build a two-char string and so keep the zero byte, which a plain literal
        // would end at.
        for (const char c : text)
            bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<double> lufs;  // nothing: holds no target
    };
    // The wide character is the unit 0x2012, with no zero byte in it. The cut text has 2 + 6 + 1 =
    // 9 bytes, leaving half a unit at the end.
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF-30 LUFS\n", -30.0},
        {"CRLF line ends", "-30.5\r\n\r\n", -30.5},
        {"UTF-16LE with its mark", utf16(true, "-30 LUFS\r\n"), -30.0},
        {"UTF-16BE with its mark", utf16(false, "-18\r\n"), -18.0},
        {"UTF-16LE holding a wide character", utf16(true, "-30") + std::string("\x12\x20", 2), std::nullopt},
        {"UTF-16LE cut inside a character", utf16(true, "-30") + "\n", std::nullopt},
        {"a mark alone", "\xEF\xBB\xBF", std::nullopt},
        {"UTF-16 without its mark", utf16(true, "-30").substr(2), std::nullopt},
    };
    TempDir dir;
    const std::filesystem::path folder = Utf8Path(dir.Path());
    for (const Case& c : cases) {
        // Binary mode keeps Windows from changing the line ends, which would also break the UTF-16
        // byte pairs.
        std::ofstream(folder / kTargetFileName, std::ios::binary | std::ios::trunc) << c.bytes;
        const FolderTarget read = ReadFolderTarget(folder);
        if (c.lufs) {
            EXPECT_EQ(read.kind, FolderTarget::Kind::Target) << c.name << ": " << read.problem;
            EXPECT_EQ(read.lufs, *c.lufs) << c.name;
        } else {
            EXPECT_EQ(read.kind, FolderTarget::Kind::Bad) << c.name;
            EXPECT_EQ(read.problem, "loudness.txt holds no target between -70 and 0 LUFS") << c.name;
        }
    }
}

// Only a regular file is read: a FIFO in its place would hold the window
// until someone wrote to it, and reads as a file that cannot be read.
TEST(LoudnessTarget, FolderFileThatIsNoRegularFileCannotBeRead)
{
    struct Case {
        const char* name;
        bool (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"a directory", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); }},
#ifndef _WIN32
        {"a FIFO", [](const std::filesystem::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
#endif
    };
    for (const Case& c : cases) {
        // A new folder for each case, since all of them create the same file name.
        TempDir dir;
        const std::filesystem::path folder = Utf8Path(dir.Path());
        const std::filesystem::path file = folder / kTargetFileName;
        ASSERT_TRUE(c.make(file)) << c.name;
        // Runs on its own thread so that the wait can be bounded. The lambda holds folder by
        // reference, and the future's destructor waits for the thread, so a stuck read must be
        // released before this pass ends.
        std::future<FolderTarget> read = std::async(std::launch::async, [&] { return ReadFolderTarget(folder); });
#ifndef _WIN32
        // Only a read that blocks waits this long; a writer lets it go, so the
        // test ends with the fault named instead of hanging.
        if (read.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            // With O_NONBLOCK this open fails at once if no reader is there, instead of blocking
            // the test in turn. If it succeeds, the reader's open returns, and the close gives it
            // end of file.
            const int writer = open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
            read.wait();
            ADD_FAILURE() << c.name << ": the read waited for a writer";
            continue;
        }
#endif
        const FolderTarget target = read.get();
        EXPECT_EQ(target.kind, FolderTarget::Kind::Bad) << c.name;
        // The message differs from the one for unusable text, so this also shows that the refusal
        // came before any parsing.
        EXPECT_EQ(target.problem, "loudness.txt cannot be read") << c.name;
    }
}
