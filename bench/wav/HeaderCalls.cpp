// Counts the C stdio calls the WAV reader makes to open a file whose data
// chunk comes after five chunks it must skip, and those of the sample read.
// The calls are wrapped at link time (-Wl,--wrap), so the library runs as built.
// Run under strace to see the system calls underneath.

#include "VoiceLoader.h"
#include "VoiceSet.h"
#include "WavSoundFile.h"

#include <cstdio>

namespace {

struct Calls {
    int fopen = 0, fread = 0, fseek = 0, ftell = 0, feof = 0, fclose = 0;
};
Calls calls;

void Print(const char* what, const Calls& c)
{
    std::printf("%-22s fopen %d  fread %d  fseek %d  ftell %d  feof %d  fclose %d\n", what, c.fopen, c.fread,
                c.fseek, c.ftell, c.feof, c.fclose);
}

}  // namespace

extern "C" {
FILE* __real_fopen(const char*, const char*);
size_t __real_fread(void*, size_t, size_t, FILE*);
int __real_fseek(FILE*, long, int);
long __real_ftell(FILE*);
int __real_feof(FILE*);
int __real_fclose(FILE*);

FILE* __wrap_fopen(const char* path, const char* mode)
{
    ++calls.fopen;
    return __real_fopen(path, mode);
}
size_t __wrap_fread(void* p, size_t size, size_t n, FILE* f)
{
    ++calls.fread;
    return __real_fread(p, size, n, f);
}
int __wrap_fseek(FILE* f, long offset, int whence)
{
    ++calls.fseek;
    return __real_fseek(f, offset, whence);
}
long __wrap_ftell(FILE* f)
{
    ++calls.ftell;
    return __real_ftell(f);
}
int __wrap_feof(FILE* f)
{
    ++calls.feof;
    return __real_feof(f);
}
int __wrap_fclose(FILE* f)
{
    ++calls.fclose;
    return __real_fclose(f);
}
}

int main()
{
    VoiceSet set;
    const std::string path = set.MakeFiveUnknownChunks();
    std::printf("%s: bext, fmt, fact, PEAK, LIST, junk, data\n", path.c_str());

    WavSoundFile file;
    calls = {};
    if (!file.Open(path.c_str())) {
        std::printf("Open failed: %s\n", file.lastError);
        return 1;
    }
    Print("Open (header)", calls);

    calls = {};
    SampleBuffer samples;
    const bool read = ReadSampleBytes(file, samples);
    Print("ReadSampleBytes", calls);

    calls = {};
    file.Close();
    Print("Close", calls);
    return read && samples.Count() == 1000 ? 0 : 1;
}
