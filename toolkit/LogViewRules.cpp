#include "LogViewRules.h"

namespace logview {

namespace {

// Letters and digits of any script, and the underscore. Beyond ASCII,
// everything but Latin-1's signs and the punctuation and spaces of the
// general and the CJK blocks counts: names in the log are letters, and
// one rule needs no Unicode table on either system. Both halves of a
// surrogate pair count, so a pair is never split.
bool InWord(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    if (c < 0xC0)
        return c == 0xAA || c == 0xB5 || c == 0xBA;  // ª µ º
    if (c == 0xD7 || c == 0xF7)
        return false;  // × ÷
    return !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x303F) && c != 0xFEFF;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x3000; }

} // namespace

std::pair<int, int> WordAt(const std::u16string& line, int column)
{
    const int size = static_cast<int>(line.size());
    column = std::clamp(column, 0, size);
    // Past the end of the line: the word it ends with, if any.
    const int at = column == size ? column - 1 : column;
    if (at < 0)
        return {column, column};
    const char16_t c = line[static_cast<size_t>(at)];
    const auto alike = [&](int k) {
        if (k < 0 || k >= size)
            return false;
        const char16_t d = line[static_cast<size_t>(k)];
        return InWord(c) ? InWord(d) : IsSpace(c) && IsSpace(d);
    };
    if (!InWord(c) && !IsSpace(c))
        return {at, at + 1};
    int start = at;
    int end = at + 1;
    while (alike(start - 1))
        --start;
    while (alike(end))
        ++end;
    return {start, end};
}

std::optional<LineMarks> SelectionOn(const LogModel& model, size_t line)
{
    const LogModel::Place from = model.SelectionStart();
    const LogModel::Place to = model.SelectionEnd();
    if (from == to || line < from.line || line > to.line)
        return std::nullopt;
    const int length = model.LineLength(line);
    return LineMarks{line == from.line ? std::min(from.column, length) : 0,
                     line == to.line ? std::min(to.column, length) : length, line != to.line};
}

bool ScrollForDrag(LogModel& model, int y, int height)
{
    const int top = model.Top();
    if (y < 0)
        model.ScrollTo(top - 1);
    else if (y > height)
        model.ScrollTo(top + 1);
    return model.Top() != top;
}

} // namespace logview
