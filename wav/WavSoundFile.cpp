/*
 * Walks a RIFF file down to its sample data. Open checks the form type, decodes the fmt chunk,
 * then enters data and stays there, so BytesAfterDataStart can measure from the walker's last
 * chunk. Every failure in Open goes through Fail, which closes the walker and zeroes the fields.
 */
#include "WavSoundFile.h"
#include "LittleEndian.h"

#include <cstring>
#include <new>

bool WavSoundFile::Open(const char* path)
{
    Close();
    ClearFields();
    lastError = nullptr;
    // The walker reserves its stack for the depth walked here, so this is
    // the only allocation that can throw.
    try {
        walker = std::make_unique<ChunkWalker>(path);
    } catch (const std::bad_alloc&) {
        return Fail("Couldn't open file");
    }
    if (!walker->GetFile())
        return Fail("Couldn't open file");

    if (std::strcmp(walker->Chunks().front().formType, "WAVE") != 0 || !walker->FindChunk("fmt "))
        return Fail("Couldn't find RIFF, WAVE, or fmt");

    const uint32_t formatSize = walker->TopChunkSize();
    // At least 16 bytes, because the loads below read up to offset 15 unconditionally.
    if (formatSize < kFormatFieldBytes || formatSize > kMaxFormatChunk)
        return Fail("Error reading format chunk");
    std::unique_ptr<uint8_t[]> format(new (std::nothrow) uint8_t[formatSize]);
    if (!format || std::fread(format.get(), formatSize, 1, walker->GetFile()) != 1)
        return Fail("Error reading format chunk");
    // Makes RIFF current again; otherwise the search for data would run inside fmt. FindChunk
    // restarts at the first child, so data may even precede fmt.
    walker->LeaveChunk();

    formatTag = LoadLe16(&format[0]);
    channels = LoadLe16(&format[2]);
    sampleRate = LoadLe32(&format[4]);
    byteRate = LoadLe32(&format[8]);
    blockAlign = LoadLe16(&format[12]);
    bitsPerSample = LoadLe16(&format[14]);
    // Needs 26 bytes: the tag occupies offsets 24 and 25.
    if (formatTag == kExtensibleTag && formatSize >= kSubFormatOffset + 2)
        subFormat = LoadLe16(&format[kSubFormatOffset]);

    if (!walker->FindChunk("data"))
        return Fail("Couldn't find data chunk");
    dataSize = walker->TopChunkSize();
    return true;
}

uint32_t WavSoundFile::BytesAfterDataStart() const
{
    if (!walker || walker->Chunks().empty())
        return 0;
    const int32_t start = walker->Chunks().back().dataStart;
    const int32_t size = walker->FileSize();
    // With content at 44 in a 1044-byte file this gives 1000.
    return start < size ? static_cast<uint32_t>(size - start) : 0;
}

bool WavSoundFile::Fail(const char* message)
{
    lastError = message;
    Close();
    ClearFields();
    return false;
}

void WavSoundFile::ClearFields()
{
    formatTag = 0;
    channels = 0;
    sampleRate = 0;
    byteRate = 0;
    blockAlign = 0;
    bitsPerSample = 0;
    dataSize = 0;
    subFormat = 0;
}
