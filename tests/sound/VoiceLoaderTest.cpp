/*
 * Checks how a voice file gets from disk into a sample buffer: opening the WAV, reading its data
 * chunk, and the message box shown when either step fails. The tests write their files into the
 * fixture's temporary directory, pass them through OpenVoiceFile on a fresh WavSoundFile and,
 * where that succeeds, through ReadSampleData into the fixture's buffer. Where memory matters, the
 * allocation probe is created between the two calls, so its figure concerns the read. Loops share
 * one buffer and one prompt recorder, so both have to be brought back to a known state between
 * cases.
 */
#include "AllocationProbe.h"
#include "RecordingPrompts.h"
#include "TempDir.h"
#include "Utf8Path.h"
#include "VoiceLoader.h"
#include "WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace wavbuilder;

namespace {

// The byte 1 in front is part of the compared text. This message ends in a line feed, so the path
// stands on its own line; the read message ends in a space and keeps the path beside it.
const std::string kOpenMessage = "\1Can't open sound file:\n";
const std::string kReadMessage = "\1Can't read sound file: ";

// Names with markup characters and non-ASCII letters, shown as they are.
// Windows holds no < > \ in a name: there the entities and quotes it can hold.
#ifdef _WIN32
const char* const kNames[] = {"voice.wav", "[b]glas[i] &#92;n {1} &amp; &lt;i&gt; 'q'.wav", "čričke šumijo ☺ – noč.wav"};
#else
// The second name holds a backslash followed by the letter n, not a line feed.
const char* const kNames[] = {"voice.wav", "[b]glas[i] \\n {1} &amp; <i>.wav", "čričke šumijo ☺ – noč.wav"};
#endif

class VoiceLoaderTest : public testing::Test {
protected:
    std::string Write(const Bytes& bytes, const std::string& name = "voice.wav")
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // A recording from an earlier load, which a failed read must not keep.
    void HoldOldRecording()
    {
        ASSERT_TRUE(samples.Allocate(64));
        std::fill(samples.Data(), samples.Data() + 64, uint8_t(0xAB));
    }

    // With nothing loaded the range is empty, so an empty chunk compares equal to empty Bytes.
    Bytes Loaded() const { return Bytes(samples.Data(), samples.Data() + samples.Count()); }

    void ExpectOneBox(const std::string& text, const std::string& name)
    {
        // Stops this helper before Boxes()[0] is touched when there is no box.
        ASSERT_EQ(prompts.Boxes().size(), 1u) << name;
        EXPECT_EQ(prompts.Boxes()[0].kind, PromptKind::Exclamation) << name;
        EXPECT_EQ(prompts.Boxes()[0].text, text) << name;
        // Without this, the next case in a loop would count this box as well.
        prompts.Clear();
    }

    void ExpectEmpty(const std::string& name)
    {
        EXPECT_EQ(samples.Data(), nullptr) << name;
        EXPECT_EQ(samples.Count(), 0) << name;
        // A zero count alone would also fit a buffer that kept its storage; zero capacity shows
        // the memory was given back.
        EXPECT_EQ(samples.Capacity(), 0u) << name;
    }

    TempDir dir;
    // No loader call is handed this object; boxes are recorded because it exists while the loader
    // runs.
    RecordingPrompts prompts;
    SampleBuffer samples;
};

}  // namespace

TEST_F(VoiceLoaderTest, LoadsExactlyTheDataChunksBytesInOneAllocation)
{
    const Bytes stereo = Ramp(4 * 50);
    const Bytes odd = Ramp(33, 9);
    const Bytes info = List("INFO", {Chunk("ICMT", Ramp(6))});
    struct Case { const char* name; Bytes file; Bytes samples; };
    const Case cases[] = {
        {"16-bit stereo", PcmWav(2, 44100, 16, stereo), stereo},
        {"odd data chunk with its pad byte and more after it", Riff("RIFF", "WAVE", {Fmt(1, 1, 8000, 8), Data(odd), info}),
         odd},
        {"data before fmt", Riff("RIFF", "WAVE", {Data(stereo), Fmt(1, 2, 8000, 16)}), stereo},
        {"24-bit extensible", Riff("RIFF", "WAVE", {FmtExtensible(2, 48000, 24), Data(Ramp(6 * 7))}), Ramp(6 * 7)},
        {"empty data chunk", PcmWav(1, 8000, 8, {}), {}},
    };
    for (const Case& c : cases) {
        // Each case has to start without storage: after the 200 stereo bytes, the 33 odd ones
        // would fit what is held and the probe would see 0 instead of 33.
        samples.Release();
        const std::string path = Write(c.file);
        WavSoundFile file;
        ASSERT_TRUE(OpenVoiceFile(file, path)) << c.name;
        const long start = std::ftell(file.GetFile());
        AllocationProbe probe;
        ASSERT_TRUE(ReadSampleData(file, path, samples)) << c.name;
        EXPECT_EQ(Loaded(), c.samples) << c.name;
        EXPECT_EQ(samples.Count(), int32_t(file.dataSize)) << c.name;
        EXPECT_EQ(probe.Largest(), c.samples.size()) << c.name << ": not one allocation at the final size";
        // For the odd chunk the position moves by 33, not 34: the pad byte stays unread.
        EXPECT_EQ(std::ftell(file.GetFile()), start + long(c.samples.size())) << c.name << ": read past the data";
        EXPECT_TRUE(prompts.Boxes().empty()) << c.name;
    }
}

// The storage a slot holds serves every recording that fits it, with none of
// the old recording's bytes counted; a larger one takes one allocation.
TEST_F(VoiceLoaderTest, HeldStorageServesARecordingThatFitsIt)
{
    // allocated is the largest single allocation expected during the read; 0 means the held 64
    // bytes had to do.
    struct Case { const char* name; Bytes samples; size_t allocated; };
    const Case cases[] = {
        {"smaller", Ramp(33, 5), 0},
        {"empty", {}, 0},
        {"as large", Ramp(64, 7), 0},
        {"larger", Ramp(65, 3), 65},
    };
    for (const Case& c : cases) {
        HoldOldRecording();
        const std::string path = Write(PcmWav(1, 8000, 8, c.samples));
        WavSoundFile file;
        ASSERT_TRUE(OpenVoiceFile(file, path)) << c.name;
        AllocationProbe probe;
        ASSERT_TRUE(ReadSampleData(file, path, samples)) << c.name;
        EXPECT_EQ(Loaded(), c.samples) << c.name;
        EXPECT_EQ(probe.Largest(), c.allocated) << c.name;
        // Capacity never shrinks to the recording: 33 bytes leave it at 64, while 65 raise it to
        // 65.
        EXPECT_EQ(samples.Capacity(), std::max<size_t>(64, c.samples.size())) << c.name;
    }
}

TEST_F(VoiceLoaderTest, FileThatCannotBeOpenedShowsThePathOnItsOwnLine)
{
    for (const char* name : kNames) {
        // An empty file, a wrong RIFF tag and a file with no data chunk: three refusals that share
        // one message.
        for (const Bytes& bytes : {Bytes{}, Riff("RIFX", "WAVE", {}), Riff("RIFF", "WAVE", {Fmt(1, 1, 8000, 8)})}) {
            const std::string path = Write(bytes, name);
            WavSoundFile file;
            EXPECT_FALSE(OpenVoiceFile(file, path)) << name;
            EXPECT_EQ(file.GetFile(), nullptr) << name;
            ExpectOneBox(kOpenMessage + path, name);
        }
        const std::string missing = dir.File(std::string("missing ") + name);
        WavSoundFile file;
        EXPECT_FALSE(OpenVoiceFile(file, missing)) << name;
        ExpectOneBox(kOpenMessage + missing, name);
    }
}

TEST_F(VoiceLoaderTest, DataChunkTheFileCannotHoldIsRefusedBeforeAllocating)
{
    const Bytes samples10 = Ramp(10);
    const Bytes wav = PcmWav(1, 8000, 8, samples10);
    // Keeps the first 40 bytes of the 44-byte header and replaces the last four, the data chunk's
    // size. The file still holds 10 samples, 54 bytes in all, so a claim of 11 is one too many.
    const auto claiming = [&](uint32_t size) { return Cat({Bytes(wav.begin(), wav.begin() + 40), Le32(size), samples10}); };
    struct Case { const char* name; Bytes file; };
    const Case cases[] = {
        {"one byte more than the file holds", claiming(11)},
        {"1.5 GiB in a 54-byte file", claiming(0x60000000)},
        {"2^31 bytes", claiming(0x80000000)},
        {"0xFFFFFFFF bytes", claiming(0xFFFFFFFF)},
    };
    for (const char* name : kNames) {
        for (const Case& c : cases) {
            const std::string path = Write(c.file, name);
            const std::string label = std::string(c.name) + " / " + name;
            // The claim of 11 fits these 64 held bytes, so the refusal cannot rest on a failed
            // allocation, and the old recording must go too.
            HoldOldRecording();
            WavSoundFile file;
            ASSERT_TRUE(OpenVoiceFile(file, path)) << label;
            AllocationProbe probe;
            EXPECT_FALSE(ReadSampleData(file, path, samples)) << label;
            // The limit leaves room for small allocations such as the message text, yet is far
            // below the three huge claims.
            EXPECT_LT(probe.Largest(), 1024u) << label << ": allocated what the header claimed";
            ExpectEmpty(label);
            ExpectOneBox(kReadMessage + path, label);
        }
    }
}

TEST_F(VoiceLoaderTest, ShortReadReleasesTheBuffer)
{
    // The file shrinks between Open and the read: only the read can tell.
    // Larger than what stdio buffers while reading the header.
    const std::string path = Write(PcmWav(2, 22050, 16, Ramp(100000)), kNames[1]);
    HoldOldRecording();
    WavSoundFile file;
    ASSERT_TRUE(OpenVoiceFile(file, path));
    // Leaves the header and half of the 100000 data bytes, while the size already read by Open
    // still says 100000.
    std::filesystem::resize_file(Utf8Path(path), 44 + 50000);
    EXPECT_FALSE(ReadSampleData(file, path, samples));
    ExpectEmpty("truncated after Open");
    ExpectOneBox(kReadMessage + path, "truncated after Open");
}
