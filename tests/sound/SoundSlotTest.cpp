// The sound slots and their streams over the fake PortAudio: call order and
// parameters, block arithmetic, the end of playback and every failure.

#include "FakePortAudio.h"
#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "SoundTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using namespace soundtest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

constexpr int kSpeakers = 0;
constexpr int kMonoOnly = 1;
constexpr int kMicrophone = 2;
constexpr uint32_t kFrames = 1024;

const Format kStereo16{"16-bit stereo", 1, 0, 2, 22050, 16};
const Format kMono16{"16-bit mono", 1, 0, 1, 44100, 16};

class SoundSlotTest : public testing::Test {
protected:
    void SetUp() override
    {
        // PortAudio starts once per process: keep its start out of the calls
        // a test looks at, whichever test happens to run first.
        SoundSystem::Get();
        fakepa::Reset();
        fakepa::Device speakers{"Speakers", 0, 0, 2, 0.0125, 0.0232};
        fakepa::Device mono{"Mono", 1, 0, 1, 0.01, 0.01};
        fakepa::Device microphone{"Microphone", 0, 2, 0, 0.01, 0.01};
        fakepa::SetDevices({speakers, mono, microphone});
        fakepa::SetDefaultOutput(kSpeakers);
    }
    void TearDown() override { fakepa::Reset(); }

    // A slot whose end notifications are counted by tag.
    std::unique_ptr<SoundSlot> Slot()
    {
        auto slot = std::make_unique<SoundSlot>();
        slot->SetFinishedCallback([this](int tag) { ended.push_back(tag); });
        return slot;
    }

    std::string Wave(const Format& f, const Bytes& samples, uint32_t blockAlign = 0xFFFF)
    {
        return WriteWave(dir, "voice" + std::to_string(++files) + ".wav", f, samples, blockAlign);
    }

    // Plays the slot's stream to its end and returns every byte it produced.
    static Bytes PlayOut(int maxBlocks = 1000)
    {
        Bytes out;
        fakepa::RunToEnd(fakepa::LastOpened(), maxBlocks, &out);
        return out;
    }

    TempDir dir;
    RecordingPrompts prompts;
    std::vector<int> ended;  // written on the test's thread in these tests
    int files = 0;
};

TEST_F(SoundSlotTest, ListsDevicesInIndexOrderWithTheirDisplayText)
{
    auto slot = Slot();
    SoundSystem& system = SoundSystem::Get();
    ASSERT_TRUE(system.IsInitialized());

    const auto devices = system.GetDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "Speakers");
    EXPECT_EQ(devices[0].defaultLowOutputLatency, 0.0232);
    EXPECT_EQ(devices[2].maxInputChannels, 2);  // input-only devices are the window's to leave out
    EXPECT_EQ(system.GetDefaultOutputDevice(), kSpeakers);

    DeviceRecord record;
    record.index = 3;
    record.name = "Speakers";
    record.maxOutputChannels = 2;
    EXPECT_EQ(DeviceDisplayText(record), "Speakers (index= 3, in/out= 0/2, API= 0");
    EXPECT_EQ(DeviceDisplayText(devices[1]), "Mono (index= 1, in/out= 0/1, API= 1");

    EXPECT_FALSE(system.GetDevice(3));
    EXPECT_FALSE(system.GetDevice(-1));
    ASSERT_TRUE(system.GetDevice(1));
    EXPECT_EQ(system.GetDevice(1)->name, "Mono");
}

TEST_F(SoundSlotTest, NoDeviceAtAllRefusesToPlayWithTheStreamMessage)
{
    // A fresh machine: PortAudio initialises but lists nothing.
    fakepa::SetDevices({});
    fakepa::SetDefaultOutput(paNoDevice);
    auto slot = Slot();
    EXPECT_TRUE(SoundSystem::Get().GetDevices().empty());
    EXPECT_EQ(SoundSystem::Get().GetDefaultOutputDevice(), -1);

    const std::string path = Wave(kMono16, wavbuilder::Ramp(100));
    EXPECT_FALSE(slot->PlayFile(path, 5, SoundSystem::Get().GetDefaultOutputDevice()));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].kind, PromptKind::Exclamation);
    EXPECT_EQ(prompts.Boxes()[0].text, StreamMessage(path));
    EXPECT_EQ(fakepa::CountCalls("Pa_OpenStream"), 0);
    EXPECT_TRUE(slot->Samples().IsEmpty());
    EXPECT_FALSE(slot->IsPlaying());
}

