#pragma once
// The text of a log that grows at its end and may shed its oldest lines:
// UTF-8 bytes in large blocks and the start of each line, so a line costs its
// bytes and eight more, adding one never moves what is already there, and a
// block is free once its last line is dropped: it is kept for the next one,
// so a full log that sheds a line for each it takes allocates no more blocks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    };
    struct Start {
        uint32_t block;  // counted from the first block ever made: dropping blocks moves no start
        uint32_t offset;
    };

    // Room for n more bytes of the open line, moving it to a new block if need be.
    Block& RoomForOpenLine(size_t n);
    Block NewBlock(size_t capacity);
    const Block& BlockOf(Start start) const { return blocks[start.block - firstBlock]; }

    std::deque<Block> blocks;
    uint32_t firstBlock = 0;  // the number of blocks.front(); wraps as the starts' numbers do
    // A deque grows without copying what it holds: no pause on a long log.
    std::deque<Start> starts;
    // The last block dropped, of the usual size, for the next block: freed
    // and allocated again at each turn, 64 KB blocks left holes in the heap
    // that its small allocations took, and the heap grew by a block a turn.
    Block spare;
    size_t allocated = 0;
    size_t chars = 0;
};
