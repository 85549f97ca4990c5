/*
 * Turns typed text, user choices and log requests into the values the program reads. An integer
 * field keeps no number of its own: GetData scans the current text at each call. The drop list and
 * the switch store their value, and the log passes its work to the backend and the line store
 * behind it.
 */
#include "Controls.h"
#include "Decimal.h"
#include "LogModel.h"
#include "Native.h"
#include "Utf8.h"

#include <algorithm>
#include <cassert>

// A number outside the range is an Error that still carries it: with limits 1 to 10, "12" gives
// Error with 12, while "abc" gives Error with 0.
IntValue ConvertInt::Scan(std::string_view text) const
{
    text = TrimBlanks(text);
    if (text.empty())
        return {notNull ? IntValue::Kind::Error : IntValue::Kind::Null, 0};
    const std::optional<int> number = ParseDecimal(text);
    if (!number)
        return {IntValue::Kind::Error, 0};
    if (*number < minval || *number > maxval)
        return {IntValue::Kind::Error, *number};
    return {IntValue::Kind::Number, *number};
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::Min(int min)
{
    convert.MinMax(min, convert.GetMax());
    return *this;
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::Max(int max)
{
    convert.MinMax(convert.GetMin(), max);
    return *this;
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::NotNull(bool b)
{
    convert.NotNull(b);
    return *this;
}

IntValue EditMinMax<int, ConvertInt>::GetData() const { return convert.Scan(GetText()); }

// Counts code points, not bytes, and stops at INT_MAX; Insert expects this value as its position.
int LineEdit::GetLength() const
{
    return static_cast<int>(std::min<size_t>(native::LogOf(Native()).Lines().CharCount(), INT_MAX));
}

void LineEdit::Insert([[maybe_unused]] int pos, const std::string& utf8)
{
    assert(pos == GetLength());
    native::LogAppend(Native(), ReadableUtf8(utf8));
}

std::string LineEdit::GetText() const { return native::LogOf(Native()).Lines().Text(); }

void LineEdit::ScrollToEnd() { native::LogScrollToEnd(Native()); }

// The log takes no typing either way; only the program adds to it.
void LineEdit::ApplyEditable(bool) {}

// Where two entries share the key, the first one is reported.
int DropList::GetIndex() const
{
    if (!data)
        return -1;
    const auto it = std::find(keys.begin(), keys.end(), *data);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

// The value changes before the action runs, so a handler that calls GetData sees the new choice.
// An index outside the list changes nothing.
void DropList::UserChose(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    data = keys[index];
    WhenAction();
}

Switch& Switch::SetData(int value)
{
    data = value;
    ShowMarks();
    return *this;
}

void Switch::UserClicked(int value)
{
    SetData(value);
    WhenAction();
}
