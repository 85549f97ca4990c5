// The level a slot plays each voice at: its own bytes while loudness is off
// and the volume full; the loudness target reached in the callback, measured
// once per file; the master volume on the same stage.

#include "FakePortAudio.h"
#include "Loudness.h"
#include "LoudnessCache.h"
#include "LoudnessTarget.h"
#include "ManualTime.h"
#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "SoundTestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

using namespace soundtest;

namespace {

constexpr int kSpeakers = 0;
const Format kMono16{"16-bit mono", 1, 0, 1, 44100, 16};

// A 440 Hz tone of the given peak, 16-bit mono at 44100 Hz.
Bytes Tone(double seconds, double peak)
{
    Bytes bytes;
    const int frames = static_cast<int>(seconds * 44100);
    for (int i = 0; i < frames; ++i) {
        const auto x = static_cast<int16_t>(std::lround(peak * 32767 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0)));
        bytes.push_back(static_cast<uint8_t>(x));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8));
    }
    return bytes;
}

class VoiceLevelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        SoundSystem::Get();
        fakepa::Reset();
        fakepa::SetDevices({fakepa::Device{"Speakers", 0, 0, 2, 0.0125, 0.0232}});
        fakepa::SetDefaultOutput(kSpeakers);
        std::filesystem::create_directory(Utf8Path(dir.File("voices")));
    }
    void TearDown() override { fakepa::Reset(); }

    // Plays path on a slot over levels; returns the data part of what the
    // callback produced (the tail of silence cut off).
    Bytes Play(VoiceLevels& levels, const std::string& path, std::string* line = nullptr)
    {
        SoundSlot slot;
        slot.SetLevels(&levels);
        EXPECT_TRUE(slot.PlayFile(path, 1, kSpeakers));
        if (line)
            *line = slot.LevelLine();
        Bytes out;
        fakepa::RunToEnd(fakepa::LastOpened(), 1000, &out);
        out.resize(static_cast<size_t>(slot.Samples().Count()));
        return out;
    }

    std::string Voice(const std::string& name, const Bytes& samples)
    {
        return WriteWave(dir, "voices/" + name, kMono16, samples);
    }

    std::filesystem::path CacheFile() const { return Utf8Path(dir.File("cache/loudness.cache")); }

    TempDir dir;
    RecordingPrompts prompts;
};

// Runs the timer queue's due callbacks one at a time, at most `most`;
// returns how many ran.
int RunSlices(int most = 1 << 30)
{
    int slices = 0;
    while (slices < most) {
        const std::function<void()> slice = TimerQueue::Instance().TakeDue();
        if (!slice)
            break;
        slice();
        ++slices;
    }
    return slices;
}

double LufsOf(const Bytes& samples)
{
    return MeasureLoudness(samples.data(), samples.size(), SampleCoding::Int16, 1, 44100)->lufs;
}

}  // namespace

TEST_F(VoiceLevelsTest, LoudnessOffAndFullVolumePlayTheFilesOwnBytes)
{
    VoiceLevels levels(CacheFile());
    const Bytes loud = Tone(1.0, 0.9);
    std::string line = "not asked";
    EXPECT_EQ(Play(levels, Voice("loud.wav", loud), &line), loud);
    EXPECT_EQ(line, "");
    EXPECT_EQ(levels.Measurements(), 0);
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

TEST_F(VoiceLevelsTest, EveryVoicePlaysAtTheTargetUnderTheCeiling)
{
    VoiceLevels levels(CacheFile());
    levels.SetTarget(-23);
    struct Case {
        const char* name;
        double peak;
        double heardLufs;  // what the callback's output measures
    };
    const Case cases[] = {
        {"loud, turned down", 0.9, -23},
        {"quiet, lifted", 0.02, -23},
        {"near silence, lifted by 46 dB", 0.0005, -23},
    };
    for (const Case& c : cases) {
        const Bytes tone = Tone(2.0, c.peak);
        std::string line;
        const Bytes heard = Play(levels, Voice(std::string(c.name) + ".wav", tone), &line);
        EXPECT_NEAR(LufsOf(heard), c.heardLufs, 0.1) << c.name;
        EXPECT_EQ(line.rfind("Loudness: ", 0), 0u) << line;
        EXPECT_NE(line.find("(target -23 LUFS"), std::string::npos) << line;
    }

    // A sine's peak stands about 4 dB over its loudness: at -3 LUFS it would
    // pass -1 dBTP, so it plays as loud as the ceiling allows.
    levels.SetTarget(-3);
    const Bytes tone = Tone(2.0, 0.05);
    std::string line;
    const Bytes heard = Play(levels, Voice("held.wav", tone), &line);
    const std::optional<Loudness> out = MeasureLoudness(heard.data(), heard.size(), SampleCoding::Int16, 1, 44100);
    EXPECT_LE(out->truePeakDb, kTruePeakCeilingDb + 0.05);
    EXPECT_GT(out->truePeakDb, kTruePeakCeilingDb - 0.2);
    EXPECT_NE(line.find("held under -1 dBTP"), std::string::npos) << line;
}

TEST_F(VoiceLevelsTest, SilenceAndTooShortPlayUnchanged)
{
    VoiceLevels levels(CacheFile());
    levels.SetTarget(-23);
    for (const Bytes& samples : {Bytes(44100 * 2, 0), Tone(0.2, 0.5)}) {
        std::string line;
        EXPECT_EQ(Play(levels, Voice("short.wav", samples), &line), samples);
        EXPECT_EQ(line, "Loudness: silent or too short to measure, played unchanged\n");
    }
}

TEST_F(VoiceLevelsTest, MeasuresAFileOnceUntilItChanges)
{
    const std::string path = Voice("voice.wav", Tone(1.0, 0.5));
    Bytes first;
    {
        VoiceLevels levels(CacheFile());
        levels.SetTarget(-23);
        first = Play(levels, path);
        Play(levels, path);
        EXPECT_EQ(levels.Measurements(), 1);
    }
    // The next run finds it in the cache and plays it alike.
    VoiceLevels levels(CacheFile());
    levels.SetTarget(-23);
    std::string line;
    EXPECT_EQ(Play(levels, path, &line), first);
    EXPECT_EQ(levels.Measurements(), 0);
    EXPECT_EQ(line.rfind("Loudness (cached): ", 0), 0u) << line;

    // Another recording under the same name is measured anew.
    Voice("voice.wav", Tone(1.5, 0.1));
    Play(levels, path, &line);
    EXPECT_EQ(levels.Measurements(), 1);
    EXPECT_EQ(line.rfind("Loudness: ", 0), 0u) << line;
}

// A full-scale square wave whose cache entry says -40 LUFS: the figure asks
// for +17 dB, the samples in hand hold it under the ceiling. Where the file
// replaced a measured one with the same size and time, its key tells them
// apart and it is measured again.
TEST_F(VoiceLevelsTest, AWrongFigureNeverLiftsAVoiceOverTheCeiling)
{
    Bytes square;
    for (int i = 0; i < 44100; ++i) {
        const int16_t x = (i / 50) % 2 ? 32767 : -32768;
        square.push_back(static_cast<uint8_t>(x));
        square.push_back(static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8));
    }
    const auto loudest = [](const Bytes& out) {
        int most = 0;
        for (size_t i = 0; i + 1 < out.size(); i += 2)
            most = std::max(most, std::abs(int{static_cast<int16_t>(out[i] | out[i + 1] << 8)}));
        return most;
    };
    const int ceiling = static_cast<int>(std::floor(32768 * std::pow(10.0, kTruePeakCeilingDb / 20)));

    const std::string path = Voice("square.wav", square);
    LoudnessCache(CacheFile()).Store(*LoudnessKeyOf(std::filesystem::absolute(Utf8Path(path))), {-40, -40});
    VoiceLevels levels(CacheFile());
    levels.SetTarget(-23);
    std::string line;
    Bytes heard = Play(levels, path, &line);
    EXPECT_EQ(levels.Measurements(), 0);
    EXPECT_LE(loudest(heard), ceiling) << line;
    EXPECT_GE(loudest(heard), ceiling - 10) << line;
    EXPECT_EQ(line, "Loudness (cached): -40.0 LUFS, true peak -40.0 dBTP, gain -1.0 dB (target -23 LUFS, held under -1 dBTP)\n");

#ifndef _WIN32
    // A quiet voice measured, then the square put in its place with the same
    // size and time (as cp -p or touch -r and mv make it).
    const std::string quiet = Voice("quiet.wav", Tone(1.0, 0.01));
    Play(levels, quiet);
    const std::filesystem::path file = Utf8Path(quiet);
    const auto when = std::filesystem::last_write_time(file);
    std::filesystem::rename(Utf8Path(path), file);
    std::filesystem::last_write_time(file, when);
    const int measured = levels.Measurements();
    heard = Play(levels, quiet, &line);
    EXPECT_EQ(levels.Measurements(), measured + 1) << line;
    EXPECT_EQ(line.rfind("Loudness: ", 0), 0u) << line;
    EXPECT_LE(loudest(heard), ceiling) << line;
#endif
}

TEST_F(VoiceLevelsTest, TemplatesOwnTargetTakesPrecedenceAndABadOneLeavesTheVoiceAlone)
{
    VoiceLevels levels(CacheFile());
    levels.SetTarget(-23);
    const Bytes tone = Tone(1.0, 0.5);
    const std::string path = Voice("voice.wav", tone);
    const std::filesystem::path target = Utf8Path(dir.File("voices")) / kTargetFileName;

    std::ofstream(target) << "-30\n";
    std::string line;
    EXPECT_NEAR(LufsOf(Play(levels, path, &line)), -30, 0.1);
    EXPECT_NE(line.find("(target -30 LUFS)"), std::string::npos) << line;

    // The file is read again once the template is chosen, started or stopped.
    std::ofstream(target) << "-300\n";
    levels.MeasureAhead({path});
    EXPECT_EQ(Play(levels, path, &line), tone);
    EXPECT_EQ(line, "Loudness: loudness.txt holds no target between -70 and 0 LUFS, played unchanged\n");

    // Loudness off: the folder's file alone turns nothing on.
    std::ofstream(target) << "-30\n";
    levels.SetTarget(std::nullopt);
    EXPECT_EQ(Play(levels, path, &line), tone);
    EXPECT_EQ(line, "");
}