TEST_F(SoundSlotTest, DefaultThatNamesNoDeviceIsNone)
{
    fakepa::SetDefaultOutput(7);
    auto slot = Slot();
    EXPECT_EQ(SoundSystem::Get().GetDefaultOutputDevice(), -1);
}

TEST_F(SoundSlotTest, OpensTheStreamInTheFilesFormatAndStartsIt)
{
    auto slot = Slot();
    const std::string path = Wave(kStereo16, wavbuilder::Ramp(4000));
    ASSERT_TRUE(slot->PlayFile(path, 7, kSpeakers));

    EXPECT_THAT(fakepa::CallNames(),
                ElementsAre("Pa_GetDeviceCount", "Pa_GetDeviceInfo", "Pa_OpenStream",
                            "Pa_SetStreamFinishedCallback", "Pa_StartStream"));
    const auto calls = fakepa::Calls();
    const fakepa::OpenParameters& open = calls[2].open;
    EXPECT_EQ(calls[1].argument, kSpeakers);
    EXPECT_EQ(open.device, kSpeakers);
    EXPECT_EQ(open.channelCount, 2);
    EXPECT_EQ(open.sampleFormat, paInt16);
    EXPECT_EQ(open.suggestedLatency, 0.5);  // the floor, above the device's low latency of 0.0232
    EXPECT_FALSE(open.hostApiSpecificInfo);
    EXPECT_FALSE(open.hasInput);
    EXPECT_EQ(open.sampleRate, 22050.0);
    EXPECT_EQ(open.framesPerBuffer, 1024u);
    EXPECT_EQ(open.flags, 3u);
    EXPECT_TRUE(open.hasCallback);
    EXPECT_TRUE(slot->IsPlaying());
    EXPECT_EQ(slot->Samples().Count(), 4000);
    EXPECT_EQ(slot->BlockAlign(), 4);
    EXPECT_TRUE(prompts.Boxes().empty());

    // A device whose own low latency is longer than the floor keeps it.
    fakepa::SetDevices({fakepa::Device{"Slow", 0, 0, 2, 0.6, 0.6}});
    ASSERT_TRUE(slot->PlayFile(path, 8, 0));
    EXPECT_EQ(fakepa::Calls().back().name, "Pa_StartStream");
    EXPECT_EQ(fakepa::Calls().at(fakepa::Calls().size() - 3).open.suggestedLatency, 0.6);
}

TEST_F(SoundSlotTest, SampleFormatFollowsBitsAndFloatTags)
{
    struct Case {
        Format format;
        PaSampleFormat expected;
    };
    const Case cases[] = {
        {{"8-bit", 1, 0, 1, 8000, 8}, paUInt8},
        {{"16-bit", 1, 0, 1, 44100, 16}, paInt16},
        {{"24-bit", 1, 0, 2, 48000, 24}, paInt24},
        {{"32-bit integer", 1, 0, 2, 48000, 32}, paInt32},
        {{"32-bit float", 3, 0, 1, 48000, 32}, paFloat32},
        {{"extensible 24-bit", 0xFFFE, 1, 2, 48000, 24}, paInt24},
        {{"extensible 32-bit integer", 0xFFFE, 1, 2, 48000, 32}, paInt32},
        {{"extensible 32-bit float", 0xFFFE, 3, 2, 48000, 32}, paFloat32},
    };
    auto slot = Slot();
    for (const Case& c : cases) {
        fakepa::Reset();
        fakepa::SetDevices({{"Speakers", 0, 0, 2}});
        ASSERT_TRUE(slot->PlayFile(Wave(c.format, wavbuilder::Ramp(96)), -1, 0)) << c.format.name;
        const auto calls = fakepa::Calls();
        const auto open = std::find_if(calls.begin(), calls.end(),
                                       [](const fakepa::Call& call) { return call.name == "Pa_OpenStream"; });
        ASSERT_NE(open, calls.end());
        EXPECT_EQ(open->open.sampleFormat, c.expected) << c.format.name;
        EXPECT_EQ(open->open.channelCount, c.format.channels) << c.format.name;
        EXPECT_EQ(open->open.sampleRate, c.format.rate) << c.format.name;
    }
}

