// The log view's model, shared by both backends: its lines, the lines in
// sight, where a click falls and what it selects, the offsets a screen reader
// counts in. Runs on both platforms, so both views behave alike.

#include "LogLines.h"
#include "LogModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AllLines(const LogLines& log)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < log.LineCount(); ++i)
        lines.emplace_back(log.Line(i));
    return lines;
}

TEST(LogLines, SplitsAtLineFeedsAndKeepsTheOpenLastLine)
{
    using Lines = std::vector<std::string>;
    struct Case { std::vector<std::string> appends; Lines lines; };
    const Case cases[] = {
        {{}, {""}},
        {{"Trying next voice..\n"}, {"Trying next voice..", ""}},
        {{"a\n", "b\n"}, {"a", "b", ""}},
        {{"Index found", " at fileind: ", "3\n"}, {"Index found at fileind: 3", ""}},
        {{"\n\n", "x"}, {"", "", "x"}},
        {{"one\ntwo\nthr", "ee\n"}, {"one", "two", "three", ""}},
    };
    for (const Case& c : cases) {
        LogLines log;
        std::string all;
        for (const std::string& text : c.appends) {
            log.Append(text);
            all += text;
        }
        EXPECT_EQ(AllLines(log), c.lines) << all;
        EXPECT_EQ(log.Text(), all);
    }
}

// Lines fill blocks of 64 KiB: one that does not fit moves whole to the next,
// also while it is still being written, and a longer one gets its own block.
TEST(LogLines, KeepsEveryLineWholeAcrossBlocks)
{
    LogLines log;
    std::vector<std::string> expected;
    std::string all;
    for (int i = 0; i < 20'000; ++i) {
        std::string line = "Started playing file: voice " + std::to_string(i) + ".wav";
        if (i % 5000 == 4999)
            line = std::string(100'000 + i, 'a' + i % 26);  // longer than a block
        // Written in two parts, as a caller may.
        const size_t half = line.size() / 2;
        log.Append(std::string_view(line).substr(0, half));
        log.Append(line.substr(half) + "\n");
        expected.push_back(line);
        all += line + "\n";
    }
    expected.emplace_back();
    ASSERT_EQ(log.LineCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(log.Line(i), expected[i]) << "line " << i;
    EXPECT_EQ(log.Text(), all);
    EXPECT_EQ(log.CharCount(), all.size());
}

TEST(LogLines, CountsCharactersNotBytes)
{
    LogLines log;
    log.Append("pesem čarovnice.wav\n");      // č is two bytes
    log.Append("\xF0\x9F\x8E\xB5\n");          // one character of four bytes
    EXPECT_EQ(log.CharCount(), 20u + 2u);
}

// Dropping the oldest lines, a few at a time as a full view does, keeps the
// rest whole while the blocks under them go: the lines cross block bounds,
// and one is longer than a block.
TEST(LogLines, DropsTheOldestLinesAndKeepsTheRestWhole)
{
    const auto characters = [](const std::string& line) {
        return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    LogLines log;
    std::deque<std::string> expected{""};
    size_t chars = 0;
    for (int i = 0; i < 30'000; ++i) {
        const std::string line =
            i == 20'000 ? std::string(70'000, 'x') : "Started playing file: čas " + std::to_string(i) + ".wav";
        log.Append(line + "\n");
        expected.back() = line;
        expected.emplace_back();
        chars += characters(line) + 1;
        if (i % 3 != 2)
            continue;
        size_t dropped = 0;
        const size_t count = i % 2 ? 1 : 3;
        for (size_t k = 0; k < count; ++k) {
            dropped += characters(expected.front()) + 1;
            expected.pop_front();
        }
        ASSERT_EQ(log.DropFirst(count), dropped) << i;
        chars -= dropped;
        ASSERT_EQ(log.CharCount(), chars) << i;
    }
    ASSERT_EQ(log.LineCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(log.Line(i), expected[i]) << "line " << i;
    EXPECT_EQ(log.DropFirst(log.LineCount() + 5), chars) << "all but the open line";
    EXPECT_EQ(log.LineCount(), 1u);
    log.Append("after\n");
    EXPECT_EQ(log.Text(), "after\n");
}

// A full view sheds a line for each it takes: once it has turned over, the
// blocks its dropped lines free carry the new ones, and no block is
// allocated again (a block freed and another allocated at each turn left the
// heap fragmented, growing with the voices).
TEST(LogLines, AFullLogTurnsOverWithoutAllocatingBlocks)
{
    for (const size_t kept : {200u, 5'000u}) {
        LogLines log;
        size_t turnedOver = 0;
        for (int i = 0; i < 200'000; ++i) {
            log.Append("Started voice 1 file: while awake/voice " + std::to_string(i) + ".wav\n");
            if (log.LineCount() - 1 > kept)
                log.DropFirst(log.LineCount() - 1 - kept);
            if (i == 50'000)
                turnedOver = log.BlocksAllocated();
        }
        EXPECT_EQ(log.BlocksAllocated(), turnedOver) << kept << " lines kept";
        EXPECT_EQ(log.LineCount(), kept + 1);
        EXPECT_EQ(log.Line(kept - 1), "Started voice 1 file: while awake/voice 199999.wav");
    }
}

// Four lines and the open one, in a view of two rows scrolled to show lines
// 1 and 2; rows of 10 pixels below a margin of 4, 10 pixels a column.
constexpr int kMargin = 4;
constexpr int kRow = 10;
constexpr int kColumn = 10;

LogModel ScrolledLog()
{
    LogModel log;
    log.Append("alpha\nbeta\n\xF0\x9F\x8E\xB5 gamma\ndelta\n");
    log.SetRowsInSight(2);
    log.ScrollTo(1);
    return log;
}

LogModel::Place Hit(const LogModel& log, int x, int y)
{
    return log.PlaceAt(y, kMargin, kRow, [x](size_t) { return x / kColumn; });
}

// What a click, plain or with Shift, leaves selected after the anchor and
// the cursor stood where they stood.
TEST(LogModel, AClickSelectsFromTheAnchorToWhereItFalls)
{
    using Place = LogModel::Place;
    struct Case {
        const char* name;
        Place anchor;
        Place cursor;
        int x;
        int y;
        bool shift;
        std::u16string selected;
    };
    const int row1 = kMargin + 5;         // the first row in sight: line 1
    const int row2 = kMargin + kRow + 5;  // line 2
    const Case cases[] = {
        {"a plain click selects nothing", {1, 0}, {2, 3}, 30, row1, false, u""},
        {"Shift extends from the anchor", {1, 1}, {1, 1}, 50, row2, true, u"eta\n\U0001F3B5 ga"},
        {"a cursor before the anchor", {2, 4}, {2, 4}, 10, row1, true, u"eta\n\U0001F3B5 g"},
        {"Shift keeps the anchor, not the old cursor", {1, 3}, {0, 0}, 20, row2, true, u"a\n\U0001F3B5"},
        // Above the text is the first row in sight, what the user sees, not
        // the line above it that is out of sight.
        {"above the text", {2, 2}, {2, 2}, 0, 0, true, u"beta\n\U0001F3B5"},
        {"far above the text", {2, 2}, {2, 2}, 0, -500, true, u"beta\n\U0001F3B5"},
        {"the margin above the rows", {2, 2}, {2, 2}, 0, kMargin - 1, true, u"beta\n\U0001F3B5"},
        // Below the text is its end, the open line's.
        {"below the text", {3, 2}, {3, 2}, 0, kMargin + 10 * kRow, true, u"lta\n"},
        {"past a line's end", {1, 0}, {1, 0}, 500, row1, true, u"beta"},
        {"left of the text", {1, 3}, {1, 3}, -40, row1, true, u"bet"},
        // A column counts UTF-16 units; a pair is never split.
        {"inside a surrogate pair", {2, 0}, {2, 0}, 10, row2, true, u""},
        {"a place past the text", {9, 9}, {9, 9}, 0, row1, true, u"beta\n\U0001F3B5 gamma\ndelta\n"},
    };
    for (const Case& c : cases) {
        LogModel log = ScrolledLog();
        log.Select(c.anchor, c.cursor);
        log.Press(Hit(log, c.x, c.y), c.shift);
        EXPECT_EQ(log.SelectedText(), c.selected) << c.name;
    }
}

TEST(LogModel, SelectAllTakesEveryLineAndDragMovesTheCursorOnly)
{
    LogModel log = ScrolledLog();
    log.SelectAll();
    EXPECT_EQ(log.SelectedText(), u"alpha\nbeta\n\U0001F3B5 gamma\ndelta\n");
    log.Press({0, 2}, false);
    log.DragTo({1, 2});
    EXPECT_EQ(log.SelectedText(), u"pha\nbe");
    log.DragTo({0, 0});
    EXPECT_EQ(log.SelectedText(), u"al");
}

// Offsets as a screen reader counts them: UTF-16 units, each line feed one.
TEST(LogModel, OffsetsCountUtf16UnitsAndLineFeeds)
{
    const LogModel log = ScrolledLog();
    EXPECT_EQ(log.CharacterCount(), 6 + 5 + 9 + 6);
    struct Case { int offset; LogModel::Place place; };
    const Case cases[] = {{0, {0, 0}}, {5, {0, 5}}, {6, {1, 0}}, {13, {2, 2}}, {20, {3, 0}}, {26, {4, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(log.PlaceOf(c.offset), c.place) << c.offset;
        EXPECT_EQ(log.OffsetOf(c.place), c.offset) << c.offset;
    }
    EXPECT_EQ(log.TextBetween(3, 13), u"ha\nbeta\n\U0001F3B5");
    EXPECT_EQ(log.TextBetween(20, -1), u"delta\n");
    int start = 0, end = 0;
    EXPECT_EQ(log.LineAt(15, &start, &end), u"\U0001F3B5 gamma");
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 19);
}

TEST(LogModel, FollowsTheEndUntilTheUserScrollsAway)
{
    LogModel log;
    log.SetRowsInSight(3);
    for (int i = 0; i < 10; ++i)
        log.Append("line\n");
    EXPECT_TRUE(log.AtEnd());
    EXPECT_EQ(log.Top(), 11 - 3);

    log.ScrollTo(2);
    log.Append("more\n");
    EXPECT_FALSE(log.AtEnd());
    EXPECT_EQ(log.Top(), 2) << "away from the end, a new line moves nothing";
    log.SetRowsInSight(5);
    EXPECT_EQ(log.Top(), 2);

    log.ScrollTo(log.ScrollMax());
    EXPECT_TRUE(log.AtEnd()) << "scrolled back to the end";
    log.Append("last\n");
    EXPECT_EQ(log.Top(), log.ScrollMax());
    log.ScrollTo(0);
    log.ScrollToEnd();
    log.SetRowsInSight(2);
    EXPECT_EQ(log.Top(), log.ScrollMax()) << "a smaller view keeps the end in sight";
}

TEST(LogModel, KeepsTheNewestHundredThousandLines)
{
    LogModel log;
    for (int i = 0; i < 100'005; ++i)
        log.Append("line " + std::to_string(i) + "\n");
    ASSERT_EQ(log.Lines().LineCount(), 100'000u + 1);
    EXPECT_EQ(log.LineText(0), u"line 5");
    EXPECT_EQ(log.LineText(99'999), u"line 100004");
    EXPECT_EQ(log.CharacterCount(), static_cast<int>(log.Lines().CharCount()));
    EXPECT_EQ(log.Top(), log.ScrollMax());
}

// What goes is the oldest lines, and what a screen reader and the user see
// moves with the lines that stay.
TEST(LogModel, DroppedLinesTakeTheirOffsetsAndTheViewStaysOnItsLines)
{
    LogModel log(4);
    log.SetRowsInSight(2);
    EXPECT_EQ(log.Append("l0\nl1\nl2\n").lines, 0u);
    log.Append("l3\n");
    log.ScrollTo(2);              // l2 and l3 in sight
    log.Select({2, 1}, {3, 2});  // "2\nl3"
    const LogModel::Dropped dropped = log.Append("l4\nl5\n");
    EXPECT_EQ(dropped.lines, 2u);
    EXPECT_EQ(dropped.units, 6);
    EXPECT_EQ(log.TextBetween(0, -1), u"l2\nl3\nl4\nl5\n");
    EXPECT_EQ(log.CharacterCount(), 12);
    EXPECT_EQ(log.Top(), 0) << "still on l2";
    EXPECT_FALSE(log.AtEnd());
    EXPECT_EQ(log.SelectedText(), u"2\nl3");

    log.Append("l6\n");  // l2 goes, and with it the selection's anchor
    EXPECT_EQ(log.Top(), 0);
    EXPECT_EQ(log.SelectedText(), u"l3") << "a selection begun on a dropped line begins at the first";
    log.ScrollToEnd();
    log.Append("l7\nl8\n");
    EXPECT_EQ(log.Top(), log.ScrollMax()) << "a view at the end stays there";
    EXPECT_EQ(log.LineText(0), u"l5");
}

} // namespace
