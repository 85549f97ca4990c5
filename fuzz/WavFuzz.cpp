// Feeds arbitrary bytes to the WAV reader and the sample read as a file on
// disk, and checks what a successful open promises: the stream stands right
// after a "data" header, and the read delivers exactly the bytes that follow
// it, or fails when the file holds fewer than the chunk claims.

#include "VoiceLoader.h"
#include "WavSoundFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One in-memory file for the whole run, reopened by path for every input.
struct InputFile {
    int fd = -1;
    std::string path;
};

const InputFile& Input()
{
    static const InputFile input = [] {
        InputFile in;
        in.fd = memfd_create("wav-fuzz", 0);
        if (in.fd < 0)
            std::abort();
        in.path = "/proc/self/fd/" + std::to_string(in.fd);
        return in;
    }();
    return input;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The lowest free descriptor: it moves if a path out of Open or the read
// leaves a file open.
int NextDescriptor()
{
    const int fd = dup(Input().fd);
    close(fd);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InputFile& input = Input();
    Check(ftruncate(input.fd, 0) == 0);
    Check(pwrite(input.fd, data, size, 0) == static_cast<ssize_t>(size));
    const int freeDescriptor = NextDescriptor();
    {
        WavSoundFile file;
        if (!file.Open(input.path.c_str())) {
            Check(file.GetFile() == nullptr && file.lastError != nullptr);
        } else {
            const long start = std::ftell(file.GetFile());
            Check(start >= 8 && static_cast<size_t>(start) <= size);
            Check(std::memcmp(data + start - 8, "data", 4) == 0);

            SampleBuffer samples;
            const bool read = ReadSampleBytes(file, samples);
            Check(read == (static_cast<size_t>(start) + file.dataSize <= size));
            if (read) {
                Check(samples.Count() == static_cast<int32_t>(file.dataSize));
                Check(file.dataSize == 0 || std::memcmp(samples.Data(), data + start, file.dataSize) == 0);
            } else {
                Check(samples.IsEmpty() && samples.Data() == nullptr);
            }
        }
    }
    Check(NextDescriptor() == freeDescriptor);
    return 0;
}
