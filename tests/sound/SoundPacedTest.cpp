// Real PortAudio through ALSA's pulse plugin into a private PulseAudio null
// sink, paced as a listener hears it, while parec records the sink's monitor.
// Run in a session (tests/support/session.sh run pulse record, or pipewire
// record), which starts the server and the recorder and names the recording
// in TALLOMIR_RECORDING. The verdict is what the recording holds;
// waits only bound how long the test may take.

#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "PacedPayload.h"
#include "SoundTestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using namespace soundtest;

namespace {

constexpr auto kBound = std::chrono::seconds(60);

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SoundPaced, TheLastFramesOfEveryRecordingAreHeard)
{
    const char* recording = std::getenv("TALLOMIR_RECORDING");
    ASSERT_TRUE(recording) << "run in a session: tests/support/session.sh run pulse record -- TEST";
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
        const Bytes payload = paced::Noise(frames, seed++);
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
            heard = paced::LongestHeard(ReadAll(recording), payload);
            if (heard < payload.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(heard, payload.size()) << "frames lost at the end: " << (payload.size() - heard) / 4
                                         << " of " << frames;
    }
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace
