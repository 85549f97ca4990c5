/*
 * Builds small RIFF files and checks how the walker moves through them by byte offset. The walker
 * keeps a stack of open chunks with the RIFF chunk at the bottom: a successful search pushes a
 * child of the top chunk, and leaving pops it, so a sibling can be searched for only after
 * leaving. The expected offsets follow from 8-byte chunk headers, 4-byte form types and padding to
 * even sizes.
 */
#include "ChunkWalker.h"
#include "TempDir.h"
#include "WavBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace wavbuilder;

namespace {

class ChunkWalkerTest : public testing::Test {
protected:
    // Each call rewrites the same file. The returned string is a temporary in the tests, so its
    // c_str() is good only while the walker's constructor runs.
    std::string Write(const Bytes& bytes)
    {
        const std::string path = dir.File("walk.riff");
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    TempDir dir;
};

// It takes 24 bytes, an 8-byte header and a 16-byte body, and the offsets below count on that.
const Bytes kFmt = Fmt(1, 1, 8000, 8);

}  // namespace

TEST_F(ChunkWalkerTest, RiffRecordExcludesTheFormTypeAndWrapsItsEnd)
{
    // The size is the field less 4 for the form type, in unsigned arithmetic; the end is 12 plus
    // that size, rounded up to even, as a signed number. For a field of 0 this gives 0xFFFFFFFC
    // and 12 - 4 = 8.
    struct Case { const char* name; uint32_t sizeField; uint32_t size; int32_t dataEnd; };
    const Case cases[] = {
        {"form type and one chunk", 4 + 24, 24, 36},
        {"odd size rounds the end up", 4 + 25, 25, 38},
        {"size 0 wraps below the start", 0, 0xFFFFFFFC, 8},
        {"size 3 wraps to the start", 3, 0xFFFFFFFF, 12},
        {"size 0xFFFFFFFF wraps below the start", 0xFFFFFFFF, 0xFFFFFFFB, 8},
        {"size past 2 GiB gives a negative end", 0x80000000, 0x7FFFFFFC, INT32_MIN + 8},
    };
    for (const Case& c : cases) {
        ChunkWalker walker(Write(WithSize(Riff("RIFF", "WAVE", {kFmt}), c.sizeField)).c_str());
        ASSERT_NE(walker.GetFile(), nullptr) << c.name;
        ASSERT_EQ(walker.Chunks().size(), 1u) << c.name;
        const ChunkRecord& riff = walker.Chunks()[0];
        EXPECT_STREQ(riff.id, "RIFF") << c.name;
        EXPECT_STREQ(riff.formType, "WAVE") << c.name;
        EXPECT_EQ(riff.size, c.size) << c.name;
        EXPECT_EQ(riff.dataStart, 12) << c.name;
        EXPECT_EQ(riff.dataEnd, c.dataEnd) << c.name;
        EXPECT_EQ(walker.FindChunk("fmt "), c.dataEnd > 12) << c.name;
    }
}

TEST_F(ChunkWalkerTest, PassesOddChunksByTheirPadByte)
{
    const Bytes odd = Chunk("odd ", Ramp(5));
    ChunkWalker walker(Write(Riff("RIFF", "WAVE", {odd, kFmt})).c_str());
    ASSERT_TRUE(walker.FindChunk("odd "));
    EXPECT_EQ(walker.Chunks().back().size, 5u);
    EXPECT_EQ(walker.Chunks().back().dataStart, 20);
    // Five bytes from 20 end at 25, and the pad byte moves that to 26, where the next header
    // starts.
    EXPECT_EQ(walker.Chunks().back().dataEnd, 26);
    ASSERT_TRUE(walker.LeaveChunk());
    ASSERT_TRUE(walker.FindChunk("fmt "));
    EXPECT_EQ(walker.Chunks().back().dataStart, 34);
    EXPECT_EQ(walker.TopChunkSize(), 16u);
}

TEST_F(ChunkWalkerTest, SearchesOnlyTheCurrentChunksChildren)
{
    const Bytes info = List("INFO", {Chunk("data", Ramp(4))});
    ChunkWalker walker(Write(Riff("RIFF", "WAVE", {kFmt, info})).c_str());

    EXPECT_FALSE(walker.FindChunk("data")) << "a chunk inside a LIST was found from the RIFF level";
    EXPECT_EQ(std::ftell(walker.GetFile()), 12) << "a failed search must return to the parent's start";

    ASSERT_TRUE(walker.FindChunk("LIST"));
    EXPECT_STREQ(walker.Chunks().back().formType, "INFO");
    EXPECT_EQ(walker.TopChunkSize(), 12u);
    ASSERT_TRUE(walker.FindChunk("data"));
    EXPECT_EQ(walker.Chunks().size(), 3u);
    EXPECT_EQ(std::ftell(walker.GetFile()), walker.Chunks().back().dataStart);

    EXPECT_TRUE(walker.LeaveChunk());
    EXPECT_TRUE(walker.LeaveChunk());
    EXPECT_FALSE(walker.LeaveChunk()) << "the RIFF chunk must never be left";
    EXPECT_EQ(walker.Chunks().size(), 1u);
    EXPECT_TRUE(walker.FindChunk("fmt ")) << "every search starts again at the first child";
}

TEST_F(ChunkWalkerTest, StopsWhereASizeWouldWalkBackwards)
{
    // Sizes that wrap the end round to the chunk's own header, or before it,
    // would make the search revisit the same chunks for ever.
    for (uint32_t size : {0xFFFFFFF8u, 0xFFFFFFF0u, 0xFFFFFFF7u}) {
        const Bytes loop = WithSize(Chunk("loop", Ramp(8)), size);
        ChunkWalker walker(Write(Riff("RIFF", "WAVE", {kFmt, loop, Chunk("data", {})})).c_str());
        EXPECT_FALSE(walker.FindChunk("data")) << std::hex << size;
        // The chunk itself can still be found, since its id is matched before its size is needed
        // to step on.
        EXPECT_TRUE(walker.FindChunk("loop")) << std::hex << size;
    }
}

TEST_F(ChunkWalkerTest, FileThatIsNotRiffLeavesNothingOpen)
{
    // After a failed open, the other calls must cope with having neither a file nor a chunk on the
    // stack.
    ChunkWalker walker(Write(Riff("RIFX", "WAVE", {kFmt})).c_str());
    EXPECT_EQ(walker.GetFile(), nullptr);
    EXPECT_TRUE(walker.Chunks().empty());
    EXPECT_EQ(walker.TopChunkSize(), 0u);
    EXPECT_FALSE(walker.FindChunk("fmt "));
    EXPECT_FALSE(walker.Rewind());
}
