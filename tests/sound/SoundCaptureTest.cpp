// Real PortAudio on ALSA: every stream goes to a "file" PCM over a "null" PCM
// of the test's own configuration, which records each stream's bytes as
// PortAudio hands them over. The null PCM is not paced, so this runs far
// faster than real time; waits below are bounds against hangs, never verdicts.

#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "SoundTestFiles.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace soundtest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCaptureDevice = "tallomir_capture";
// Opens, but every write fails, as when a sound server has gone away.
constexpr const char* kFailingDevice = "tallomir_failing";
// Far beyond what any of these recordings needs even on a loaded machine.
constexpr auto kEndBound = std::chrono::seconds(120);

// One capture directory and ALSA configuration for the whole process:
// PortAudio reads the devices once, at its initialisation.
class AlsaCapture : public testing::Environment {
public:
    static AlsaCapture* instance;

    void SetUp() override
    {
        dir = std::make_unique<TempDir>();
        captures = dir->File("captures");
        fs::create_directories(captures);
        const std::string config = dir->File("asound.conf");
        std::ofstream(config) << "pcm." << kCaptureDevice << " {\n"
                              << "    type file\n"
                              << "    slave.pcm { type null }\n"
                              << "    file \"|cat >" << captures << "/stream-$$.raw\"\n"
                              << "    format \"raw\"\n"
                              << "}\n"
                              << "pcm." << kFailingDevice << " {\n"
                              << "    type file\n"
                              << "    slave.pcm { type null }\n"
                              << "    file \"" << captures << "/no-such-folder/x.raw\"\n"
                              << "    format \"raw\"\n"
                              << "}\n"
                              // PortAudio 19.6 asserts unless the list holds a "default".
                              << "pcm.default pcm." << kCaptureDevice << "\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        setenv("HOME", dir->Path().c_str(), 1);
    }
    void TearDown() override { dir.reset(); }

    std::unique_ptr<TempDir> dir;
    std::string captures;
};
AlsaCapture* AlsaCapture::instance =
    static_cast<AlsaCapture*>(testing::AddGlobalTestEnvironment(new AlsaCapture));

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t word = random();
        std::memcpy(&bytes[i], &word, std::min<size_t>(4, n - i));
    }
    return bytes;
}

uintmax_t CapturedBytes(const std::string& dir)
{
    uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        total += entry.file_size();
    return total;
}

// Float samples in [-1, 1): what a float file holds, with no NaN to trip a device.
Bytes RandomFloats(size_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Bytes bytes(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        const float f = value(random);
        std::memcpy(&bytes[i * 4], &f, 4);
    }
    return bytes;
}

class SoundCaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& entry : fs::directory_iterator(Captures()))
            fs::remove(entry.path());
    }

    static const std::string& Captures() { return AlsaCapture::instance->captures; }

    static int Device(const char* name)
    {
        for (const DeviceRecord& device : SoundSystem::Get().GetDevices()) {
            if (device.name == name)
                return device.index;
        }
        return -1;
    }
    static int CaptureDevice() { return Device(kCaptureDevice); }

    // A slot whose end is counted and can be waited for.
    struct Watched {
        SoundSlot slot;
        std::mutex lock;
        std::condition_variable changed;
        std::vector<int> tags;
        bool playingAtEnd = true;

        Watched()
        {
            slot.SetFinishedCallback([this](int tag) {
                std::lock_guard guard(lock);
                playingAtEnd = slot.IsPlaying();
                tags.push_back(tag);
                changed.notify_all();
            });
        }
        bool WaitForEnd()
        {
            std::unique_lock guard(lock);
            return changed.wait_for(guard, kEndBound, [this] { return !tags.empty(); });
        }
        std::vector<int> Tags()
        {
            std::lock_guard guard(lock);
            return tags;
        }
    };

    // The stream that carried payload: every other byte must be the format's
    // silence, 0x80 for unsigned 8-bit (PortAudio's prefill and our padding
    // and tail alike), 0 for the rest.
    static ::testing::AssertionResult CapturedExactly(const Bytes& payload, bool unsigned8,
                                                      size_t* heard = nullptr)
    {
        const size_t probe = std::min<size_t>(payload.size(), 256);
        for (const auto& entry : fs::directory_iterator(Captures())) {
            const Bytes capture = ReadAll(entry.path());
            const auto at = std::search(capture.begin(), capture.end(), payload.begin(),
                                        payload.begin() + static_cast<long>(probe));
            if (at == capture.end())
                continue;
            const size_t start = static_cast<size_t>(at - capture.begin());
            const size_t len = std::min(payload.size(), capture.size() - start);
            size_t same = 0;
            while (same < len && capture[start + same] == payload[same])
                ++same;
            if (heard)
                *heard = same;
            else if (same != payload.size())
                return ::testing::AssertionFailure()
                       << "payload differs at byte " << same << " of " << payload.size();
            for (size_t i = 0; i < capture.size(); ++i) {
                if (i >= start && i < start + same)
                    continue;
                if (capture[i] != (unsigned8 ? 0x80 : 0))
                    return ::testing::AssertionFailure()
                           << "byte " << i << " outside the payload is " << int(capture[i]);
            }
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "payload not in any capture";
    }

    TempDir dir;
    RecordingPrompts prompts;
};

TEST_F(SoundCaptureTest, ListsTheConfiguredDevices)
{
    SoundSlot slot;
    ASSERT_TRUE(SoundSystem::Get().IsInitialized());
    const int device = CaptureDevice();
    ASSERT_GE(device, 0);
    EXPECT_GT(SoundSystem::Get().GetDevice(device)->maxOutputChannels, 0);
    EXPECT_GE(SoundSystem::Get().GetDefaultOutputDevice(), 0);
}

