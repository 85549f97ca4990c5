/*
 * Adds scrolling, a selection and text offsets to the stored log lines. Columns and offsets count
 * UTF-16 units, with one unit for each line feed, while the line store counts code points. Append
 * adds text, sheds the oldest lines beyond the limit and then follows the end if the view was
 * there. Places from outside pass through Clamped before they become the anchor or cursor, and
 * OffsetOf and PlaceOf convert between places and offsets in the whole text.
 */
#include "LogModel.h"
#include "Utf8.h"

#include <algorithm>
#include <climits>

#ifndef TALLOMIR_LOG_LINES
// Applies when the build defines no number of its own.
#define TALLOMIR_LOG_LINES 100000
#endif
const size_t LogModel::kKeptLines = TALLOMIR_LOG_LINES;

LogModel::Dropped LogModel::Append(std::string_view utf8)
{
    lines.Append(utf8);
    // UTF-16 units without converting: a four-byte sequence is two, the
    // other lead bytes one; the log's text is valid UTF-8 (ReadableUtf8).
    size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80;
        units += (b & 0xF8) == 0xF0;
    }
    characters += static_cast<int>(std::min<size_t>(units, static_cast<size_t>(INT_MAX - characters)));
    // Must precede the scroll below, since ScrollMax depends on how many lines are left. The
    // result tells the caller how much vanished from the front.
    const Dropped dropped = DropOldest();
    if (atEnd)
        top = ScrollMax();
    return dropped;
}

LogModel::Dropped LogModel::DropOldest()
{
    // The open last line is not one of the lines kept.
    const size_t count = lines.LineCount() - 1;
    if (count <= keptLines)
        return {};
    // With a limit of 100,000 and 100,003 finished lines, three go.
    Dropped dropped{count - keptLines, 0};
    // Measured before DropFirst, while the lines can still be read; the extra one for each line is
    // its feed.
    size_t units = 0;
    for (size_t i = 0; i < dropped.lines; ++i)
        units += static_cast<size_t>(LineLength(i)) + 1;
    dropped.units = static_cast<int>(std::min<size_t>(units, INT_MAX));
    lines.DropFirst(dropped.lines);
    characters = std::max(0, characters - dropped.units);
    // Moves up with the text, so a reader who scrolled back keeps the same lines in sight until
    // they are dropped themselves.
    top = std::max(0, top - static_cast<int>(std::min<size_t>(dropped.lines, INT_MAX)));
    const auto moved = [&](Place place) {
        return place.line < dropped.lines ? Place{} : Place{place.line - dropped.lines, place.column};
    };
    anchor = moved(anchor);
    cursor = moved(cursor);
    return dropped;
}

std::u16string LogModel::LineText(size_t i) const { return Utf16(lines.Line(i)); }

LogModel::Place LogModel::End() const
{
    const size_t last = lines.LineCount() - 1;
    return {last, LineLength(last)};
}

// The top row that shows the last line at the bottom: 100 lines with 30 rows give 70, and a log
// that fits gives 0.
int LogModel::ScrollMax() const
{
    const auto count = static_cast<int>(std::min<size_t>(lines.LineCount(), INT_MAX));
    return std::max(0, count - rows);
}

void LogModel::SetRowsInSight(int inSight)
{
    rows = std::max(1, inSight);
    top = atEnd ? ScrollMax() : std::clamp(top, 0, ScrollMax());
}

void LogModel::ScrollTo(int row)
{
    top = std::clamp(row, 0, ScrollMax());
    // Scrolling back down to the last position resumes following new lines; scrolling away stops
    // it.
    atEnd = top == ScrollMax();
}

void LogModel::ScrollToEnd()
{
    atEnd = true;
    top = ScrollMax();
}

// A line past the last becomes the end of the text. In a line of one letter and one surrogate
// pair, column 2 falls inside the pair and becomes 1.
LogModel::Place LogModel::Clamped(Place place) const
{
    if (place.line >= lines.LineCount())
        return End();
    const std::u16string text = LineText(place.line);
    int column = std::clamp(place.column, 0, static_cast<int>(text.size()));
    // Never between the two halves of a surrogate pair.
    if (column > 0 && column < static_cast<int>(text.size()) && text[static_cast<size_t>(column)] >= 0xDC00 &&
        text[static_cast<size_t>(column)] <= 0xDFFF)
        --column;
    return {place.line, column};
}

// Extending leaves the anchor where it was, so the selection stretches from there to the new
// cursor.
void LogModel::Press(Place place, bool extend)
{
    cursor = Clamped(place);
    if (!extend)
        anchor = cursor;
}

void LogModel::Select(Place anchorAt, Place cursorAt)
{
    anchor = Clamped(anchorAt);
    cursor = Clamped(cursorAt);
}

// Both places must lie within their lines, since substr throws for a start column past the end. An
// empty or reversed range gives no text.
std::u16string LogModel::Between(Place from, Place to) const
{
    if (to <= from)
        return {};
    std::u16string text = LineText(from.line);
    if (from.line == to.line)
        return text.substr(static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column));
    text.erase(0, static_cast<size_t>(from.column));
    for (size_t i = from.line + 1; i <= to.line; ++i) {
        text += u'\n';
        const std::u16string line = LineText(i);
        text.append(line, 0, i == to.line ? static_cast<size_t>(to.column) : line.size());
    }
    return text;
}

std::u16string LogModel::SelectedText() const { return Between(SelectionStart(), SelectionEnd()); }

int LogModel::OffsetOf(Place place) const
{
    place = Clamped(place);
    // From whichever end is nearer: screen readers mostly ask about the newest lines.
    const size_t count = lines.LineCount();
    if (place.line >= count / 2) {
        int offset = characters;
        for (size_t i = count - 1; i > place.line; --i)
            offset -= LineLength(i) + 1;
        return offset - LineLength(place.line) + place.column;
    }
    int offset = 0;
    for (size_t i = 0; i < place.line; ++i)
        offset += LineLength(i) + 1;
    return offset + place.column;
}

LogModel::Place LogModel::PlaceOf(int offset) const
{
    offset = std::clamp(offset, 0, characters);
    const size_t count = lines.LineCount();
    if (offset >= characters / 2) {
        int end = characters;  // where line i ends
        for (size_t i = count - 1;; --i) {
            const int length = LineLength(i);
            if (offset >= end - length || i == 0)
                return {i, std::max(0, offset - (end - length))};
            end -= length + 1;
        }
    }
    int start = 0;
    for (size_t i = 0; i < count; ++i) {
        const int length = LineLength(i);
        if (offset <= start + length)
            return {i, offset - start};
        start += length + 1;
    }
    return End();
}

// A negative or too large end means the end of the text, and start is held at or below end.
std::u16string LogModel::TextBetween(int start, int end) const
{
    if (end < 0 || end > characters)
        end = characters;
    start = std::clamp(start, 0, end);
    return Between(PlaceOf(start), PlaceOf(end));
}

// Both pointers must be valid. They receive the line's range without its feed, so the end is the
// offset just before that feed.
std::u16string LogModel::LineAt(int offset, int* start, int* end) const
{
    const Place place = PlaceOf(offset);
    std::u16string line = LineText(place.line);
    *start = std::clamp(offset, 0, characters) - place.column;
    *end = *start + static_cast<int>(line.size());
    return line;
}