// A stream that opens but does not start is refused the same way: a stream
// that never runs never ends, and its chain would stop without a word.
TEST_F(SoundSlotTest, StreamThatCannotOpenOrStartShowsTheMessageAndLeavesTheSlotEmpty)
{
    struct Case {
        const char* name;
        Format format;
        int device;
        PaError openError;   // forced on the next open, or 0
        PaError startError;  // forced on the next start, or 0
    };
    const Case cases[] = {
        {"12 bits per sample", {"", 1, 0, 1, 44100, 12}, kSpeakers, 0, 0},
        {"20 bits per sample", {"", 1, 0, 1, 44100, 20}, kSpeakers, 0, 0},
        {"64-bit float", {"", 3, 0, 1, 44100, 64}, kSpeakers, 0, 0},
        {"more channels than the device", kStereo16, kMonoOnly, 0, 0},
        {"input-only device", kMono16, kMicrophone, 0, 0},
        {"no channels", {"", 1, 0, 0, 44100, 16}, kSpeakers, 0, 0},
        {"sample rate the device refuses", kMono16, kSpeakers, paInvalidSampleRate, 0},
        {"device number past the list", kMono16, 3, 0, 0},
        {"no device selected", kMono16, -1, 0, 0},
        {"start refused by the host", kMono16, kSpeakers, 0, paUnanticipatedHostError},
        {"start refused for lack of memory", kStereo16, kSpeakers, 0, paInsufficientMemory},
    };
    for (const Case& c : cases) {
        auto slot = Slot();
        // A slot that held a recording loses it too.
        ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(64)), -1, kSpeakers));
        prompts.Clear();
        if (c.openError)
            fakepa::FailNextOpen(c.openError);
        if (c.startError)
            fakepa::FailNextStart(c.startError);

        const std::string path = Wave(c.format, wavbuilder::Ramp(64));
        EXPECT_FALSE(slot->PlayFile(path, 1, c.device)) << c.name;
        ASSERT_EQ(prompts.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(prompts.Boxes()[0].text, StreamMessage(path)) << c.name;
        EXPECT_TRUE(slot->Samples().IsEmpty()) << c.name;
        EXPECT_FALSE(slot->IsPlaying()) << c.name;
        EXPECT_EQ(fakepa::OpenStreams(), 0) << c.name;
        slot.reset();
        EXPECT_EQ(std::count(ended.begin(), ended.end(), 1), 0) << c.name << ": an end for a start that failed";
        ended.clear();
    }
}

TEST_F(SoundSlotTest, FileThatCannotBeLoadedEndsBeforeAnyStream)
{
    auto slot = Slot();
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(64)), -1, kSpeakers));
    const std::string missing = dir.File("no such [file].wav");
    EXPECT_FALSE(slot->PlayFile(missing, 1, kSpeakers));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_THAT(prompts.Boxes()[0].text, HasSubstr(missing));
    EXPECT_TRUE(slot->Samples().IsEmpty());
    EXPECT_EQ(fakepa::OpenStreams(), 0);
    EXPECT_FALSE(slot->IsPlaying());
}

