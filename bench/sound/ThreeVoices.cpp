// Plays voice files at once, one slot each, on the default output device and
// reports what that cost the process: CPU time from the first PlayFile to the
// last end (start-up excluded) and the peak resident memory. With "aplay" it
// runs one aplay process per file instead, with the options given before the
// files, and reports their CPU time. "loudness" plays as "play" does, every
// voice measured (no cache) and brought to the target in LUFS; "warm" the
// same with every voice measured ahead, before the count begins, so that the
// loads find their results in the cache as they do once a template has been
// measured.
//   three-voices play FILE...      three-voices aplay [--OPTION=VALUE...] FILE...
//   three-voices loudness LUFS FILE...   three-voices warm LUFS FILE...

#include "SoundSlot.h"
#include "SoundSystem.h"
#include "TimerQueue.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuSeconds(const rusage& usage) { return Seconds(usage.ru_utime) + Seconds(usage.ru_stime); }

double ProcessCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentRssKb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    }
    std::fclose(status);
    return kb;
}

int Play(const std::vector<std::string>& files, VoiceLevels* levels = nullptr)
{
    SoundSystem& system = SoundSystem::Get();
    const int device = system.GetDefaultOutputDevice();
    if (device < 0) {
        std::fprintf(stderr, "three-voices: no default output device\n");
        return 1;
    }
    std::vector<std::unique_ptr<SoundSlot>> slots;
    std::mutex lock;
    std::condition_variable changed;
    size_t ended = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        slots.push_back(std::make_unique<SoundSlot>());
        slots.back()->SetLevels(levels);
        slots.back()->SetFinishedCallback([&](int) {
            std::lock_guard guard(lock);
            ++ended;
            changed.notify_all();
        });
    }
    const long rssBefore = CurrentRssKb();
    const double cpuBefore = ProcessCpu();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
        if (!slots[i]->PlayFile(files[i], static_cast<int>(i), device))
            return 1;
    }
    const long rssLoaded = CurrentRssKb();
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return ended == files.size(); });
    }
    const double cpu = ProcessCpu() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    long sampleBytes = 0;
    for (const auto& slot : slots)
        sampleBytes += slot->Samples().Count();
    std::printf("cpu_s=%.4f wall_s=%.3f rss_before_kb=%ld rss_loaded_kb=%ld peak_rss_kb=%ld "
                "sample_kb=%ld\n",
                cpu, wall, rssBefore, rssLoaded, PeakRssKb(), sampleBytes / 1024);
    return 0;
}

int Aplay(const std::vector<std::string>& arguments)
{
    std::vector<std::string> options, files;
    for (const std::string& argument : arguments)
        (argument.rfind("--", 0) == 0 ? options : files).push_back(argument);
    std::vector<pid_t> children;
    const auto wallBefore = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        std::vector<char*> argv = {const_cast<char*>("aplay"), const_cast<char*>("-q")};
        for (const std::string& option : options)
            argv.push_back(const_cast<char*>(option.c_str()));
        argv.push_back(const_cast<char*>(file.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "aplay", nullptr, nullptr, argv.data(), environ) != 0)
            return 1;
        children.push_back(pid);
    }
    double cpu = 0;
    for (pid_t pid : children) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
        cpu += CpuSeconds(usage);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    std::printf("cpu_s=%.4f wall_s=%.3f\n", cpu, wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: three-voices play FILE... | aplay [--OPTION=VALUE...] FILE...\n");
        return 2;
    }
    const std::vector<std::string> files(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "play") == 0)
        return Play(files);
    if (std::strcmp(argv[1], "aplay") == 0)
        return Aplay(files);
    const bool warm = std::strcmp(argv[1], "warm") == 0;
    if ((warm || std::strcmp(argv[1], "loudness") == 0) && files.size() > 1) {
        VoiceLevels levels{std::filesystem::path()};
        levels.SetTarget(std::atof(files[0].c_str()));
        const std::vector<std::string> voices(files.begin() + 1, files.end());
        if (warm) {
            levels.MeasureAhead(voices);
            while (const std::function<void()> slice = TimerQueue::Instance().TakeDue())
                slice();
        }
        return Play(voices, &levels);
    }
    return 2;
}
