#include "Controls.h"
#include "LogView.h"
#include "Utf8.h"

#include <algorithm>
#include <cassert>
#include <charconv>

IntValue ConvertInt::Scan(std::string_view text) const
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return {notNull ? IntValue::Kind::Error : IntValue::Kind::Null, 0};
    if (text.front() == '+')
        text.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return {IntValue::Kind::Error, 0};
    if (number < minval || number > maxval)
        return {IntValue::Kind::Error, number};
    return {IntValue::Kind::Number, number};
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

int LineEdit::GetLength() const
{
    return static_cast<int>(std::min<size_t>(view->Lines().CharCount(), INT_MAX));
}

void LineEdit::Insert([[maybe_unused]] int pos, const std::string& utf8)
{
    assert(pos == GetLength());
    view->Append(ReadableUtf8(utf8));
}

std::string LineEdit::GetText() const { return view->Lines().Text(); }

void LineEdit::ScrollToEnd() { view->ScrollToEnd(); }

// The log takes no typing either way; only the program adds to it.
void LineEdit::ApplyEditable(bool) {}

int DropList::GetIndex() const
{
    if (!data)
        return -1;
    const auto it = std::find(keys.begin(), keys.end(), *data);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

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
