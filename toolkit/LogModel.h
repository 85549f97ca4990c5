#pragma once
// A log view's model: everything but drawing and input. The lines, which of
// them are in sight and whether the view follows the end, the selection's
// anchor and cursor, where a point in the view falls, the selected text, and
// the offsets a screen reader counts in. Columns and offsets are UTF-16
// units, as both window systems hold text; the backends (qt/, win32/) draw
// the model and feed it the user's input.

#include "LogLines.h"

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class LogModel {
public:
    // A place in the text: a line and a column in UTF-16 units of that line.
    struct Place {
        size_t line = 0;
        int column = 0;
        auto operator<=>(const Place&) const = default;
    };

    // The view keeps the newest lines only, so that a log left running for
    // weeks holds its memory flat.
    static const size_t kKeptLines;

    LogModel() : LogModel(kKeptLines) {}
    explicit LogModel(size_t keptLines) : keptLines(keptLines) {}

    // What an append took from the start to keep the newest lines.
    struct Dropped {
        size_t lines = 0;
        int units = 0;  // UTF-16 units, line feeds included
    };
    // Adds text at the end; a view that follows the end keeps it in sight.
    // Beyond the lines kept, the oldest go: the lines in sight and the
    // selection stay on the lines they showed.
    Dropped Append(std::string_view utf8);
    const LogLines& Lines() const { return lines; }
    std::u16string LineText(size_t i) const;
    int LineLength(size_t i) const { return static_cast<int>(LineText(i).size()); }
    int CharacterCount() const { return characters; }  // line feeds included
    Place End() const;

    // The lines in sight: `rows` whole rows from Top(). The view follows the
    // end until the user scrolls away from it, and again once they scroll
    // back to it or the program asks.
    void SetRowsInSight(int rows);
    int RowsInSight() const { return rows; }
    int Top() const { return top; }
    int ScrollMax() const;
    bool AtEnd() const { return atEnd; }
    void ScrollTo(int row);  // the user's scroll
    void ScrollToEnd();

    // The place of a point `y` pixels below the view's top, where rows of
    // `rowHeight` start below a margin; `columnAt(line)` measures the column
    // on the line it falls on. Above the rows in sight is the first row in
    // sight; below the text, its end.
    template <class ColumnAt>
    Place PlaceAt(int y, int margin, int rowHeight, ColumnAt columnAt) const
    {
        const int row = y < margin ? 0 : (y - margin) / rowHeight;
        const size_t line = static_cast<size_t>(top) + static_cast<size_t>(row);
        if (line >= lines.LineCount())
            return End();
        return Clamped({line, columnAt(line)});
    }

    // A press puts anchor and cursor there, or with `extend` the cursor alone.
    void Press(Place place, bool extend);
    void DragTo(Place place) { cursor = Clamped(place); }
    void Select(Place anchorAt, Place cursorAt);
    void SelectAll() { Select({}, End()); }
    Place Anchor() const { return anchor; }
    Place Cursor() const { return cursor; }
    Place SelectionStart() const { return std::min(anchor, cursor); }
    Place SelectionEnd() const { return std::max(anchor, cursor); }
    bool HasSelection() const { return anchor != cursor; }
    // Lines end in a line feed; each system's clipboard takes its own.
    std::u16string SelectedText() const;

    // The text as a screen reader counts it: offsets in UTF-16 units, each
    // line feed one.
    int OffsetOf(Place place) const;
    Place PlaceOf(int offset) const;
    std::u16string TextBetween(int start, int end) const;
    // The line holding the offset, and the offsets where it starts and ends
    // (its line feed not included).
    std::u16string LineAt(int offset, int* start, int* end) const;

private:
    Place Clamped(Place place) const;
    std::u16string Between(Place from, Place to) const;

    Dropped DropOldest();

    size_t keptLines;
    LogLines lines;
    int characters = 0;
    int rows = 1;
    int top = 0;
    bool atEnd = true;
    Place anchor;
    Place cursor;
};
