#pragma once
// The text of a log that grows at its end and may shed its oldest lines:
// UTF-8 bytes in large blocks and where each line starts in its block, so a
// line costs its bytes and four more, adding one never moves what is already
// there, and a block is free once its last line is dropped: it is kept for
// the next one, so a full log that sheds a line for each it takes allocates
// no more blocks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class LogLines {
public:
    LogLines();

    // Adds text at the end; each line feed ends the last line and opens a new one.
    void Append(std::string_view text);
    // Drops the first `count` lines, never the open last one; returns the
    // characters they held, their line feeds included.
    size_t DropFirst(size_t count);
    void Clear();

    // At least one: the last line is the open one, empty after a line feed.
    size_t LineCount() const { return starts.size(); }
    // Line i without its line feed; valid until the next Append.
    std::string_view Line(size_t i) const;
    size_t CharCount() const { return chars; }  // Unicode characters, line feeds included
    std::string Text() const;
    // Blocks allocated since the start, for the memory they churn.
    size_t BlocksAllocated() const { return allocated; }

private:
    // Lines never straddle two blocks; a line longer than this gets a block of its own.
    static constexpr uint32_t kBlockSize = 64 * 1024;

    struct Block {
        std::unique_ptr<char[]> bytes;
        uint32_t size = 0;
        uint32_t capacity = 0;
        // The first line that starts here, counted from the first line ever
        // added; a block whose lines all moved on holds none and shares the
        // next block's number.
        uint64_t firstLine = 0;
    };

    // Room for n more bytes of the open line, moving it to a new block if need be.
    Block& RoomForOpenLine(size_t n);
    Block NewBlock(size_t capacity);
    // The block that holds line i (counted from the first line kept).
    size_t BlockIndexOf(size_t i) const;

    std::deque<Block> blocks;
    // Where each line starts in its block. A deque grows without copying what
    // it holds: no pause on a long log.
    std::deque<uint32_t> starts;
    uint64_t droppedLines = 0;
    // The last block dropped, of the usual size, for the next block: freed
    // and allocated again at each turn, a 64 KB block went through the heap
    // with every 2,500 lines or so.
    Block spare;
    size_t allocated = 0;
    size_t chars = 0;
};
