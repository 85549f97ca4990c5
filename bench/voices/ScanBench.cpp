// Scanning a voice folder of 10,000 files into the catalogue, against a bare
// listing of the same folder (readdir, names copied out, nothing else).

#include "VoiceFile.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10'000;
// One in this many files is a once-file.
constexpr int kOnceEvery = 10;

// The folder lives for the whole process; made once, removed at exit.
class VoiceFolder {
public:
    VoiceFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tallomir-scan-XXXXXX").string();
        root = mkdtemp(pattern.data());
        folder = root + "/voices/";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kFiles; ++i) {
            const std::string prefix = i % kOnceEvery == 0 ? "once-" : "";
            std::ofstream(folder + prefix + "voice " + std::to_string(i) + ".wav") << "RIFF";
        }
    }
    ~VoiceFolder() { std::filesystem::remove_all(root); }

    std::string root;
    std::string folder;
};

const VoiceFolder& Folder()
{
    static VoiceFolder folder;
    return folder;
}

void BM_BareListing(benchmark::State& state)
{
    const std::string& folder = Folder().folder;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        closedir(dir);
        benchmark::DoNotOptimize(names.data());
        if (names.size() != kFiles)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BareListing)->Unit(benchmark::kMillisecond);

void BM_ScanVoiceFolder(benchmark::State& state)
{
    const std::string& folder = Folder().folder;
    std::vector<VoiceFile> list;
    for (auto _ : state) {
        ScanVoiceFolder(folder, list);
        benchmark::DoNotOptimize(list.data());
        if (list.size() != kFiles)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ScanVoiceFolder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