// Block arithmetic on a device with no latency: the stream completes on the
// block after the one that holds the last data frame.
TEST_F(SoundSlotTest, PlaysEveryByteThenOneBlockOfSilence)
{
    const size_t block = kFrames * 4;  // 16-bit stereo
    struct Case {
        const char* name;
        size_t bytes;
        int blocks;  // callbacks up to and including the one that completes
    };
    const Case cases[] = {
        {"exact multiple of the block", 2 * block, 3},
        {"remainder", 2 * block + 6, 4},
        {"less than one frame at the end", block + 3, 3},
        {"empty data chunk", 0, 1},
    };
    for (const Case& c : cases) {
        ended.clear();
        auto slot = Slot();
        const Bytes data = wavbuilder::Ramp(c.bytes, 9);
        ASSERT_TRUE(slot->PlayFile(Wave(kStereo16, data), 11, kSpeakers)) << c.name;
        PaStream* stream = fakepa::LastOpened();

        Bytes out;
        int blocks = 0;
        for (; blocks < 100 && slot->IsPlaying(); ++blocks) {
            const fakepa::Block b = fakepa::RunBlock(stream);
            EXPECT_FALSE(b.overrun) << c.name;
            out.insert(out.end(), b.output.begin(), b.output.end());
            if (b.result == paContinue) {
                EXPECT_GE(slot->Position(), static_cast<int32_t>(std::min(c.bytes, blocks * block + block)));
            }
        }
        EXPECT_EQ(blocks, c.blocks) << c.name;
        ASSERT_EQ(out.size(), c.blocks * block) << c.name;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << c.name;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(c.bytes), out.end(),
                                [](uint8_t b) { return b == 0; }))
            << c.name;
        EXPECT_EQ(slot->Position(), 0) << c.name;
        EXPECT_EQ(slot->Samples().Count(), static_cast<int32_t>(c.bytes)) << c.name;  // kept
        EXPECT_THAT(ended, ElementsAre(11)) << c.name;
    }
}

// The last block's own data frames count: a block nearly full of data,
// counted from its start, ends the stream a block before its end is heard.
TEST_F(SoundSlotTest, KeepsPlayingSilenceUntilTheLastFrameHasBeenHeard)
{
    // The device sounds each block 50 ms after the callback fills it.
    const double latency = 0.050;
    const double blockTime = kFrames / 44100.0;
    for (size_t lastFrames : {size_t{100}, size_t{kFrames} - 24, size_t{kFrames}}) {
        ended.clear();
        auto slot = Slot();
        const size_t dataFrames = 2 * kFrames + lastFrames;
        ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(dataFrames * 2)), 3, kSpeakers));
        PaStream* stream = fakepa::LastOpened();

        double now = 1.0;
        double lastFrameHeard = 0;
        int result = paContinue;
        int blocks = 0;
        while (result == paContinue && blocks < 1000) {
            PaStreamCallbackTimeInfo time{0, now, now + latency};
            if (blocks == 2)
                lastFrameHeard = time.outputBufferDacTime + static_cast<double>(lastFrames) / 44100.0;
            result = fakepa::RunBlock(stream, time).result;
            if (result == paComplete) {
                EXPECT_GE(now, lastFrameHeard) << lastFrames;  // nothing of the data is still queued
            } else if (blocks > 2) {
                EXPECT_LT(now, lastFrameHeard) << lastFrames;  // and not a block of silence more than needed
            }
            now += blockTime;
            ++blocks;
        }
        EXPECT_EQ(result, paComplete) << lastFrames;
        EXPECT_EQ(blocks, 3 + static_cast<int>(std::ceil((latency + lastFrames / 44100.0) / blockTime)))
            << lastFrames;
        EXPECT_FALSE(slot->IsPlaying()) << lastFrames;
        EXPECT_THAT(ended, ElementsAre(3)) << lastFrames;
    }
}

TEST_F(SoundSlotTest, HostWithoutTimesStillEndsAfterTheCap)
{
    auto slot = Slot();
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(200)), 3, kSpeakers));
    const PaStreamCallbackTimeInfo zero{0, 0, 0};
    int blocks = 0;
    int result = paContinue;
    while (result == paContinue && blocks < 10000) {
        result = fakepa::RunBlock(fakepa::LastOpened(), zero).result;
        ++blocks;
    }
    EXPECT_EQ(result, paComplete);
    const int capBlocks = static_cast<int>(std::ceil(SoundSlot::kMaxTailSeconds * 44100 / kFrames));
    EXPECT_EQ(blocks, 1 + capBlocks + 1);
    EXPECT_THAT(ended, ElementsAre(3));
}

