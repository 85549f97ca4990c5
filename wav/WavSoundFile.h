#pragma once
// An opened RIFF/WAVE file: its format fields and the size of its data chunk,
// with the stream left at the first byte of the sample data.

#include "ChunkWalker.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class WavSoundFile final {
public:
    WavSoundFile() = default;
    ~WavSoundFile() { Close(); }
    WavSoundFile(const WavSoundFile&) = delete;
    WavSoundFile& operator=(const WavSoundFile&) = delete;

    // True: every field is set and GetFile() stands at the first byte of the
    // data chunk's content. False: closed again, lastError says why.
    bool Open(const char* path);
    void Close() { walker.reset(); }
    FILE* GetFile() const { return walker ? walker->GetFile() : nullptr; }
    // How many bytes the file holds from the first byte of the data chunk's
    // content to its end, as measured at Open; 0 when closed. A reader can
    // refuse a data chunk that claims more before allocating anything.
    uint32_t BytesAfterDataStart() const;

    // Taken as stored, never checked.
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataSize = 0;  // the data chunk's size field, not rounded to even
    // Extensible format only: the first two bytes of the sub-format GUID, the
    // format tag it stands for (1 integer PCM, 3 float); 0 for other files.
    uint16_t subFormat = 0;
    const char* lastError = nullptr;

private:
    // The six fields fill the first 16 bytes; a shorter chunk has none defined.
    static constexpr uint32_t kFormatFieldBytes = 16;
    // The largest chunk a WAVEFORMATEX can describe: 18 bytes and a 16-bit
    // extension. Checked before the chunk is allocated.
    static constexpr uint32_t kMaxFormatChunk = 18 + 0xFFFF;
    static constexpr uint16_t kExtensibleTag = 0xFFFE;
    // cbSize (2 bytes), valid bits (2), channel mask (4), then the GUID.
    static constexpr uint32_t kSubFormatOffset = 24;

    bool Fail(const char* message);
    void ClearFields();

    std::unique_ptr<ChunkWalker> walker;
};
