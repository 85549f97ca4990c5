// The cache of measured loudness: found again under the same path, size,
// times and identity, measured again when the file changed, and never trusted
// when damaged or written by a version that knew files by less.

#include "LoudnessCache.h"
#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

const LoudnessKey kVoice{"/voices/while awake/hello world.wav", 44144, 1700000000123456789, 1700000001000000000, 2049,
                         131074};
const Loudness kMeasured{-18.25, -0.5};

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(LoudnessCache, FindsAResultAgainOnlyWhileTheFileIsUnchanged)
{
    TempDir dir;
    const std::filesystem::path file = Utf8Path(dir.File("tallomir/loudness.cache"));
    const LoudnessKey silent{"/voices/silence.wav", 100, 5, 6, 7, 8};
    {
        LoudnessCache cache(file);
        EXPECT_FALSE(cache.Find(kVoice));
        EXPECT_TRUE(cache.Store(kVoice, kMeasured));
        EXPECT_TRUE(cache.Store(silent, {-HUGE_VAL, -HUGE_VAL}));
    }
    LoudnessCache cache(file);  // as the next run reads it
    const std::optional<Loudness> found = cache.Find(kVoice);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lufs, kMeasured.lufs);
    EXPECT_EQ(found->truePeakDb, kMeasured.truePeakDb);
    ASSERT_TRUE(cache.Find(silent));
    EXPECT_EQ(cache.Find(silent)->lufs, -HUGE_VAL);

    // A copy that kept size and times still has a change time and an
    // identity of its own.
    struct Change {
        const char* name;
        void (*apply)(LoudnessKey&);
    };
    const Change changes[] = {
        {"size", [](LoudnessKey& k) { k.size += 2; }},
        {"modified", [](LoudnessKey& k) { k.modified += 1; }},
        {"changed", [](LoudnessKey& k) { k.changed += 1; }},
        {"device", [](LoudnessKey& k) { k.device += 1; }},
        {"inode", [](LoudnessKey& k) { k.inode += 1; }},
        {"path", [](LoudnessKey& k) { k.path = "/voices/while awake/hello"; }},
    };
    for (const Change& change : changes) {
        LoudnessKey changed = kVoice;
        change.apply(changed);
        EXPECT_FALSE(cache.Find(changed)) << change.name;
    }
}

// Results of the version that knew files by size and modification time
// alone may belong to a copy that kept both: measured again, not trusted.
TEST(LoudnessCache, FirstVersionsResultsAreMeasuredAgain)
{
    TempDir dir;
    const std::filesystem::path file = Utf8Path(dir.File("loudness.cache"));
    std::ofstream(file, std::ios::binary) << "tallomir loudness cache 1\n"
                                          << "44144 1700000000123456789 -40 -40 /voices/while awake/hello world.wav\n";
    LoudnessCache cache(file);
    EXPECT_FALSE(cache.Find(kVoice));
    ASSERT_TRUE(cache.Store(kVoice, kMeasured));
    EXPECT_EQ(Contents(file).rfind(std::string(LoudnessCache::kHeader) + "\n", 0), 0u);
    EXPECT_EQ(LoudnessCache(file).Find(kVoice)->lufs, kMeasured.lufs);
}

#ifndef _WIN32
// The key as the system gives it: a voice replaced by a copy of the same
// size with its times set back to the old ones is another file to the cache.
TEST(LoudnessCache, CopyThatKeptTheTimesHasAnotherKey)
{
    TempDir dir;
    const std::filesystem::path voice = Utf8Path(dir.File("voice.wav"));
    const std::filesystem::path copy = Utf8Path(dir.File("copy.wav"));
    std::ofstream(voice, std::ios::binary) << std::string(1000, 'a');
    const std::optional<LoudnessKey> before = LoudnessKeyOf(voice);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->size, 1000u);
    EXPECT_TRUE(LoudnessKeyOf(voice)->SameStamp(*before)) << "an unchanged file keeps its key";

    // As touch -r and mv over it: another file, same size, same time.
    std::ofstream(copy, std::ios::binary) << std::string(1000, 'b');
    std::filesystem::last_write_time(copy, std::filesystem::last_write_time(voice));
    std::filesystem::rename(copy, voice);
    const std::optional<LoudnessKey> after = LoudnessKeyOf(voice);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->modified, before->modified);
    EXPECT_NE(after->inode, before->inode);
    EXPECT_FALSE(after->SameStamp(*before));

    EXPECT_FALSE(LoudnessKeyOf(Utf8Path(dir.File("missing.wav"))));
}
#endif

TEST(LoudnessCache, DamagedOrForeignFileIsIgnoredAndWrittenAnew)
{
    const std::string header = std::string(LoudnessCache::kHeader) + "\n";
    const std::string good =
        "44144 1700000000123456789 1700000001000000000 2049 131074 -18.25 -0.5 /voices/while awake/hello world.wav\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"another program's file", "loudness cache\n" + good},
        {"a later version", "tallomir loudness cache 3\n" + good},
        {"no header", good},
        {"binary", std::string("\0\1\2\3\xff", 5)},
        {"cut short", header + good + "44144 17000"},
        {"a figure that is no number", header + good + "1 2 3 4 5 nan -1 /a.wav\n"},
        {"loudness beyond reason", header + good + "1 2 3 4 5 900 -1 /a.wav\n"},
        {"peak that is no number", header + good + "1 2 3 4 5 -20 x /a.wav\n"},
        {"negative size", header + "-1 2 3 4 5 -20 -1 /a.wav\n" + good},
        {"no path", header + good + "1 2 3 4 5 -20 -1 \n"},
        {"a comma for a point", header + good + "1 2 3 4 5 -20,5 -1 /a.wav\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::filesystem::path file = Utf8Path(dir.File("loudness.cache"));
        std::ofstream(file, std::ios::binary) << c.text;
        LoudnessCache cache(file);
        EXPECT_FALSE(cache.Find(kVoice)) << c.name;

        const LoudnessKey other{"/voices/other.wav", 7, 8, 9, 10, 11};
        ASSERT_TRUE(cache.Store(other, {-30, -9})) << c.name;
        LoudnessCache reread(file);
        EXPECT_TRUE(reread.Find(other)) << c.name;
        EXPECT_EQ(Contents(file).rfind(header, 0), 0u) << c.name;
    }
}

TEST(LoudnessCache, KeepsForThisRunWhatItCannotWrite)
{
    TempDir dir;
    // A file where the cache's folder should be.
    std::ofstream(Utf8Path(dir.File("tallomir"))) << "x";
    LoudnessCache cache(Utf8Path(dir.File("tallomir/loudness.cache")));
    EXPECT_FALSE(cache.Store(kVoice, kMeasured));
    EXPECT_TRUE(cache.Find(kVoice));

    // A name that would split its line is kept nowhere.
    LoudnessCache fresh(Utf8Path(dir.File("loudness.cache")));
    const LoudnessKey split{"/voices/two\nlines.wav", 1, 1, 1, 1, 1};
    EXPECT_FALSE(fresh.Store(split, kMeasured));
    EXPECT_FALSE(fresh.Find(split));
}
