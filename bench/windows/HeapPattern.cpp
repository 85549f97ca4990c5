// The program's heap traffic per voice without sound or windows, under Wine:
// the log's lines kept (LogLines, as the view keeps them) beside a sample
// buffer of 35-62 KB per voice (the demo voices' sizes), written whole and
// freed two voices later (three slots play at once). Prints the working set's
// growth per voice with the buffers taken three ways: anew from the C heap
// for each voice; from pages of their own (VirtualAlloc); and kept by each
// slot, allocated anew only for a larger voice, as the program keeps them.
// The log's own share is what the lines hold: their bytes and four more each.
//   heap_pattern heap|pages|kept [VOICES] [SEED]   (bench/windows/heap-pattern.sh runs all three)
#include "LogLines.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

enum class Buffers { Heap, Pages, KeptBySlot };

// The data chunks of the demo's "while awake" voices, in bytes.
constexpr std::array<size_t, 4> kVoiceBytes = {35330, 42578, 61262, 48610};
constexpr size_t kSlots = 3;
// Before this many voices the heap is still finding its shape.
constexpr int kWarmVoices = 100;

size_t WorkingSetKb()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize / 1024;
}

struct Buffer {
    unsigned char* bytes = nullptr;
    size_t size = 0;
};

// Voices played with their buffers taken one way; the working set's growth
// per voice after the first kWarmVoices, and the log's bytes per voice.
void Play(Buffers way, int voices, unsigned seed, const char* name)
{
    LogLines log;
    std::deque<Buffer> playing;
    std::array<Buffer, kSlots> kept{};
    size_t warm = 0;
    for (int v = 0; v < voices; ++v) {
        if (v == kWarmVoices)
            warm = WorkingSetKb();
        seed = seed * 1103515245 + 12345;
        const size_t size = kVoiceBytes[(seed >> 16) % kVoiceBytes.size()];
        if (way == Buffers::KeptBySlot) {
            Buffer& slot = kept[static_cast<size_t>(v) % kSlots];
            if (slot.size < size) {
                delete[] slot.bytes;
                slot = {new unsigned char[size], size};
            }
            std::memset(slot.bytes, static_cast<int>(seed), size);
        } else {
            Buffer b{way == Buffers::Pages ? static_cast<unsigned char*>(VirtualAlloc(
                                                 nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
                                           : new unsigned char[size],
                     size};
            std::memset(b.bytes, static_cast<int>(seed), size);
            playing.push_back(b);
            if (playing.size() > kSlots) {
                if (way == Buffers::Pages)
                    VirtualFree(playing.front().bytes, 0, MEM_RELEASE);
                else
                    delete[] playing.front().bytes;
                playing.pop_front();
            }
        }
        // The lines the program logs for a voice; each also copied wide, as a paint draws it.
        const std::string lines[] = {"Trying next voice..\n", "Index found at fileind: " + std::to_string(seed % 4) + "\n",
                                     "Started playing file: stay-focused.wav\n",
                                     "RandomNewVoiceWait=" + std::to_string(1000 + seed % 1000) + "_msec\n"};
        for (const std::string& line : lines) {
            log.Append(line);
            const std::wstring wide(line.begin(), line.end());
            if (wide.size() != line.size())
                std::abort();
        }
    }
    const size_t end = WorkingSetKb();
    const int counted = voices - kWarmVoices;
    const double logBytes = (static_cast<double>(log.CharCount()) + 4.0 * static_cast<double>(log.LineCount())) / voices;
    std::printf("%-22s working set %zu kB after %d voices, %zu kB after %d: %.0f bytes per voice (the log holds %.0f)\n",
                name, warm, kWarmVoices, end, voices, (static_cast<double>(end) - static_cast<double>(warm)) * 1024 / counted,
                logBytes);
    for (Buffer& b : playing)
        way == Buffers::Pages ? static_cast<void>(VirtualFree(b.bytes, 0, MEM_RELEASE)) : delete[] b.bytes;
    for (Buffer& b : kept)
        delete[] b.bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: heap_pattern heap|pages|kept [VOICES] [SEED]\n");
        return 2;
    }
    const Buffers way = std::strcmp(argv[1], "pages") == 0  ? Buffers::Pages
                        : std::strcmp(argv[1], "kept") == 0 ? Buffers::KeptBySlot
                                                            : Buffers::Heap;
    const int voices = argc > 2 ? std::max(kWarmVoices + 100, std::atoi(argv[2])) : 2000;
    const auto seed = static_cast<unsigned>(argc > 3 ? std::atoi(argv[3]) : 1);
    Play(way, voices, seed, argv[1]);
    return 0;
}
