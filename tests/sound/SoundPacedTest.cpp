// Real PortAudio through ALSA's pulse plugin into a private PulseAudio null
// sink, paced as a listener hears it, while parec records the sink's monitor.
// Run by paced-sink.sh, which starts the daemon and the recorder and names the
// recording in TALLOMIR_RECORDING. The verdict is what the recording holds;
// waits only bound how long the test may take.

#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "SoundTestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

using namespace soundtest;

namespace {

constexpr auto kBound = std::chrono::seconds(60);

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Noise at a moderate level, so no frame of it can pass for silence.
Bytes Noise(size_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(1000, 12000);
    Bytes bytes(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        const int16_t sample = static_cast<int16_t>((random() & 1) ? level(random) : -level(random));
        std::memcpy(&bytes[i * 2], &sample, 2);
    }
    return bytes;
}

// How many leading bytes of payload the recording holds in one run; the
// longest such run in the recording.
size_t LongestHeard(const Bytes& recording, const Bytes& payload)
{
    const size_t probe = 1024;
    std::boyer_moore_horspool_searcher find(payload.begin(), payload.begin() + probe);
    size_t best = 0;
    for (auto at = recording.begin();;) {
        at = std::search(at, recording.end(), find);
        if (at == recording.end())
            return best;
        size_t same = 0;
        const size_t room = static_cast<size_t>(recording.end() - at);
        while (same < payload.size() && same < room && at[static_cast<long>(same)] == payload[same])
            ++same;
        best = std::max(best, same);
        ++at;
    }
}

TEST(SoundPaced, TheLastFramesOfEveryRecordingAreHeard)
{
    const char* recording = std::getenv("TALLOMIR_RECORDING");
    ASSERT_TRUE(recording) << "run through tests/sound/paced-sink.sh";
    RecordingPrompts prompts;
    TempDir dir;

    SoundSlot slot;
    std::mutex lock;
    std::condition_variable changed;
    int ended = 0;
    slot.SetFinishedCallback([&](int) {
        std::lock_guard guard(lock);
        ++ended;
        changed.notify_all();
    });
    const int device = SoundSystem::Get().GetDefaultOutputDevice();
    ASSERT_GE(device, 0);

    // One ends on a whole block, one a few frames into its last block.
    const size_t lengths[] = {1024 * 12, 1024 * 15 + 37};
    const Format format{"16-bit stereo", 1, 0, 2, 44100, 16};
    unsigned seed = 1;
    for (size_t frames : lengths) {
        const Bytes payload = Noise(frames, seed++);
        const std::string path = WriteWave(dir, "voice.wav", format, payload);
        const int before = ended;
        ASSERT_TRUE(slot.PlayFile(path, 0, device));
        {
            std::unique_lock guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, kBound, [&] { return ended > before; }));
        }
        EXPECT_FALSE(slot.IsPlaying());

        // parec writes what it has heard with some delay of its own.
        size_t heard = 0;
        const auto giveUp = std::chrono::steady_clock::now() + kBound;
        while (heard < payload.size() && std::chrono::steady_clock::now() < giveUp) {
            heard = LongestHeard(ReadAll(recording), payload);
            if (heard < payload.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(heard, payload.size()) << "frames lost at the end: " << (payload.size() - heard) / 4
                                         << " of " << frames;
    }
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace
