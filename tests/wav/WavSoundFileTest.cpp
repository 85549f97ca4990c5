/*
 * Puts WavSoundFile through good, malformed and oversized files. Most tests build a file's bytes
 * in memory with the wavbuilder helpers, write them into the fixture's temporary folder and open
 * the result, then compare some of the parsed fields, lastError and what the stream delivers.
 * Counting the process's descriptors shows whether a failed or repeated Open, Close or the
 * destructor gave its file back, so the baseline is taken before the object under test opens
 * anything. The last two tests open real files and need no fixture.
 */
#include "AllocationProbe.h"
#include "TempDir.h"
#include "WavBuilder.h"
#include "WavSoundFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace wavbuilder;

namespace {

// Counts the entries of /proc/self/fd. The iterator's own descriptor for that folder is counted
// too, by the same one in each call, so results are meant to be compared with each other and not
// read as absolute numbers.
size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// What the stream delivers from where Open left it.
Bytes ReadFromStream(FILE* file, size_t n)
{
    Bytes out(n);
    // Cut to what was really read, so a stream that ends early gives a shorter result and fails
    // the comparison instead of matching on filler zeros.
    out.resize(std::fread(out.data(), 1, n, file));
    return out;
}

class WavSoundFileTest : public testing::Test {
protected:
    // Callers that keep the default name share one path, so the cases of a table replace each
    // other's file; a test that needs several files at once has to name them. The check is an
    // EXPECT because GoogleTest's ASSERT macros work only in functions that return void.
    std::string Write(const Bytes& bytes, const std::string& name = "voice.wav")
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // GoogleTest makes a new fixture object for each test, so one test's files do not meet
    // another's.
    TempDir dir;
};

// These four are initialised from top to bottom and build on each other, so their order matters.
// The finished file has 54 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 10
// of samples. The tables below work out their sizes from this layout.
const Bytes kSamples = Ramp(10);
const Bytes kFmt = Fmt(1, 1, 8000, 8);
const Bytes kData = Data(kSamples);
const Bytes kWav = Riff("RIFF", "WAVE", {kFmt, kData});

}  // namespace

TEST_F(WavSoundFileTest, CanonicalFileOpensAtItsSampleData)
{
    WavSoundFile file;
    EXPECT_EQ(file.GetFile(), nullptr);
    EXPECT_EQ(file.lastError, nullptr);

    const Bytes samples = Ramp(24);
    ASSERT_TRUE(file.Open(Write(PcmWav(2, 44100, 16, samples)).c_str())) << file.lastError;
    EXPECT_EQ(file.formatTag, 1);
    EXPECT_EQ(file.channels, 2);
    EXPECT_EQ(file.sampleRate, 44100u);
    // 44100 frames a second of 4 bytes each, 2 channels of 2 bytes.
    EXPECT_EQ(file.byteRate, 176400u);
    EXPECT_EQ(file.blockAlign, 4);
    EXPECT_EQ(file.bitsPerSample, 16);
    EXPECT_EQ(file.dataSize, 24u);
    EXPECT_EQ(file.lastError, nullptr);
    ASSERT_NE(file.GetFile(), nullptr);
    // The samples begin after the 12-byte RIFF header, the format chunk of 8 + 16 bytes and the
    // data chunk's 8-byte header.
    EXPECT_EQ(std::ftell(file.GetFile()), 44);
    EXPECT_EQ(ReadFromStream(file.GetFile(), 24), samples);
}

TEST_F(WavSoundFileTest, FindsTheDataChunkWhereverTheWalkAllowsIt)
{
    // An odd length: dataSize has to come out as 7, without the pad byte that RIFF puts after an
    // odd chunk.
    const Bytes odd = Ramp(7, 100);
    const Bytes info = List("INFO", {Chunk("ISFT", {'s', 'o', 'x', 0}), Chunk("ICMT", {'h', 'i', 0})});
    struct Case { const char* name; Bytes file; Bytes samples; };
    // The RIFF size counts from offset 8. With 4 + 24 + 2 = 30 the form ends at offset 38, while
    // the data header starts at 36, so it is still found. The largest format chunk accepted is 18
    // + 0xFFFF = 65553 bytes; the table of refused files has the one a byte longer.
    const Case cases[] = {
        {"LIST INFO between fmt and data", Riff("RIFF", "WAVE", {kFmt, info, kData}), kSamples},
        {"odd unknown chunk and its pad byte", Riff("RIFF", "WAVE", {kFmt, Chunk("junk", Ramp(3)), kData}), kSamples},
        {"data before fmt", Riff("RIFF", "WAVE", {kData, kFmt}), kSamples},
        {"five unknown chunks", Riff("RIFF", "WAVE", {Chunk("bext", Ramp(21)), kFmt, Chunk("fact", Le32(10)),
                                                     Chunk("PEAK", Ramp(24)), info, Chunk("junk", Ramp(5)), kData}),
         kSamples},
        {"odd data chunk, then its pad byte and more", Riff("RIFF", "WAVE", {kFmt, Data(odd), info}), odd},
        {"empty data chunk", Riff("RIFF", "WAVE", {kFmt, Data({})}), {}},
        // The data header starts 2 bytes before the RIFF end; its content lies past it.
        {"data header just inside the RIFF end", WithSize(kWav, 4 + 24 + 2), kSamples},
        {"RIFF size beyond the file", WithSize(kWav, 0x7FFFFF00), kSamples},
        {"fmt of 18 bytes", Riff("RIFF", "WAVE", {Chunk("fmt ", Cat({Ramp(16), Le16(0)})), kData}), kSamples},
        {"fmt of odd size", Riff("RIFF", "WAVE", {Chunk("fmt ", Ramp(17)), kData}), kSamples},
        {"fmt of the largest size", Riff("RIFF", "WAVE", {Chunk("fmt ", Bytes(18 + 0xFFFF, 7)), kData}), kSamples},
    };
    for (const Case& c : cases) {
        WavSoundFile file;
        ASSERT_TRUE(file.Open(Write(c.file).c_str())) << c.name << ": " << file.lastError;
        EXPECT_EQ(file.dataSize, c.samples.size()) << c.name;
        // Only as many bytes as the case has samples are read, because a pad byte or further
        // chunks may follow them in the stream.
        EXPECT_EQ(ReadFromStream(file.GetFile(), c.samples.size()), c.samples) << c.name;
    }
}

TEST_F(WavSoundFileTest, ExtensibleFormatUsesItsFirstSixteenBytes)
{
    WavSoundFile file;
    ASSERT_TRUE(file.Open(Write(Riff("RIFF", "WAVE", {FmtExtensible(2, 48000, 24), kData})).c_str()));
    EXPECT_EQ(file.formatTag, 0xFFFE);
    EXPECT_EQ(file.channels, 2);
    EXPECT_EQ(file.sampleRate, 48000u);
    // 48000 frames a second of 6 bytes each, 2 channels of 3 bytes. The tag stays 0xFFFE as
    // stored, and the encoding proper is reported apart from it in subFormat.
    EXPECT_EQ(file.byteRate, 288000u);
    EXPECT_EQ(file.blockAlign, 6);
    EXPECT_EQ(file.bitsPerSample, 24);
    EXPECT_EQ(file.dataSize, 10u);
    EXPECT_EQ(file.subFormat, 1) << "the sub-format names integer PCM";
}

TEST_F(WavSoundFileTest, RefusesMalformedFilesWithTheRightReason)
{
    // The message tells how far Open came: the file and its RIFF mark, the form type and the
    // search for the format chunk, the reading of that chunk, the search for the data chunk. The
    // table is grouped in this order.
    const char* open = "Couldn't open file";
    const char* wave = "Couldn't find RIFF, WAVE, or fmt";
    const char* format = "Error reading format chunk";
    const char* data = "Couldn't find data chunk";
    // 0xFFFFFFF8 plus the 8-byte chunk header is 0 in 32-bit arithmetic, so a walk that let the
    // sum wrap would stay on this chunk for ever.
    const Bytes fmtLoop = WithSize(Chunk("loop", Ramp(8)), 0xFFFFFFF8);
    struct Case { const char* name; Bytes file; const char* error; };
    // A size of 0xFFFFFFE0 plus the 8-byte header wraps to 24 bytes backwards, from the chunk at
    // offset 36 to the format chunk at 12, which would also go round for ever. A RIFF size of 4 +
    // 24 ends the form at offset 36, just where the data header starts; two bytes more and the
    // earlier test accepts the file.
    const Case cases[] = {
        {"empty file", {}, open},
        {"11 bytes", Bytes(kWav.begin(), kWav.begin() + 11), open},
        {"RIFF header without form type", Bytes(kWav.begin(), kWav.begin() + 8), open},
        {"RIFX", Riff("RIFX", "WAVE", {kFmt, kData}), open},
        {"riff in lower case", Riff("riff", "WAVE", {kFmt, kData}), open},
        {"text file", Bytes(40, 'x'), open},

        {"AVI form", Riff("RIFF", "AVI ", {kFmt, kData}), wave},
        {"wave in lower case", Riff("RIFF", "wave", {kFmt, kData}), wave},
        {"empty form type", Riff("RIFF", "\0\0\0\0", {kFmt, kData}), wave},
        {"FMT in capitals", Riff("RIFF", "WAVE", {Chunk("FMT ", Ramp(16)), kData}), wave},
        {"no fmt", Riff("RIFF", "WAVE", {kData}), wave},
        {"fmt only inside a LIST", Riff("RIFF", "WAVE", {List("INFO", {kFmt}), kData}), wave},
        {"RIFF size 0", WithSize(kWav, 0), wave},
        {"RIFF size 0xFFFFFFFF", WithSize(kWav, 0xFFFFFFFF), wave},
        {"RIFF size 4", WithSize(kWav, 4), wave},
        {"fmt behind a chunk that loops", Riff("RIFF", "WAVE", {fmtLoop, kFmt, kData}), wave},

        {"fmt of size 0", Riff("RIFF", "WAVE", {Chunk("fmt ", {}), kData}), format},
        {"fmt of 15 bytes", Riff("RIFF", "WAVE", {Chunk("fmt ", Ramp(15)), kData}), format},
        {"fmt past the end of the file", Riff("RIFF", "WAVE", {WithSize(kFmt, 100), kData}), format},
        {"fmt one byte past the largest", Riff("RIFF", "WAVE", {Chunk("fmt ", Bytes(18 + 0x10000, 7)), kData}),
         format},

        {"no data", Riff("RIFF", "WAVE", {kFmt}), data},
        {"DATA in capitals", Riff("RIFF", "WAVE", {kFmt, Chunk("DATA", kSamples)}), data},
        {"data only inside a LIST", Riff("RIFF", "WAVE", {kFmt, List("INFO", {kData})}), data},
        {"data header at the RIFF end", WithSize(kWav, 4 + 24), data},
        {"data behind a chunk that jumps past it", Riff("RIFF", "WAVE", {kFmt, WithSize(Chunk("junk", {}), 64), kData}),
         data},
        {"data behind a chunk that loops", Riff("RIFF", "WAVE", {kFmt, WithSize(Chunk("loop", Ramp(8)), 0xFFFFFFF8), kData}),
         data},
        {"data behind a chunk that jumps back", Riff("RIFF", "WAVE", {kFmt, WithSize(Chunk("back", Ramp(8)), 0xFFFFFFE0), kData}),
         data},
        {"data header cut short", WithSize(Cat({Riff("RIFF", "WAVE", {kFmt}), {'d', 'a', 't', 'a', 10}}), 4 + 24 + 18),
         data},
    };
    // Taken before the first Open, as the number each refused file has to come back to.
    const size_t descriptors = OpenDescriptors();
    for (const Case& c : cases) {
        WavSoundFile file;
        EXPECT_FALSE(file.Open(Write(c.file).c_str())) << c.name;
        EXPECT_STREQ(file.lastError, c.error) << c.name;
        EXPECT_EQ(file.GetFile(), nullptr) << c.name;
        EXPECT_EQ(file.dataSize, 0u) << c.name;
        // Counted while the object still exists, so its destructor cannot hide a file that Open
        // itself failed to close.
        EXPECT_EQ(OpenDescriptors(), descriptors) << c.name << ": the failed Open left a file open";
    }
}

TEST_F(WavSoundFileTest, PathsThatAreNoWaveFileCannotBeOpened)
{
    std::filesystem::create_directory(dir.File("folder.wav"));
    // Opening a FIFO for reading would wait for a writer for ever.
    ASSERT_EQ(mkfifo(dir.File("fifo.wav").c_str(), 0600), 0);
    // All five have to stop at the first stage, with the same message, whatever the system's own
    // reason is.
    for (const std::string& path : {dir.File("missing.wav"), dir.File("folder.wav"), dir.File("fifo.wav"),
                                    std::string("/dev/null"), std::string()}) {
        WavSoundFile file;
        EXPECT_FALSE(file.Open(path.c_str())) << path;
        EXPECT_STREQ(file.lastError, "Couldn't open file") << path;
        EXPECT_EQ(file.GetFile(), nullptr) << path;
    }
}

TEST_F(WavSoundFileTest, DeclaredFormatSizeIsBoundedBeforeAllocation)
{
    // A 100-byte file declaring a 2 GiB format chunk.
    Bytes hostile = Riff("RIFF", "WAVE", {WithSize(kFmt, 0x80000000), kData});
    // Zeros fill the 54 bytes up to 100, so the file stays far smaller than the 0x80000000 bytes
    // its format chunk claims. That size is also negative when taken as a signed 32-bit number.
    hostile.resize(100, 0);
    WavSoundFile file;
    AllocationProbe probe;
    EXPECT_FALSE(file.Open(Write(hostile).c_str()));
    EXPECT_STREQ(file.lastError, "Error reading format chunk");
    EXPECT_LT(probe.Largest(), 0x10000u) << "the declared size was allocated before it was checked";

    // The upper bound above would also hold for a probe that sees nothing. This good file must
    // show exactly the 40 bytes of an extensible format chunk: 16 basic ones, 2 for the
    // extension's size and 22 of extension.
    AllocationProbe control;
    ASSERT_TRUE(file.Open(Write(Riff("RIFF", "WAVE", {FmtExtensible(1, 8000, 24), kData})).c_str()));
    EXPECT_EQ(control.Largest(), 40u) << "the probe no longer sees the format chunk's allocation";
}

TEST_F(WavSoundFileTest, EachOpenStartsFromAClosedObject)
{
    // Three names, because all three files have to exist side by side.
    const std::string good = Write(PcmWav(1, 22050, 16, Ramp(6)), "good.wav");
    const std::string other = Write(Riff("RIFF", "WAVE", {Fmt(1, 2, 8000, 8), Data(Ramp(4))}), "other.wav");
    const std::string bad = Write(Riff("RIFF", "WAVE", {kFmt}), "bad.wav");
    const size_t descriptors = OpenDescriptors();
    {
        WavSoundFile file;
        ASSERT_TRUE(file.Open(good.c_str()));
        EXPECT_EQ(OpenDescriptors(), descriptors + 1);
        ASSERT_TRUE(file.Open(other.c_str())) << "opening an open object";
        EXPECT_EQ(OpenDescriptors(), descriptors + 1) << "the first file was not closed";
        EXPECT_EQ(file.channels, 2);
        EXPECT_EQ(file.dataSize, 4u);

        // The format chunk of this file is sound and says one channel; only the data chunk is
        // missing. Zero channels afterwards therefore means that neither the 2 of the file before
        // nor the 1 of this one was kept.
        EXPECT_FALSE(file.Open(bad.c_str()));
        EXPECT_STREQ(file.lastError, "Couldn't find data chunk");
        EXPECT_EQ(file.channels, 0) << "a failed Open kept the previous file's fields";
        EXPECT_EQ(OpenDescriptors(), descriptors);

        ASSERT_TRUE(file.Open(good.c_str())) << "a failed Open spoilt the next one";
        EXPECT_EQ(file.lastError, nullptr);
        EXPECT_EQ(file.dataSize, 6u);
        EXPECT_EQ(std::ftell(file.GetFile()), 44);

        file.Close();
        EXPECT_EQ(file.GetFile(), nullptr);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        // A second Close on a closed object must do no harm, and the object must open again after
        // it.
        file.Close();
        // Left open on purpose, so that the end of the block gives the destructor a file to close.
        ASSERT_TRUE(file.Open(good.c_str()));
    }
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the destructor left the file open";
}

TEST_F(WavSoundFileTest, FilesOf2GiBOrMoreAreRefused)
{
    // Sparse files: the header is real, the rest is a hole.
    const std::string path = dir.File("huge.wav");
    // The largest signed 32-bit number, the first size past it, and 4 GiB, which would turn into 0
    // if cut to 32 bits.
    for (uintmax_t size : {uintmax_t(0x7FFFFFFF), uintmax_t(0x80000000), uintmax_t(0x100000000)}) {
        // Written anew on each turn, before the file is stretched. The header goes on declaring 16
        // bytes of samples, so the file's length alone decides the result.
        ASSERT_TRUE(WriteFile(path, PcmWav(1, 8000, 8, Ramp(16))));
        std::filesystem::resize_file(path, size);
        WavSoundFile file;
        const bool fits = size <= 0x7FFFFFFF;
        EXPECT_EQ(file.Open(path.c_str()), fits) << size;
        if (!fits) {
            EXPECT_STREQ(file.lastError, "Couldn't open file") << size;
        }
    }
}

TEST(WavSoundFileRealFiles, OpensFilesWrittenBySoxAndEspeak)
{
    struct Case {
        const char* name;
        uint16_t formatTag, channels;
        uint32_t sampleRate, byteRate;
        uint16_t blockAlign, bitsPerSample;
        uint32_t dataSize;
        long dataOffset;
    };
    // The offsets follow from the chunks before the samples. 44 is the plain layout; 58 fits a
    // format chunk of 18 bytes and a fact chunk of 4, as 12 + 26 + 12 + 8; 80 fits an extensible
    // one of 40 bytes with the same fact chunk, as 12 + 48 + 12 + 8.
    const Case cases[] = {
        {"sox-u8-mono-odd.wav", 1, 1, 8000, 8000, 1, 8, 801, 44},
        {"sox-s16-stereo.wav", 1, 2, 22050, 88200, 4, 16, 1764, 44},
        {"sox-s24-extensible.wav", 0xFFFE, 1, 44100, 132300, 3, 24, 2646, 80},
        {"sox-s24-wavpcm.wav", 1, 1, 44100, 132300, 3, 24, 2646, 44},
        {"sox-f32-fact.wav", 3, 1, 16000, 64000, 4, 32, 1280, 58},
        {"espeak-a.wav", 1, 1, 22050, 44100, 2, 16, 5810, 44},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(TALLOMIR_WAV_DATA) + "/" + c.name;
        WavSoundFile file;
        // An ASSERT, since ftell below needs an open stream.
        ASSERT_TRUE(file.Open(path.c_str())) << c.name << ": " << file.lastError;
        EXPECT_EQ(file.formatTag, c.formatTag) << c.name;
        EXPECT_EQ(file.channels, c.channels) << c.name;
        EXPECT_EQ(file.sampleRate, c.sampleRate) << c.name;
        EXPECT_EQ(file.byteRate, c.byteRate) << c.name;
        EXPECT_EQ(file.blockAlign, c.blockAlign) << c.name;
        EXPECT_EQ(file.bitsPerSample, c.bitsPerSample) << c.name;
        EXPECT_EQ(file.dataSize, c.dataSize) << c.name;
        EXPECT_EQ(std::ftell(file.GetFile()), c.dataOffset) << c.name;
    }
}

TEST(WavSoundFileRealFiles, OpensTheAlsaTestSounds)
{
    const std::filesystem::path folder = "/usr/share/sounds/alsa";
    // One well-known file stands for the whole package; without it the test is skipped, not
    // failed.
    if (!std::filesystem::exists(folder / "Front_Center.wav"))
        GTEST_SKIP() << "alsa-utils' test sounds are not installed";
    int opened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav")
            continue;
        WavSoundFile file;
        const std::string path = entry.path().string();
        ASSERT_TRUE(file.Open(path.c_str())) << path << ": " << file.lastError;
        // Mono 16-bit at 48 kHz, data right after a 16-byte format chunk.
        EXPECT_EQ(file.formatTag, 1) << path;
        EXPECT_EQ(file.channels, 1) << path;
        EXPECT_EQ(file.sampleRate, 48000u) << path;
        EXPECT_EQ(file.bitsPerSample, 16) << path;
        EXPECT_EQ(std::ftell(file.GetFile()), 44) << path;
        // Holds because the samples run to the end of these files, with no chunk after them.
        EXPECT_EQ(file.dataSize, entry.file_size() - 44) << path;
        ++opened;
    }
    // Without this, a loop that found no .wav file would pass without having checked anything.
    EXPECT_GT(opened, 0);
}
