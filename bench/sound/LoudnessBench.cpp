// What loudness costs: the slot's per-block work with a gain against the
// plain copy, per sample format; and loading a voice with its measurement
// against loading it without, and with the result found in the cache.

#include "FakePortAudio.h"
#include "SoundSlot.h"
#include "TimerQueue.h"
#include "WavBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kFrames = 1024;
constexpr uint16_t kChannels = 2;
constexpr uint32_t kRate = 44100;

struct Format {
    uint16_t tag;
    uint16_t bits;
};
// 8, 16, 24, 32-bit integer and 32-bit float, by the benchmark's argument.
constexpr Format kFormats[] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {3, 32}};
const char* const kFormatNames[] = {"8-bit", "16-bit", "24-bit", "32-bit", "float"};

// Noise at about a third of full scale, in the format's own coding.
std::vector<uint8_t> Samples(const Format& f, double seconds)
{
    const size_t frames = static_cast<size_t>(seconds * kRate);
    const size_t bytesPerSample = f.bits / 8;
    std::vector<uint8_t> data(frames * kChannels * bytesPerSample);
    uint32_t state = 12345;
    for (size_t i = 0; i < frames * kChannels; ++i) {
        state = state * 1664525u + 1013904223u;
        const double v = (static_cast<double>(state >> 8) / (1 << 24) - 0.5) * 0.6;
        uint8_t* s = data.data() + i * bytesPerSample;
        if (f.tag == 3) {
            const float x = static_cast<float>(v);
            std::memcpy(s, &x, 4);
        } else if (f.bits == 8) {
            s[0] = static_cast<uint8_t>(128 + v * 127);
        } else {
            const auto x = static_cast<int32_t>(v * 2147483647.0);
            // The top bytes of a 32-bit integer are the sample at any width.
            for (size_t b = 0; b < bytesPerSample; ++b)
                s[b] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * (4 - bytesPerSample + b)));
        }
    }
    return data;
}

std::string WriteWave(const Format& f, double seconds)
{
    char path[] = "/tmp/tallomir-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        std::abort();
    close(fd);
    const uint16_t align = static_cast<uint16_t>(kChannels * f.bits / 8);
    const wavbuilder::Bytes wave = wavbuilder::Riff(
        "RIFF", "WAVE",
        {wavbuilder::Fmt(f.tag, kChannels, kRate, kRate * align, align, f.bits), wavbuilder::Data(Samples(f, seconds))});
    if (!wavbuilder::WriteFile(path, wave))
        std::abort();
    return path;
}

void Devices()
{
    fakepa::Reset();
    fakepa::SetDevices({{"Speakers", 0, 0, 2}});
}

// One output block of a 12 s voice, again and again: at volume 1 and
// loudness off the plain copy, at 0.5 the gain stage.
void Callback(benchmark::State& state, float volume)
{
    Devices();
    const Format& f = kFormats[state.range(0)];
    state.SetLabel(kFormatNames[state.range(0)]);
    VoiceLevels levels{std::filesystem::path()};
    levels.SetVolume(volume);
    SoundSlot slot;
    slot.SetLevels(&levels);
    const std::string path = WriteWave(f, 12.0);
    if (!slot.PlayFile(path, 0, 0))
        std::abort();
    std::remove(path.c_str());

    const size_t blockBytes = kFrames * kChannels * f.bits / 8;
    std::vector<uint8_t> out(blockBytes);
    StreamCallbackArgs args;
    args.output = out.data();
    args.frameCount = kFrames;
    args.timeInfo.currentTime = 1e9;
    args.timeInfo.outputBufferDacTime = 1.0;
    for (auto _ : state) {
        args.state = 0;
        slot.OnStreamData(args);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blockBytes));
    slot.Abort();
}
void CallbackCopy(benchmark::State& state) { Callback(state, 1.0f); }
void CallbackGain(benchmark::State& state) { Callback(state, 0.5f); }
BENCHMARK(CallbackCopy)->DenseRange(0, 4);
BENCHMARK(CallbackGain)->DenseRange(0, 4);

// The sample peak that holds a voice's gain under the ceiling whatever its
// figures say: one pass over 3 s of stereo at load, per format.
void SamplePeakOf(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    const std::vector<uint8_t> data = Samples(f, 3.0);
    const SampleCoding codings[] = {SampleCoding::UInt8, SampleCoding::Int16, SampleCoding::Int24,
                                    SampleCoding::Int32, SampleCoding::Float32};
    for (auto _ : state)
        benchmark::DoNotOptimize(SamplePeak(data.data(), data.size(), codings[state.range(0)]));
    state.SetLabel(kFormatNames[state.range(0)]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(SamplePeakOf)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// PlayFile of a 3 s 16-bit stereo voice (the file in the page cache, the
// stream on the fake PortAudio).
enum class Load { Plain, Measured, Cached };
void LoadVoice(benchmark::State& state, Load load)
{
    Devices();
    const std::string path = WriteWave(kFormats[1], 3.0);
    const std::filesystem::path cacheFile = path + ".cache";
    VoiceLevels cached{cacheFile};
    cached.SetTarget(-23);
    SoundSlot slot;
    if (load == Load::Cached) {
        slot.SetLevels(&cached);
        if (!slot.PlayFile(path, 0, 0))
            std::abort();
    }
    for (auto _ : state) {
        // A fresh set of levels without a cache file measures every time.
        VoiceLevels fresh{std::filesystem::path()};
        fresh.SetTarget(-23);
        slot.SetLevels(load == Load::Plain ? nullptr : load == Load::Measured ? &fresh : &cached);
        if (!slot.PlayFile(path, 0, 0))
            std::abort();
        slot.Abort();
    }
    if (load == Load::Cached && cached.Measurements() != 1)
        std::abort();
    std::remove(path.c_str());
    std::filesystem::remove(cacheFile);
}
void LoadPlain(benchmark::State& state) { LoadVoice(state, Load::Plain); }
void LoadMeasured(benchmark::State& state) { LoadVoice(state, Load::Measured); }
void LoadCached(benchmark::State& state) { LoadVoice(state, Load::Cached); }
// The first slice of measuring a template's voices ahead (the file opened,
// then kSliceSamples of it measured): how long the window's thread is held
// at a time, against LoadMeasured's whole voice at its first play.
void MeasureSlice(benchmark::State& state)
{
    const std::string path = WriteWave(kFormats[1], 3.0);
    for (auto _ : state) {
        state.PauseTiming();
        // Without a cache file every set of levels measures the voice anew.
        auto levels = std::make_unique<VoiceLevels>(std::filesystem::path());
        levels->SetTarget(-23);
        levels->MeasureAhead({path});
        const std::function<void()> slice = TimerQueue::Instance().TakeDue();
        if (!slice)
            std::abort();
        state.ResumeTiming();
        slice();
        state.PauseTiming();
        levels.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(MeasureSlice)->Unit(benchmark::kMicrosecond);

BENCHMARK(LoadPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadMeasured)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
