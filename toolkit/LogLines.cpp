/*
 * Stores growing text as bytes in blocks, with one start offset per line and no line feeds. The
 * last entry of starts is the open line; it lies in the last block and ends where that block's
 * used bytes end. Append extends it and opens new lines, while DropFirst removes lines from the
 * front. Blocks number their first line from the first line ever added, so dropping lines needs no
 * renumbering: droppedLines converts between the two counts.
 */
#include "LogLines.h"

#include <algorithm>
#include <cstring>
#include <utility>

LogLines::LogLines() { Clear(); }

// Leaves one empty open line and one block, which the other methods rely on finding. The count of
// allocated blocks runs on.
void LogLines::Clear()
{
    blocks.clear();
    starts.clear();
    droppedLines = 0;
    starts.push_back(0);
    chars = 0;
    spare = {};
    blocks.push_back(NewBlock(kBlockSize));
}

LogLines::Block LogLines::NewBlock(size_t capacity)
{
    if (capacity == kBlockSize && spare.bytes)
        return std::exchange(spare, {});
    ++allocated;
    // Not cleared: a page is touched only once a line is written there.
    return {std::make_unique_for_overwrite<char[]>(capacity), 0, static_cast<uint32_t>(capacity), 0};
}

// The open line must stay in one piece, so it moves whole. With 65,530 bytes used and the open
// line starting at 65,500, asking for 10 more copies its 30 bytes to a new block and cuts the old
// one back to 65,500.
LogLines::Block& LogLines::RoomForOpenLine(size_t n)
{
    Block& last = blocks.back();
    if (last.capacity - last.size >= n)
        return last;
    uint32_t& open = starts.back();
    const uint32_t openSize = last.size - open;
    const size_t capacity = std::max<size_t>(kBlockSize, openSize + n);
    Block next = NewBlock(capacity);
    next.size = openSize;
    next.firstLine = droppedLines + starts.size() - 1;
    std::memcpy(next.bytes.get(), last.bytes.get() + open, openSize);
    last.size = open;
    open = 0;
    // A block left empty by the move holds no line: give its memory back.
    if (last.size == 0)
        last = {nullptr, 0, 0, next.firstLine};
    blocks.push_back(std::move(next));
    return blocks.back();
}

void LogLines::Append(std::string_view text)
{
    for (const unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    while (!text.empty()) {
        const size_t feed = text.find('\n');
        const std::string_view piece = text.substr(0, feed);
        Block& block = RoomForOpenLine(piece.size());
        std::memcpy(block.bytes.get() + block.size, piece.data(), piece.size());
        block.size += static_cast<uint32_t>(piece.size());
        if (feed == std::string_view::npos)
            break;
        // The feed is not stored; the new line starts where the finished one ends, and an empty
        // line is two equal offsets.
        starts.push_back(block.size);
        text.remove_prefix(feed + 1);
    }
}

// An emptied block shares its number with the next one, and upper_bound steps past both, so the
// later block, which has the bytes, is found.
size_t LogLines::BlockIndexOf(size_t i) const
{
    // The last block whose first line is at or before line i.
    const uint64_t line = droppedLines + i;
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), line,
                                        [](uint64_t l, const Block& block) { return l < block.firstLine; });
    return static_cast<size_t>(after - blocks.begin()) - 1;
}

std::string_view LogLines::Line(size_t i) const
{
    const size_t b = BlockIndexOf(i);
    const Block& block = blocks[b];
    const uint32_t start = starts[i];
    uint32_t end = block.size;
    // The next line ends this one unless it opens the next block.
    if (i + 1 < starts.size() && (b + 1 == blocks.size() || blocks[b + 1].firstLine > droppedLines + i + 1))
        end = starts[i + 1];
    return {block.bytes.get() + start, end - start};
}

// Characters are counted before any start is erased, because Line needs the offsets and blocks
// still in place.
size_t LogLines::DropFirst(size_t count)
{
    count = std::min(count, starts.size() - 1);
    size_t dropped = 0;
    for (size_t i = 0; i < count; ++i)
        for (const unsigned char c : Line(i))
            dropped += (c & 0xC0) != 0x80;
    dropped += count;  // the line feeds
    starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(count));
    droppedLines += count;
    // A block goes only when the next one starts at or before the first line kept; until then it
    // still holds a kept line or the open one.
    while (blocks.size() > 1 && blocks[1].firstLine <= droppedLines) {
        Block& first = blocks.front();
        if (first.capacity == kBlockSize && first.bytes)
            spare = {std::move(first.bytes), 0, kBlockSize, 0};
        blocks.pop_front();
    }
    chars -= dropped;
    return dropped;
}

// Puts the feeds back between lines; a text that ended in a feed gets it back through its empty
// last line.
std::string LogLines::Text() const
{
    std::string text;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += Line(i);
    }
    return text;
}