TEST_F(SoundSlotTest, BlockAlignThatDisagreesWithTheFormatIsNotTrusted)
{
    const Bytes data = wavbuilder::Ramp(3 * kFrames * 4 + 8, 2);
    for (uint32_t blockAlign : {0u, 2u, 7u, 4096u}) {
        ended.clear();
        auto slot = Slot();
        ASSERT_TRUE(slot->PlayFile(Wave(kStereo16, data, blockAlign), 1, kSpeakers)) << blockAlign;
        EXPECT_EQ(slot->BlockAlign(), 4) << blockAlign;
        Bytes out;
        int blocks = 0;
        for (; blocks < 100 && slot->IsPlaying(); ++blocks) {
            const fakepa::Block b = fakepa::RunBlock(fakepa::LastOpened());
            EXPECT_FALSE(b.overrun) << blockAlign;
            out.insert(out.end(), b.output.begin(), b.output.end());
        }
        EXPECT_EQ(blocks, 5) << blockAlign;
        Bytes expected = data;
        expected.resize(5 * kFrames * 4, 0);
        EXPECT_EQ(out, expected) << blockAlign;
        EXPECT_THAT(ended, ElementsAre(1)) << blockAlign;
    }
}

// Every sample width, mono and stereo: the callback fills exactly the buffer
// PortAudio gives it, and what follows the data is the format's own silence
// (0x80 for unsigned 8-bit, where 0 is a full-scale click).
TEST_F(SoundSlotTest, FillsWholeFramesAndPadsWithTheFormatsSilence)
{
    struct Case {
        Format format;
        uint8_t silence;
    };
    const Case cases[] = {
        {{"8-bit mono", 1, 0, 1, 8000, 8}, 0x80},
        {{"8-bit stereo", 1, 0, 2, 8000, 8}, 0x80},
        {{"16-bit mono", 1, 0, 1, 22050, 16}, 0},
        {{"16-bit stereo", 1, 0, 2, 22050, 16}, 0},
        {{"24-bit mono", 1, 0, 1, 48000, 24}, 0},
        {{"24-bit stereo", 0xFFFE, 1, 2, 48000, 24}, 0},
        {{"32-bit mono", 1, 0, 1, 44100, 32}, 0},
        {{"32-bit stereo", 1, 0, 2, 44100, 32}, 0},
        {{"float mono", 3, 0, 1, 44100, 32}, 0},
        {{"float stereo", 0xFFFE, 3, 2, 44100, 32}, 0},
    };
    for (const Case& c : cases) {
        const size_t frameBytes = FrameBytes(c.format);
        for (size_t frames : {size_t{0}, size_t{300}, size_t{kFrames}}) {
            ended.clear();
            auto slot = Slot();
            const Bytes data = wavbuilder::Ramp(frames * frameBytes, 1);
            ASSERT_TRUE(slot->PlayFile(Wave(c.format, data), 5, kSpeakers)) << c.format.name;
            Bytes out;
            for (int blocks = 0; blocks < 10 && slot->IsPlaying(); ++blocks) {
                const fakepa::Block b = fakepa::RunBlock(fakepa::LastOpened());
                EXPECT_FALSE(b.overrun) << c.format.name << ", " << frames << " frames";
                EXPECT_EQ(b.output.size(), kFrames * frameBytes) << c.format.name;
                out.insert(out.end(), b.output.begin(), b.output.end());
            }
            ASSERT_GE(out.size(), data.size()) << c.format.name;
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << c.format.name;
            const auto noise = std::find_if(out.begin() + static_cast<long>(data.size()), out.end(),
                                            [&](uint8_t b) { return b != c.silence; });
            EXPECT_EQ(noise, out.end()) << c.format.name << ", " << frames << " frames: byte "
                                        << (noise - out.begin()) << " is " << int(noise == out.end() ? 0 : *noise);
            EXPECT_THAT(ended, ElementsAre(5)) << c.format.name;
        }
    }
}

TEST_F(SoundSlotTest, IsPlayingIsFalseWhenTheEndIsAnnounced)
{
    auto slot = std::make_unique<SoundSlot>();
    int activeInside = -1;
    bool playingInside = true;
    SoundSlot* raw = slot.get();
    slot->SetFinishedCallback([&](int) {
        activeInside = Pa_IsStreamActive(fakepa::LastOpened());
        playingInside = raw->IsPlaying();
    });
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(10)), 0, kSpeakers));
    PlayOut();
    EXPECT_EQ(activeInside, 1);  // PortAudio still calls it active here
    EXPECT_FALSE(playingInside);
}

TEST_F(SoundSlotTest, AbortSilencesTheSlotAndAnnouncesTheEndOnce)
{
    auto slot = Slot();
    const Bytes data = wavbuilder::Ramp(20 * kFrames * 2);
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, data), 8, kSpeakers));
    fakepa::RunBlock(fakepa::LastOpened());
    fakepa::RunBlock(fakepa::LastOpened());
    EXPECT_GT(slot->Position(), 0);

    slot->Abort();
    EXPECT_FALSE(slot->IsPlaying());
    EXPECT_EQ(slot->Position(), 0);
    EXPECT_EQ(slot->Samples().Count(), static_cast<int32_t>(data.size()));
    EXPECT_THAT(ended, ElementsAre(8));

    slot->Abort();  // already ended: nothing more to announce
    EXPECT_THAT(ended, ElementsAre(8));
    EXPECT_EQ(fakepa::OpenStreams(), 1);  // aborted streams stay open until reused
}

TEST_F(SoundSlotTest, PlayFileOnAPlayingSlotEndsTheOldPlaybackFirst)
{
    auto slot = Slot();
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(50000)), 21, kSpeakers));
    PaStream* first = fakepa::LastOpened();
    fakepa::RunBlock(first);
    ASSERT_TRUE(slot->PlayFile(Wave(kStereo16, wavbuilder::Ramp(300)), 22, kSpeakers));

    EXPECT_THAT(ended, ElementsAre(21));
    EXPECT_EQ(fakepa::OpenStreams(), 1);
    EXPECT_EQ(slot->Samples().Count(), 300);
    EXPECT_TRUE(slot->IsPlaying());
    const Bytes out = PlayOut();
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, wavbuilder::Ramp(300).begin()));
    EXPECT_THAT(ended, ElementsAre(21, 22));
}

// PortAudio 19.6 skips the real close when the abort inside it fails, so the
// stream's thread may go on reading its callback block and the samples. Both
// must outlive it (under AddressSanitizer a freed block shows here at once),
// and the slot must play again.
TEST_F(SoundSlotTest, FailedCloseKeepsWhatTheAudioThreadMayStillRead)
{
    auto slot = Slot();
    const int keptBefore = SoundSystem::Get().KeptUntilExit();
    const Bytes first = wavbuilder::Ramp(40 * kFrames * 2, 3);
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, first), 1, kSpeakers));
    PaStream* stuck = fakepa::LastOpened();
    fakepa::RunBlock(stuck);

    fakepa::FailNextClose(paInternalError);
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(300)), 2, kSpeakers));
    EXPECT_EQ(SoundSystem::Get().KeptUntilExit(), keptBefore + 2);  // the block and the samples

    // The old stream's thread calls back once more after the failed close.
    const fakepa::Block late = fakepa::RunBlock(stuck);
    EXPECT_EQ(late.result, paContinue);
    EXPECT_FALSE(late.overrun);

    PaStream* second = fakepa::LastOpened();
    ASSERT_NE(second, stuck);
    fakepa::RunToEnd(second, 100);
    EXPECT_FALSE(slot->IsPlaying());
    EXPECT_EQ(std::count(ended.begin(), ended.end(), 2), 1);
    Pa_CloseStream(stuck);  // what PortAudio's termination would do
}

TEST_F(SoundSlotTest, FailedAbortLeavesThePlaybackAlone)
{
    auto slot = Slot();
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(40 * kFrames * 2)), 4, kSpeakers));
    fakepa::RunBlock(fakepa::LastOpened());
    const int32_t position = slot->Position();

    fakepa::FailNextAbort(paInternalError);
    slot->Abort();
    // The stream still runs: its position is its thread's, not ours to reset.
    EXPECT_EQ(slot->Position(), position);
    EXPECT_TRUE(slot->IsPlaying());
    EXPECT_TRUE(ended.empty());

    slot->Abort();
    EXPECT_FALSE(slot->IsPlaying());
    EXPECT_EQ(slot->Position(), 0);
    EXPECT_THAT(ended, ElementsAre(4));
}

TEST_F(SoundSlotTest, NeverStartedSlotIsFreeAndQuiet)
{
    auto slot = Slot();
    EXPECT_FALSE(slot->IsPlaying());
    slot->Abort();
    slot.reset();
    EXPECT_TRUE(fakepa::CallNames().empty());
    EXPECT_TRUE(ended.empty());
}

TEST_F(SoundSlotTest, DestroyingAPlayingSlotStopsAndReleasesItsStream)
{
    auto slot = Slot();
    ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(50000)), 30, kSpeakers));
    fakepa::RunBlock(fakepa::LastOpened());
    slot.reset();
    EXPECT_THAT(ended, ElementsAre(30));
    EXPECT_EQ(fakepa::OpenStreams(), 0);
}

// The slots on streams that run on threads of their own, as PortAudio runs
// them: three at once, one stopped in the middle.
TEST_F(SoundSlotTest, ThreeSlotsOnTheirOwnThreads)
{
    fakepa::SetThreaded(true);
    std::atomic<int> endedCount[3] = {0, 0, 0};
    std::vector<std::unique_ptr<SoundSlot>> slots;
    std::vector<PaStream*> streams;
    for (int i = 0; i < 3; ++i) {
        slots.push_back(std::make_unique<SoundSlot>());
        slots.back()->SetFinishedCallback([&endedCount, i](int tag) {
            EXPECT_EQ(tag, 100 + i);
            endedCount[i]++;
        });
    }
    const Bytes data = wavbuilder::Ramp(200 * kFrames * 2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(slots[i]->PlayFile(Wave(kMono16, data), 100 + i, kSpeakers));
        streams.push_back(fakepa::LastOpened());
    }
    slots[1]->Abort();
    EXPECT_FALSE(slots[1]->IsPlaying());
    EXPECT_EQ(slots[1]->Position(), 0);
    fakepa::Join(streams[0]);
    fakepa::Join(streams[2]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(slots[i]->IsPlaying()) << i;
        EXPECT_EQ(endedCount[i].load(), 1) << i;
    }
    EXPECT_EQ(slots[0]->Position(), 0);
    slots.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(endedCount[i].load(), 1) << i;
}

}  // namespace