TEST_F(VoiceLevelsTest, MasterVolumeScalesWhatPlaysFromTheNextBlockOn)
{
    VoiceLevels levels(CacheFile());
    const Bytes tone = Tone(0.5, 0.5);
    SoundSlot slot;
    slot.SetLevels(&levels);
    ASSERT_TRUE(slot.PlayFile(Voice("voice.wav", tone), 1, kSpeakers));
    PaStream* stream = fakepa::LastOpened();

    const fakepa::Block full = fakepa::RunBlock(stream);
    levels.SetVolume(0.5);
    const fakepa::Block half = fakepa::RunBlock(stream);
    ASSERT_EQ(half.output.size(), 2048u);
    EXPECT_TRUE(std::equal(full.output.begin(), full.output.end(), tone.begin()));
    Bytes expected(2048);
    CopyWithGain(tone.data() + 2048, expected.data(), expected.size(), SampleCoding::Int16, 0.5f);
    EXPECT_EQ(half.output, expected);

    // Out of range is held to 0..1.
    for (const auto& [asked, kept] : {std::pair{-0.5, 0.0f}, {1.5, 1.0f}, {std::nan(""), 0.0f}, {0.25, 0.25f}}) {
        levels.SetVolume(asked);
        EXPECT_EQ(levels.Volume(), kept) << asked;
    }
}

TEST_F(VoiceLevelsTest, ATemplatesVoicesAreMeasuredAheadInBoundedSlicesSoNoPlayMeasures)
{
    ManualTime time;
    VoiceLevels levels(CacheFile());
    levels.SetTarget(-23);
    // Ten seconds of one voice: 441,000 samples.
    const std::vector<std::string> paths = {Voice("long.wav", Tone(10.0, 0.5)), Voice("short.wav", Tone(1.0, 0.1)),
                                            Voice("broken.wav", Bytes{1, 2, 3})};
    std::ofstream(dir.File("voices/not a wave.wav")) << "text";
    std::vector<std::string> listed = paths;
    listed.push_back(dir.File("voices/not a wave.wav"));
    levels.MeasureAhead(listed);
    EXPECT_EQ(levels.Measurements(), 0) << "measured before the window's loop ran";

    const size_t samples = 441000 + 44100 + 1;
    EXPECT_GE(static_cast<size_t>(RunSlices()), samples / VoiceLevels::kSliceSamples) << "a slice took too much";
    EXPECT_FALSE(levels.MeasuringAhead());
    EXPECT_EQ(levels.Measurements(), 3);

    for (const std::string& path : paths) {
        std::string line;
        Play(levels, path, &line);
        EXPECT_EQ(line.rfind("Loudness (cached): ", 0), 0u) << line;
    }
    EXPECT_EQ(levels.Measurements(), 3) << "a play measured again";

    // Written to the cache file: the next run measures nothing either.
    VoiceLevels next(CacheFile());
    next.SetTarget(-23);
    Play(next, paths[0]);
    EXPECT_EQ(next.Measurements(), 0);
}

TEST_F(VoiceLevelsTest, AnotherTemplateStopOrLoudnessOffDropTheSlicesStillToCome)
{
    ManualTime time;
    const std::string old = Voice("old.wav", Tone(10.0, 0.5));
    const std::string chosen = Voice("chosen.wav", Tone(1.0, 0.5));
    VoiceLevels levels(CacheFile());

    // Off: the list is kept for later, nothing is measured.
    levels.MeasureAhead({old});
    EXPECT_EQ(RunSlices(), 0);
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));

    // On: the list's turn comes; another list drops the rest of the first.
    levels.SetTarget(-23);
    ASSERT_EQ(RunSlices(1), 1);
    levels.MeasureAhead({chosen});
    RunSlices();
    EXPECT_EQ(levels.Measurements(), 1);
    Play(levels, old);
    EXPECT_EQ(levels.Measurements(), 2) << "the old template's voice was measured ahead";

    // Stop, and loudness turned off, drop what was still to come.
    struct Case {
        const char* name;
        std::function<void(VoiceLevels&)> drop;
    };
    const Case cases[] = {
        {"stop", [](VoiceLevels& l) { l.StopMeasuringAhead(); }},
        {"loudness off", [](VoiceLevels& l) { l.SetTarget(std::nullopt); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(CacheFile());
        VoiceLevels fresh(CacheFile());
        fresh.SetTarget(-23);
        fresh.MeasureAhead({old, chosen});
        ASSERT_EQ(RunSlices(1), 1);
        c.drop(fresh);
        EXPECT_EQ(RunSlices(), 0) << c.name;
        EXPECT_EQ(fresh.Measurements(), 0) << c.name;
    }
}
