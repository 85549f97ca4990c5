// Opening and loading a set of voice files as the program does, next to
// libsndfile reading the same data chunks raw and a plain read of each whole
// file. Prints the ratios of the three at the end.

#include "VoiceLoader.h"
#include "VoiceSet.h"
#include "WavSoundFile.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int kVoiceCount = 300;

const VoiceSet& Voices()
{
    // Built on the first call and kept until exit, when the destructor removes the files. The
    // second static exists for its initialiser, which runs MakeVoices a single time however often
    // Voices() is called.
    static VoiceSet set;
    static const bool made = (set.MakeVoices(kVoiceCount), true);
    (void)made;
    return set;
}

void Count(benchmark::State& state)
{
    // Whole file sizes, headers included, for all three benchmarks, so their byte rates differ
    // only by time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Voices().TotalBytes()));
    state.counters["files"] = double(Voices().Voices().size());
}

void BM_TallomirLoad(benchmark::State& state)
{
    for (auto _ : state) {
        for (const VoiceSet::Voice& voice : Voices().Voices()) {
            // A new reader and buffer for each voice, so the cost of setting them up is timed and
            // nothing carries over from the voice before.
            WavSoundFile file;
            SampleBuffer samples;
            if (!file.Open(voice.path.c_str()) || !ReadSampleBytes(file, samples) ||
                uint32_t(samples.Count()) != voice.dataSize) {
                state.SkipWithError("load failed");
                return;
            }
            // Keeps the compiler from treating the loaded bytes as unused.
            benchmark::DoNotOptimize(samples.Data());
        }
    }
    Count(state);
}

int BytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    default:
        return 4;
    }
}

void BM_SndfileRaw(benchmark::State& state)
{
    for (auto _ : state) {
        for (const VoiceSet::Voice& voice : Voices().Voices()) {
            SF_INFO info{};
            SNDFILE* sound = sf_open(voice.path.c_str(), SFM_READ, &info);
            if (!sound) {
                state.SkipWithError("sf_open failed");
                return;
            }
            // sf_read_raw counts bytes, not frames: 16666 frames of 24-bit stereo are 16666 * 2 *
            // 3 = 99996. A wrong sample size would show as a mismatch with dataSize below.
            const sf_count_t n = info.frames * info.channels * BytesPerSample(info.format);
            // The array is left uninitialised, so no time goes into zeroing it. A failed
            // allocation gives null, got stays 0 and the run ends as an error instead of an
            // exception.
            std::unique_ptr<uint8_t[]> samples(new (std::nothrow) uint8_t[size_t(n)]);
            const sf_count_t got = samples ? sf_read_raw(sound, samples.get(), n) : 0;
            // Closed before the result is checked, so the early return leaves no file open.
            sf_close(sound);
            if (got != n || uint32_t(n) != voice.dataSize) {
                state.SkipWithError("sf_read_raw failed");
                return;
            }
            benchmark::DoNotOptimize(samples.get());
        }
    }
    Count(state);
}

void BM_PlainRead(benchmark::State& state)
{
    for (auto _ : state) {
        for (const VoiceSet::Voice& voice : Voices().Voices()) {
            FILE* f = std::fopen(voice.path.c_str(), "rb");
            if (!f) {
                state.SkipWithError("fopen failed");
                return;
            }
            // The size comes from seeking to the end, so these seeks are part of the time
            // measured.
            std::fseek(f, 0, SEEK_END);
            const long size = std::ftell(f);
            std::fseek(f, 0, SEEK_SET);
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(size)]);
            const size_t got = bytes ? std::fread(bytes.get(), 1, size_t(size), f) : 0;
            std::fclose(f);
            if (got != size_t(size)) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(bytes.get());
        }
    }
    Count(state);
}

// PrintRatios looks these up by function name; after a rename on one side only, its ratio line
// silently disappears.
BENCHMARK(BM_TallomirLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndfileRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real and CPU time per pass over the set: the median
// when the run has repetitions, otherwise the single result.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes go to a terminal only, not into redirected output.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Failed runs and the other aggregates, such as mean and stddev, are passed over
            // before times is touched, so they leave no entry behind.
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            Times& t = times[run.run_name.function_name];
            // A single run never replaces a median. Until a median arrives, each repetition
            // overwrites the one before.
            if (!median && t.median)
                continue;
            t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
        }
    }

    void PrintRatios() const
    {
        const auto ratio = [this](const char* a, const char* b) {
            const auto x = times.find(a);
            const auto y = times.find(b);
            // A benchmark that was filtered out or failed has no entry; its ratios are then left
            // out, and a zero time is never divided by.
            if (x == times.end() || y == times.end() || y->second.real <= 0 || y->second.cpu <= 0)
                return;
            // Below 1 means a was faster: 30 ms against 24 ms prints 1.250. Both benchmarks report
            // in milliseconds, so the unit cancels out.
            std::printf("%s / %s: real time %.3f, CPU time %.3f\n", a, b, x->second.real / y->second.real,
                        x->second.cpu / y->second.cpu);
        };
        ratio("BM_TallomirLoad", "BM_SndfileRaw");
        ratio("BM_TallomirLoad", "BM_PlainRead");
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
        bool median = false;
    };
    std::map<std::string, Times> times;
};

}  // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever remains counts as unrecognized below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The first use of Voices() writes the files here, before any benchmark is timed.
    std::printf("%d voice files, %.1f MB in all\n", kVoiceCount, double(Voices().TotalBytes()) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, which fills the reporter's times.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
