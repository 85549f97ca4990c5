// How much of a recording's end a listener loses: plays noise of several
// lengths on the default device, once through a slot and once through a bare
// stream that completes on the block after its data (what PortAudio 19.6 on
// ALSA then cuts short), and finds each payload in the recording of the
// sink's monitor that the session names in TALLOMIR_RECORDING.
//   tests/support/session.sh run pulse record -- tail_loss

#include "PacedPayload.h"
#include "SoundSlot.h"
#include "SoundStream.h"
#include "SoundSystem.h"
#include "WavBuilder.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using paced::Bytes;
constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrameBytes = 4;  // 16-bit stereo, as the sink is

size_t Heard(const std::string& recordingPath, const Bytes& payload)
{
    std::ifstream in(recordingPath, std::ios::binary);
    const Bytes recording((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return paced::LongestHeard(recording, payload);
}

// parec delivers with some delay: wait until the whole payload is there, or
// until nothing more can come.
size_t WaitHeard(const std::string& recording, const Bytes& payload)
{
    size_t heard = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < giveUp) {
        heard = Heard(recording, payload);
        if (heard == payload.size())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return heard;
}

class Ends {
public:
    std::function<void(int)> Callback()
    {
        return [this](int) {
            std::lock_guard guard(lock);
            ++count;
            changed.notify_all();
        };
    }
    void WaitFor(int n)
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return count >= n; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
};

// The block arithmetic without the wait for the device: complete on the first
// block after the data.
size_t PlayCompletingAtOnce(const Bytes& payload, int device)
{
    Ends ends;
    SoundStream stream;
    int32_t position = 0;
    stream.SetDataCallback([&](StreamCallbackArgs& args) {
        auto* out = static_cast<uint8_t*>(args.output);
        const size_t want = size_t{kFrameBytes} * args.frameCount;
        if (static_cast<size_t>(position) >= payload.size()) {
            std::memset(out, 0, want);
            position = 0;
            args.state = StreamCallbackArgs::kComplete;
            return;
        }
        const size_t n = std::min(payload.size() - static_cast<size_t>(position), want);
        std::memcpy(out, payload.data() + position, n);
        std::memset(out + n, 0, want - n);
        position += static_cast<int32_t>(want);
    });
    auto ended = ends.Callback();
    stream.SetFinishedCallback([ended](intptr_t tag) { ended(static_cast<int>(tag)); });
    stream.SetSampleRate(kRate);
    stream.SetFlags(SoundSlot::kStreamFlags);
    StreamOutput output;
    output.device = device;
    output.channelCount = 2;
    output.sampleFormat = paInt16;
    output.suggestedLatency = SoundSystem::Get().GetDevice(device)->defaultLowOutputLatency;
    if (!stream.Open(0, output) || !stream.Start())
        std::exit(1);
    ends.WaitFor(1);
    return 0;
}

}  // namespace

int main()
{
    const char* recording = std::getenv("TALLOMIR_RECORDING");
    if (!recording) {
        std::fprintf(stderr, "tail_loss: run in a session: tests/support/session.sh run pulse record -- tail_loss\n");
        return 2;
    }
    const int device = SoundSystem::Get().GetDefaultOutputDevice();
    if (device < 0)
        return 1;
    char dir[] = "/tmp/tallomir-tail-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string path = std::string(dir) + "/voice.wav";

    SoundSlot slot;
    Ends slotEnds;
    slot.SetFinishedCallback(slotEnds.Callback());
    int slotPlays = 0;

    std::printf("%-8s %-10s %-22s %-22s\n", "frames", "remainder", "lost, at once (frames)",
                "lost, slot (frames)");
    unsigned seed = 1;
    for (size_t frames : {1024 * 20, 1024 * 20 + 1, 1024 * 20 + 37, 1024 * 20 + 512,
                          1024 * 20 + 1023, 22050, 33333}) {
        for (int round = 0; round < 2; ++round) {
            const Bytes before = paced::Noise(frames, seed++);
            PlayCompletingAtOnce(before, device);
            const size_t lostBefore = (before.size() - WaitHeard(recording, before)) / kFrameBytes;

            const Bytes after = paced::Noise(frames, seed++);
            if (!wavbuilder::WriteFile(path, wavbuilder::PcmWav(2, kRate, 16, after)))
                return 1;
            if (!slot.PlayFile(path, 0, device))
                return 1;
            slotEnds.WaitFor(++slotPlays);
            const size_t lostAfter = (after.size() - WaitHeard(recording, after)) / kFrameBytes;
            std::printf("%-8zu %-10zu %-22zu %-22zu\n", frames, frames % 1024, lostBefore, lostAfter);
            std::fflush(stdout);
        }
    }
    std::remove(path.c_str());
    rmdir(dir);
    return 0;
}
