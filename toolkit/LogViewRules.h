#pragma once
// What the log's view does alike on every window system, over the shared
// LogModel: where the text stands, the word a double click takes, what a
// selection marks on a line, scrolling while a drag passes an edge, the
// scroll bars fitted to the room they leave, and the widest line. The
// backends (qt/, win32/) measure text in their own fonts and draw.

#include "LogModel.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace logview {

// Space between the frame and the text, as a plain text editor leaves it.
inline constexpr int kMargin = 4;

// Whole rows that fit a view `height` pixels high: at least one.
inline int RowsInSight(int height, int rowHeight) { return std::max(1, (height - 2 * kMargin) / std::max(1, rowHeight)); }

// The columns [first, second) a double click at `column` selects: the word
// there (letters and digits of any script, and the underscore that joins
// "6000_msec"), a run of spaces, or the one other character.
std::pair<int, int> WordAt(const std::u16string& line, int column);

// What a selection marks on a line: columns [start, end), and the line's
// line feed, drawn after its text as wide as a space, when the selection
// runs on to the next line.
struct LineMarks {
    int start = 0;
    int end = 0;
    bool lineFeed = false;
};
std::optional<LineMarks> SelectionOn(const LogModel& model, size_t line);

// A drag that passes the top or bottom edge of a view `height` pixels high
// brings the next line into sight: returns whether the model scrolled.
bool ScrollForDrag(LogModel& model, int y, int height);

// The pixels of the widest line the view has measured: lines only grow at
// the end, so only the open line and those after it are measured again.
class WidestLine {
public:
    template <class Width>
    void MeasureFrom(const LogModel& model, size_t line, Width width)
    {
        for (size_t i = line; i < model.Lines().LineCount(); ++i)
            pixels = std::max(pixels, width(i));
    }
    void Forget() { pixels = 0; }  // another font: measured again from the first line
    int Pixels() const { return pixels; }
    // The text's width with its margins, as far as the view scrolls.
    int Extent() const { return pixels + 2 * kMargin; }

private:
    int pixels = 0;
};

// The room a view leaves its rows, inside the scroll bars it shows.
struct Room {
    int width = 0;
    int height = 0;
    bool operator==(const Room&) const = default;
};

// Fits the scroll bars to the room: `room()` reads the view's room as it
// stands, `setBars(room)` sets both bars for it after the model has taken
// the rows in sight. A bar that comes or goes changes the room the other
// one measures, so it is read again, three times at the most.
template <class ReadRoom, class SetBars>
void FitScrollBars(LogModel& model, int rowHeight, ReadRoom room, SetBars setBars)
{
    for (int pass = 0; pass < 3; ++pass) {
        const Room before = room();
        model.SetRowsInSight(RowsInSight(before.height, rowHeight));
        setBars(before);
        if (room() == before)
            break;
    }
}

} // namespace logview
