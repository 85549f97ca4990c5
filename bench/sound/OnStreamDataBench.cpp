// The slot's per-block work on the audio thread against the least any
// callback must do: copy the block's bytes and zero what the data does not fill.

#include "FakePortAudio.h"
#include "SoundSlot.h"
#include "WavBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kFrames = 1024;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBytesPerSample = 2;
constexpr size_t kBlockBytes = kFrames * kChannels * kBytesPerSample;
// About twelve seconds of 16-bit stereo at 44.1 kHz: a long voice recording.
constexpr size_t kDataBytes = 2 * 1024 * 1024 + 1000;

std::vector<uint8_t> Data()
{
    std::vector<uint8_t> data(kDataBytes);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

std::string WriteWave(const std::vector<uint8_t>& data)
{
    char path[] = "/tmp/tallomir-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        std::abort();
    close(fd);
    if (!wavbuilder::WriteFile(path, wavbuilder::PcmWav(kChannels, 44100, kBytesPerSample * 8, data)))
        std::abort();
    return path;
}

void OnStreamData(benchmark::State& state)
{
    fakepa::Reset();
    fakepa::SetDevices({{"Speakers", 0, 0, 2}});
    SoundSlot slot;
    const std::string path = WriteWave(Data());
    if (!slot.PlayFile(path, 0, 0))
        std::abort();
    std::remove(path.c_str());

    std::vector<uint8_t> out(kBlockBytes);
    StreamCallbackArgs args;
    args.output = out.data();
    args.frameCount = kFrames;
    // The device has sounded everything: the slot completes right after its data.
    args.timeInfo.currentTime = 1e9;
    args.timeInfo.outputBufferDacTime = 1.0;
    for (auto _ : state) {
        args.state = 0;
        slot.OnStreamData(args);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
    slot.Abort();
}
BENCHMARK(OnStreamData);

void BareCopyAndZeroFill(benchmark::State& state)
{
    const std::vector<uint8_t> data = Data();
    std::vector<uint8_t> out(kBlockBytes);
    size_t position = 0;
    for (auto _ : state) {
        if (position >= data.size()) {
            std::memset(out.data(), 0, kBlockBytes);
            position = 0;
        } else {
            const size_t n = std::min(data.size() - position, kBlockBytes);
            std::memcpy(out.data(), data.data() + position, n);
            std::memset(out.data() + n, 0, kBlockBytes - n);
            position += kBlockBytes;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
}
BENCHMARK(BareCopyAndZeroFill);

}  // namespace

BENCHMARK_MAIN();
