// The cache of measured loudness: found again under the same path, size and
// time, measured again when the file changed, and never trusted when damaged.

#include "LoudnessCache.h"
#include "TempDir.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

const LoudnessKey kVoice{"/voices/while awake/hello world.wav", 44144, 1700000000123456789};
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
    const LoudnessKey silent{"/voices/silence.wav", 100, 5};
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

    LoudnessKey changed = kVoice;
    changed.size += 2;
    EXPECT_FALSE(cache.Find(changed));
    changed = kVoice;
    changed.modified += 1;
    EXPECT_FALSE(cache.Find(changed));
    changed = kVoice;
    changed.path = "/voices/while awake/hello";
    EXPECT_FALSE(cache.Find(changed));
}

TEST(LoudnessCache, DamagedOrForeignFileIsIgnoredAndWrittenAnew)
{
    const std::string header = std::string(LoudnessCache::kHeader) + "\n";
    const std::string good = "44144 1700000000123456789 -18.25 -0.5 /voices/while awake/hello world.wav\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"another program's file", "loudness cache\n" + good},
        {"a later version", "tallomir loudness cache 2\n" + good},
        {"no header", good},
        {"binary", std::string("\0\1\2\3\xff", 5)},
        {"cut short", header + good + "44144 17000"},
        {"a figure that is no number", header + good + "1 2 nan -1 /a.wav\n"},
        {"loudness beyond reason", header + good + "1 2 900 -1 /a.wav\n"},
        {"peak that is no number", header + good + "1 2 -20 x /a.wav\n"},
        {"negative size", header + "-1 2 -20 -1 /a.wav\n" + good},
        {"no path", header + good + "1 2 -20 -1 \n"},
        {"a comma for a point", header + good + "1 2 -20,5 -1 /a.wav\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::filesystem::path file = Utf8Path(dir.File("loudness.cache"));
        std::ofstream(file, std::ios::binary) << c.text;
        LoudnessCache cache(file);
        EXPECT_FALSE(cache.Find(kVoice)) << c.name;

        const LoudnessKey other{"/voices/other.wav", 7, 8};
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
    const LoudnessKey split{"/voices/two\nlines.wav", 1, 1};
    EXPECT_FALSE(fresh.Store(split, kMeasured));
    EXPECT_FALSE(fresh.Find(split));
}