namespace {

// An ended voice's stream rests as its host affords: closed at once where an
// open stream costs CPU while it plays nothing (MME under Wine); elsewhere
// left open until the next voice closes it right before it opens its own,
// which keeps the heap from fragmenting a little with every voice.
TEST_F(SoundSlotTest, AnEndedVoicesStreamIsClosedAtOnceOrByTheNextVoiceAsItsHostAffords)
{
    struct Case {
        const char* name;
        PaHostApiTypeId host;
        int openWhileResting;
    };
    const Case cases[] = {{"MME", paMME, 0}, {"ALSA", paALSA, 1}};
    for (const Case& c : cases) {
        fakepa::SetHostApiType(c.host);
        ended.clear();
        auto slot = Slot();
        int tag = 0;
        for (const Format& format : {kMono16, kMono16, kStereo16}) {
            const Bytes data = wavbuilder::Ramp(64, ++tag);
            ASSERT_TRUE(slot->PlayFile(Wave(format, data), tag, kSpeakers)) << c.name;
            EXPECT_EQ(fakepa::OpenStreams(), 1) << c.name << ": the stream left open is closed first";
            const Bytes out = PlayOut();
            ASSERT_GE(out.size(), data.size()) << c.name;
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << c.name << " voice " << tag;
            slot->RestIfIdle();
            EXPECT_EQ(fakepa::OpenStreams(), c.openWhileResting) << c.name << " voice " << tag;
            EXPECT_FALSE(slot->IsPlaying()) << c.name;
            EXPECT_TRUE(slot->Samples().IsEmpty()) << c.name;
        }
        EXPECT_THAT(ended, ElementsAre(1, 2, 3)) << c.name << ": one end a voice, with its own tag";
        slot.reset();
        EXPECT_EQ(fakepa::OpenStreams(), 0) << c.name << ": the slot's end closes what it kept";
    }
}

// Once the player stops, a slot lets go of its stream on every host, sounding
// or ended, and keeps only its samples' storage.
TEST_F(SoundSlotTest, ReleaseClosesTheStreamOnEveryHostAndKeepsTheStorage)
{
    for (const PaHostApiTypeId host : {paMME, paALSA}) {
        fakepa::SetHostApiType(host);
        ended.clear();
        auto slot = Slot();
        ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(3000, 1)), 1, kSpeakers));
        slot->Release();  // while it sounds
        EXPECT_EQ(fakepa::OpenStreams(), 0) << host;
        EXPECT_FALSE(slot->IsPlaying()) << host;
        EXPECT_EQ(slot->Position(), 0) << host;
        EXPECT_EQ(slot->Samples().Capacity(), 3000u) << host;

        ASSERT_TRUE(slot->PlayFile(Wave(kMono16, wavbuilder::Ramp(2000, 2)), 2, kSpeakers));
        PlayOut();
        slot->RestIfIdle();
        EXPECT_EQ(fakepa::OpenStreams(), host == paALSA ? 1 : 0) << host;
        slot->Release();  // after its end
        EXPECT_EQ(fakepa::OpenStreams(), 0) << host;
        EXPECT_THAT(ended, ElementsAre(1, 2)) << host << ": one end a voice";
    }
}

// Voices freed and taken anew between the log's blocks fragment the heap, so
// an ended voice's storage serves the next voice that fits it; a voice past
// the cap gives its storage back when it rests.
TEST_F(SoundSlotTest, AnEndedVoicesStorageServesTheNextVoiceUpToTheCap)
{
    auto slot = Slot();
    struct Step {
        const char* name;
        size_t bytes;
        size_t capacity;    // while the voice plays
        size_t keptAtRest;  // once it has rested
    };
    const size_t large = SoundSlot::kKeptSampleBytes + 4;
    const Step steps[] = {
        {"first voice", 3000, 3000, 3000},
        {"smaller voice", 2000, 3000, 3000},
        {"larger voice", 4000, 4000, 4000},
        {"voice past the cap", large, large, 0},
        {"small voice after it", 100, 100, 100},
    };
    const uint8_t* before = nullptr;
    int tag = 0;
    for (const Step& step : steps) {
        const Bytes data = wavbuilder::Ramp(step.bytes, ++tag);
        ASSERT_TRUE(slot->PlayFile(Wave(kMono16, data), tag, kSpeakers)) << step.name;
        EXPECT_EQ(slot->Samples().Capacity(), step.capacity) << step.name;
        if (step.capacity > step.bytes) {
            EXPECT_EQ(slot->Samples().Data(), before) << step.name << ": not the storage the slot held";
        }
        before = slot->Samples().Data();
        const Bytes out = PlayOut(2000);
        ASSERT_GE(out.size(), data.size()) << step.name;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << step.name;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(data.size()), out.end(),
                                [](uint8_t b) { return b == 0; }))
            << step.name << ": the voice before it sounds on in the storage";
        slot->RestIfIdle();
        EXPECT_TRUE(slot->Samples().IsEmpty()) << step.name;
        EXPECT_EQ(slot->Samples().Capacity(), step.keptAtRest) << step.name;
    }
}

}  // namespace
