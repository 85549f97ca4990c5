#include "ChunkWalker.h"
#include "LittleEndian.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

bool HasFormType(const char* id)
{
    return std::strcmp(id, "RIFF") == 0 || std::strcmp(id, "LIST") == 0;
}

// Paths are UTF-8, whatever the system's narrow file functions read.
std::filesystem::path FilePath(const char* path)
{
    return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(path)));
}

// The one call the two C runtimes spell differently: Windows' narrow fopen
// reads a name in the ANSI code page, the wide one takes every name the file
// system can hold.
std::FILE* OpenForReading(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

ChunkWalker::ChunkWalker(const char* path)
{
    chunks.reserve(kUsualDepth);
    // Measured before opening: fopen would block on a FIFO, and finding the
    // end through stdio costs a read of the file's last block.
    if (!MeasureFile(path))
        return;
    file.reset(OpenForReading(FilePath(path)));
    if (file && !Rewind()) {
        file.reset();
        chunks.clear();
    }
}

bool ChunkWalker::ReadChunkHeader(ChunkRecord& chunk)
{
    chunk = ChunkRecord{};
    uint8_t header[8];
    if (!file || std::fread(header, sizeof header, 1, file.get()) != 1)
        return false;
    std::memcpy(chunk.id, header, 4);
    chunk.size = LoadLe32(header + 4);
    if (HasFormType(chunk.id)) {
        if (std::fread(chunk.formType, kFormTypeBytes, 1, file.get()) != 1) {
            chunk = ChunkRecord{};
            return false;
        }
        chunk.size -= kFormTypeBytes;
    }
    const long position = std::ftell(file.get());
    if (position < 0 || position > kMaxFileSize) {
        chunk = ChunkRecord{};
        return false;
    }
    chunk.dataStart = static_cast<int32_t>(position);
    uint32_t end = static_cast<uint32_t>(chunk.dataStart) + chunk.size;
    end += end % kPadAlign;
    chunk.dataEnd = static_cast<int32_t>(end);
    return true;
}

bool ChunkWalker::Rewind()
{
    chunks.clear();
    // A real seek even at offset 0: it lets stdio know its offset, so the
    // ftell calls of the walk need no system call.
    if (!file || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    ChunkRecord riff;
    if (!ReadChunkHeader(riff) || std::strcmp(riff.id, "RIFF") != 0)
        return false;
    chunks.push_back(riff);
    return true;
}

bool ChunkWalker::FindChunk(const char* id)
{
    if (chunks.empty())
        return false;
    // A copy: entering a child may grow the stack.
    const ChunkRecord parent = chunks.back();
    if (!Seek(parent.dataStart))
        return false;
    int32_t position = parent.dataStart;
    ChunkRecord child;
    while (position < parent.dataEnd && ReadChunkHeader(child)) {
        if (std::strcmp(child.id, id) == 0) {
            chunks.push_back(child);
            return true;
        }
        // A size that wraps round to this header or before it would walk the
        // same chunks for ever.
        if (child.dataEnd <= position)
            break;
        if (!Seek(child.dataEnd))
            return false;
        position = child.dataEnd;
    }
    Seek(parent.dataStart);
    return false;
}

bool ChunkWalker::LeaveChunk()
{
    if (chunks.size() < 2)
        return false;
    const int32_t end = chunks.back().dataEnd;
    chunks.pop_back();
    return Seek(end);
}

uint32_t ChunkWalker::TopChunkSize() const
{
    return chunks.empty() ? 0 : chunks.back().size;
}

bool ChunkWalker::Seek(int32_t offset)
{
    if (!file || offset < 0)
        return false;
    // glibc asks the kernel for every seek, even one inside its buffer; most
    // of ours land where the stream already stands.
    if (std::ftell(file.get()) == offset) {
        std::clearerr(file.get());
        return true;
    }
    return std::fseek(file.get(), offset, SEEK_SET) == 0;
}

bool ChunkWalker::MeasureFile(const char* path)
{
    // Fails for anything but a regular file (or a link to one).
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(FilePath(path), error);
    if (error || size > uintmax_t(kMaxFileSize))
        return false;
    fileSize = static_cast<int32_t>(size);
    return true;
}
