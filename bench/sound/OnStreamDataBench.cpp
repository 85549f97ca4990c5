// The slot's per-block work on the audio thread against the least any
// callback must do: copy the block's bytes and zero what the data does not fill.

#include "FakePortAudio.h"
#include "SoundSlot.h"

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

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::string WriteWave(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutLe(file, static_cast<uint32_t>(36 + data.size()), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);
    PutLe(file, kChannels, 2);
    PutLe(file, 44100, 4);
    PutLe(file, 44100 * kChannels * kBytesPerSample, 4);
    PutLe(file, kChannels * kBytesPerSample, 2);
    PutLe(file, kBytesPerSample * 8, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLe(file, static_cast<uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());

    char path[] = "/tmp/tallomir-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
        std::abort();
    close(fd);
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
