#pragma once
// Reads the chunk tree of a RIFF file: finds a child chunk by id and leaves
// the stream standing at the start of its content. C stdio only.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// One chunk header as read from the file.
struct ChunkRecord {
    char id[5] = {};
    // The size field as stored; for "RIFF" and "LIST" less the 4 bytes of the
    // form type that the header already consumed (modulo 2^32).
    uint32_t size = 0;
    char formType[5] = {};  // "RIFF" and "LIST" only, empty otherwise
    int32_t dataStart = 0;  // first byte of the content
    int32_t dataEnd = 0;    // dataStart + size, wrapping, rounded up to even
};

class ChunkWalker final {
public:
    // Opens the file and reads its RIFF header. GetFile() is null when the
    // file cannot be opened, is not a regular file, is 2 GiB or larger, or
    // does not start with a complete RIFF header.
    explicit ChunkWalker(const char* path);
    ChunkWalker(const ChunkWalker&) = delete;
    ChunkWalker& operator=(const ChunkWalker&) = delete;

    FILE* GetFile() const { return file.get(); }
    int32_t FileSize() const { return fileSize; }
    // The entered chunks: element 0 is the RIFF chunk, the last the current one.
    const std::vector<ChunkRecord>& Chunks() const { return chunks; }

    // False when the file ends (or fails) before the whole header is read;
    // the record then holds no header.
    bool ReadChunkHeader(ChunkRecord& chunk);
    // Empties the stack and reads the RIFF header again from offset 0.
    bool Rewind();
    // Finds the child of the current chunk called id, searching from its first
    // child, and enters it. Unknown chunks are passed by one seek each.
    bool FindChunk(const char* id);
    // Steps out of the current chunk to its end; the RIFF chunk is never left.
    bool LeaveChunk();
    uint32_t TopChunkSize() const;

private:
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };

    // The content of a chunk is padded to an even length; the pad byte is not
    // counted in the size field.
    static constexpr uint32_t kPadAlign = 2;
    // "RIFF" and "LIST" carry a form type after the size field.
    static constexpr uint32_t kFormTypeBytes = 4;
    // Offsets are signed 32-bit: larger files lie outside what we can walk.
    static constexpr int32_t kMaxFileSize = INT32_MAX;
    // Enough for RIFF, LIST and one level below without growing.
    static constexpr size_t kUsualDepth = 4;

    bool Seek(int32_t offset);
    bool MeasureFile(const char* path);

    std::unique_ptr<FILE, Closer> file;
    std::vector<ChunkRecord> chunks;
    int32_t fileSize = 0;
};