TEST_F(SoundCaptureTest, EveryFormatArrivesByteForByte)
{
    struct Case {
        Format format;
        bool isFloat;
    };
    const Case cases[] = {
        {{"8-bit mono", 1, 0, 1, 11025, 8}, false},
        {{"8-bit stereo, whole blocks", 1, 0, 2, 3072, 8}, false},
        {{"16-bit mono", 1, 0, 1, 22050, 16}, false},
        {{"16-bit stereo", 1, 0, 2, 44100, 16}, false},
        {{"24-bit stereo", 1, 0, 2, 48000, 24}, false},
        {{"24-bit extensible", 0xFFFE, 1, 2, 48000, 24}, false},
        {{"32-bit integer mono", 1, 0, 1, 44100, 32}, false},
        {{"32-bit float stereo", 3, 0, 2, 44100, 32}, true},
        {{"32-bit float extensible", 0xFFFE, 3, 1, 48000, 32}, true},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SetUp();
        // Not a whole number of blocks, except where the rate makes it one.
        const size_t frames = c.format.rate % 1024 == 0 ? c.format.rate : c.format.rate / 3 + 77;
        const Bytes payload = c.isFloat ? RandomFloats(frames * c.format.channels, seed++)
                                        : RandomBytes(frames * FrameBytes(c.format), seed++);
        const std::string path = WriteWave(dir, "voice.wav", c.format, payload);
        {
            Watched watched;
            ASSERT_TRUE(watched.slot.PlayFile(path, 40, CaptureDevice())) << c.format.name;
            ASSERT_TRUE(watched.WaitForEnd()) << c.format.name;
            EXPECT_FALSE(watched.playingAtEnd) << c.format.name;
            EXPECT_FALSE(watched.slot.IsPlaying()) << c.format.name;
            EXPECT_EQ(watched.slot.Position(), 0) << c.format.name;
        }  // the slot closes its stream, and ALSA its capture
        EXPECT_TRUE(CapturedExactly(payload, c.format.bits == 8)) << c.format.name;
    }
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(SoundCaptureTest, ThreeSlotsPlayAtOnce)
{
    const Format formats[3] = {{"", 1, 0, 2, 44100, 16}, {"", 1, 0, 1, 22050, 16}, {"", 1, 0, 2, 48000, 24}};
    Bytes payloads[3];
    std::unique_ptr<Watched> slots[3];
    for (int i = 0; i < 3; ++i) {
        payloads[i] = RandomBytes(formats[i].rate * FrameBytes(formats[i]) / 2, 100 + i);
        slots[i] = std::make_unique<Watched>();
    }
    for (int i = 0; i < 3; ++i) {
        const std::string path = WriteWave(dir, "v" + std::to_string(i) + ".wav", formats[i], payloads[i]);
        ASSERT_TRUE(slots[i]->slot.PlayFile(path, i, CaptureDevice()));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(slots[i]->WaitForEnd()) << i;
        EXPECT_EQ(slots[i]->Tags(), std::vector<int>{i});
    }
    for (auto& slot : slots)
        slot.reset();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CapturedExactly(payloads[i], false)) << i;
}

TEST_F(SoundCaptureTest, StopInTheMiddleSilencesAndAnnouncesTheEnd)
{
    // A minute of audio, stopped once some of it has gone out: what went out
    // must be the recording's start and nothing else.
    const Format format{"", 1, 0, 2, 44100, 16};
    const Bytes payload = RandomBytes(size_t{44100} * 4 * 60, 7);
    const std::string path = WriteWave(dir, "long.wav", format, payload);
    constexpr uintmax_t kSomeOfIt = 256 * 1024;
    {
        Watched watched;
        ASSERT_TRUE(watched.slot.PlayFile(path, 9, CaptureDevice()));
        const auto giveUp = std::chrono::steady_clock::now() + kEndBound;
        while (CapturedBytes(Captures()) < kSomeOfIt && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        watched.slot.Abort();
        EXPECT_FALSE(watched.slot.IsPlaying());
        EXPECT_EQ(watched.slot.Position(), 0);
        EXPECT_EQ(watched.slot.Samples().Count(), static_cast<int32_t>(payload.size()));
        ASSERT_TRUE(watched.WaitForEnd());
        EXPECT_EQ(watched.Tags(), std::vector<int>{9});
        watched.slot.Abort();  // already ended: no second notification
        EXPECT_EQ(watched.Tags(), std::vector<int>{9});
    }
    size_t heard = 0;
    EXPECT_TRUE(CapturedExactly(payload, false, &heard));
    EXPECT_GT(heard, 0u);
    RecordProperty("bytes_heard_before_stop", std::to_string(heard));
}

// PortAudio complains on its own stream thread when a device's writes fail;
// the user hears nothing and gets no box from that, but none of it may reach
// stderr either.
TEST_F(SoundCaptureTest, ADeviceThatFailsLeavesStderrEmpty)
{
    const int failing = Device(kFailingDevice);
    ASSERT_GE(failing, 0);
    const Format format{"", 1, 0, 1, 22050, 16};
    const std::string path = WriteWave(dir, "voice.wav", format, RandomBytes(22050 * 2, 3));
    StderrCapture err(dir.File("stderr.txt"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        Watched watched;
        ASSERT_TRUE(watched.slot.PlayFile(path, attempt, failing));
        EXPECT_TRUE(watched.WaitForEnd());
    }
    EXPECT_EQ(err.Text(), "");
}

}  // namespace
