// What the log's view does alike on both window systems: the word a double
// click takes, what a selection marks on each line, scrolling while a drag
// passes an edge, the scroll bars' fit and the widest line. Runs on both
// platforms.

#include "LogViewRules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using logview::LineMarks;
using logview::Room;

TEST(LogViewRules, ADoubleClickTakesTheWordTheSpacesOrTheSignThere)
{
    struct Case {
        std::u16string line;
        int column;
        std::u16string taken;
    };
    const Case cases[] = {
        {u"RandomNewVoiceWait=6000_msec", 3, u"RandomNewVoiceWait"},
        {u"RandomNewVoiceWait=6000_msec", 20, u"6000_msec"},  // the underscore joins
        {u"RandomNewVoiceWait=6000_msec", 18, u"="},
        {u"Started playing file: \u017E-glas.wav", 22, u"\u017E"},  // a letter beyond ASCII
        {u"Started playing file: \u017E-glas.wav", 23, u"-"},
        {u"Started playing file: \u017E-glas.wav", 26, u"glas"},
        {u"Started playing file: \u017E-glas.wav", 28, u"."},
        {u"Started playing file: \u017E-glas.wav", 32, u"wav"},  // past the end: the last word
        {u"Index  found", 6, u"  "},                                // a run of spaces
        {u"\u0412\u044B\u0431\u043E\u0440 3", 2, u"\u0412\u044B\u0431\u043E\u0440"},
        {u"a \U0001F600\U0001F600 b", 3, u"\U0001F600\U0001F600"},  // never half a pair
        {u"x\u2014y", 1, u"\u2014"},                                  // a dash is a sign
        {u"", 0, u""},
    };
    for (const Case& c : cases) {
        const auto [start, end] = logview::WordAt(c.line, c.column);
        EXPECT_EQ(c.line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), c.taken)
            << "column " << c.column << " of a line of " << c.line.size();
    }
}

TEST(LogViewRules, ASelectionMarksItsColumnsAndTheLineFeedsItRunsOver)
{
    LogModel model;
    model.Append("Trying next voice..\nIndex found at fileind: 3\n\nend");
    struct Case {
        LogModel::Place from;
        LogModel::Place to;
        std::vector<std::optional<LineMarks>> lines;  // lines 0 to 3
    };
    using M = LineMarks;
    const std::optional<LineMarks> none;
    const Case cases[] = {
        {{0, 4}, {0, 4}, {none, none, none, none}},
        {{0, 7}, {0, 11}, {M{7, 11, false}, none, none, none}},
        // Backwards, as a drag up makes it: the same marks.
        {{1, 5}, {0, 7}, {M{7, 19, true}, M{0, 5, false}, none, none}},
        // Over an empty line: nothing but its line feed.
        {{1, 0}, {3, 2}, {none, M{0, 25, true}, M{0, 0, true}, M{0, 2, false}}},
        // To the start of the next line: the line feed alone there.
        {{0, 19}, {1, 0}, {M{19, 19, true}, M{0, 0, false}, none, none}},
    };
    for (const Case& c : cases) {
        model.Select(c.from, c.to);
        for (size_t line = 0; line < c.lines.size(); ++line) {
            const auto marks = logview::SelectionOn(model, line);
            ASSERT_EQ(marks.has_value(), c.lines[line].has_value()) << "line " << line;
            if (marks) {
                EXPECT_EQ(marks->start, c.lines[line]->start) << "line " << line;
                EXPECT_EQ(marks->end, c.lines[line]->end) << "line " << line;
                EXPECT_EQ(marks->lineFeed, c.lines[line]->lineFeed) << "line " << line;
            }
        }
    }
}

TEST(LogViewRules, ADragPastAnEdgeScrollsOneLineAtATime)
{
    LogModel model;
    for (int i = 0; i < 10; ++i)
        model.Append("line\n");
    model.SetRowsInSight(4);  // following the end: lines 7 to 10 in sight
    struct Case {
        int y;
        int top;  // after the move
        bool scrolled;
    };
    const Case cases[] = {
        {50, 7, false},   // inside the view
        {101, 7, false},  // below, but at the end already
        {-1, 6, true},
        {-30, 5, true},   // one line a move, however far
        {0, 5, false},    // on the top edge
        {100, 5, false},  // on the bottom edge
        {200, 6, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logview::ScrollForDrag(model, c.y, 100), c.scrolled) << "y " << c.y;
        EXPECT_EQ(model.Top(), c.top) << "y " << c.y;
    }
    for (int i = 0; i < 10; ++i)
        logview::ScrollForDrag(model, -1, 100);
    EXPECT_EQ(model.Top(), 0);
    EXPECT_FALSE(model.AtEnd()) << "a drag up leaves the end";
}

TEST(LogViewRules, TheScrollBarsFitTheRoomTheyLeave)
{
    // A view whose bars take 16 pixels each when they show: one appearing
    // can make the other appear.
    struct Case {
        int lines;
        int widest;
        Room outer;
        Room fitted;
        int passes;
    };
    const Case cases[] = {
        {3, 100, {200, 100}, {200, 100}, 1},     // neither bar
        {30, 100, {200, 100}, {184, 100}, 2},    // the vertical alone
        {3, 300, {200, 100}, {200, 84}, 2},      // the horizontal alone
        {12, 190, {200, 100}, {184, 84}, 3},     // the vertical brings the horizontal
        {30, 300, {200, 100}, {184, 84}, 2},
    };
    for (const Case& c : cases) {
        LogModel model;
        for (int i = 0; i < c.lines; ++i)
            model.Append("line\n");
        logview::WidestLine widest;
        widest.MeasureFrom(model, 0, [&](size_t i) { return i == 1 ? c.widest : 10; });
        bool vertical = false;
        bool horizontal = false;
        int passes = 0;
        const auto room = [&] { return Room{c.outer.width - 16 * vertical, c.outer.height - 16 * horizontal}; };
        logview::FitScrollBars(model, 10, room, [&](Room now) {
            ++passes;
            vertical = model.ScrollMax() > 0;
            horizontal = widest.Extent() > now.width;
        });
        EXPECT_EQ(room(), c.fitted) << c.lines << " lines, " << c.widest << " pixels";
        EXPECT_EQ(passes, c.passes) << c.lines << " lines, " << c.widest << " pixels";
        EXPECT_EQ(model.RowsInSight(), logview::RowsInSight(c.fitted.height, 10));
    }
}

TEST(LogViewRules, TheWidestLineIsMeasuredFromTheOpenLineOn)
{
    LogModel model;
    logview::WidestLine widest;
    std::vector<size_t> measured;
    const auto width = [&](size_t i) {
        measured.push_back(i);
        return static_cast<int>(model.LineText(i).size()) * 7;
    };
    model.Append("Trying next voice..\nIndex");
    widest.MeasureFrom(model, 0, width);
    EXPECT_EQ(widest.Pixels(), 19 * 7);
    EXPECT_EQ(widest.Extent(), 19 * 7 + 2 * logview::kMargin);
    measured.clear();
    const size_t open = model.Lines().LineCount() - 1;
    model.Append(" found at fileind: 3\nok\n");
    widest.MeasureFrom(model, open, width);
    EXPECT_EQ(measured, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(widest.Pixels(), 25 * 7);
    widest.Forget();
    widest.MeasureFrom(model, 0, [](size_t) { return 3; });
    EXPECT_EQ(widest.Pixels(), 3) << "another font measures all again";
}

} // namespace
