// Scanning a voice folder of 10,000 files into the catalogue, against a bare
// listing of the same folder (readdir, names copied out, nothing else).

#include "VoiceFile.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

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

// Where the scan's time goes: the same listing with the wildcard match and a
// stat of every entry (to follow links), as the toolkit's listing does it.
void BM_ListingWithStat(benchmark::State& state)
{
    const std::string& folder = Folder().folder;
    for (auto _ : state) {
        std::vector<VoiceFile> list;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (fnmatch("*", name.c_str(), 0) != 0)
                continue;
            struct stat st {};
            const std::string path = folder + "/" + name;
            if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            list.push_back({name, IsOnceName(name) ? kOnceUnplayed : kOrdinaryVoice});
        }
        closedir(dir);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListingWithStat)->Unit(benchmark::kMillisecond);

// The same with the entry type readdir reports, stat only for links and
// unknown types.
void BM_ListingWithTypes(benchmark::State& state)
{
    const std::string& folder = Folder().folder;
    for (auto _ : state) {
        std::vector<VoiceFile> list;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (fnmatch("*", name.c_str(), 0) != 0)
                continue;
            bool directory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                const std::string path = folder + "/" + name;
                directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (directory)
                continue;
            list.push_back({name, IsOnceName(name) ? kOnceUnplayed : kOrdinaryVoice});
        }
        closedir(dir);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListingWithTypes)->Unit(benchmark::kMillisecond);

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
