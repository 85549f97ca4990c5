#include "Controls.h"
#include "LogView.h"
#include "Utf8.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cassert>
#include <charconv>

namespace {

QString ToQt(const std::string& utf8)
{
    const std::string shown = ReadableUtf8(utf8);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

} // namespace

Button::Button() : Ctrl(new QPushButton), button(static_cast<QPushButton*>(Widget()))
{
    QObject::connect(button, &QPushButton::clicked, [this] { WhenAction(); });
}

Button& Button::SetLabel(const std::string& label)
{
    button->setText(ToQt(label));
    return *this;
}

std::string Button::GetLabel() const { return FromQt(button->text()); }

StaticText::StaticText() : Ctrl(new QLabel), label(static_cast<QLabel*>(Widget()))
{
    label->setTextFormat(Qt::PlainText);
}

StaticText& StaticText::SetText(const std::string& text)
{
    label->setText(ToQt(text));
    return *this;
}

std::string StaticText::GetText() const { return FromQt(label->text()); }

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

EditMinMax<int, ConvertInt>::EditMinMax()
    : Ctrl(new QLineEdit), edit(static_cast<QLineEdit*>(Widget()))
{
    // An error value shows at once, while the user types.
    QObject::connect(edit, &QLineEdit::textChanged, [this] {
        edit->setStyleSheet(GetData().IsError() ? QStringLiteral("background-color: #ffd6d6;")
                                                : QString());
    });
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

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::SetData(int value)
{
    edit->setText(QString::number(value));
    return *this;
}

IntValue EditMinMax<int, ConvertInt>::GetData() const { return convert.Scan(GetText()); }

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::SetText(const std::string& text)
{
    edit->setText(ToQt(text));
    return *this;
}

std::string EditMinMax<int, ConvertInt>::GetText() const { return FromQt(edit->text()); }

void EditMinMax<int, ConvertInt>::ApplyEditable(bool editable) { edit->setReadOnly(!editable); }

LineEdit::LineEdit() : Ctrl(new LogView), view(static_cast<LogView*>(Widget())) {}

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

int LineEdit::GetScrollPos() const { return view->verticalScrollBar()->value(); }

int LineEdit::GetScrollMax() const { return view->verticalScrollBar()->maximum(); }

void LineEdit::SetScrollPos(int pos) { view->verticalScrollBar()->setValue(pos); }

void LineEdit::ScrollToEnd() { view->ScrollToEnd(); }

// The log takes no typing either way; only the program adds to it.
void LineEdit::ApplyEditable(bool) {}

DropList::DropList() : Ctrl(new QComboBox), combo(static_cast<QComboBox*>(Widget()))
{
    // activated fires on a user's choice only, never on a value set by code.
    QObject::connect(combo, &QComboBox::activated, [this](int index) { UserChose(index); });
}

DropList& DropList::Add(const std::string& key, const std::string& value)
{
    keys.push_back(key);
    combo->addItem(ToQt(value));
    // QComboBox selects its first item by itself; show only what the value says.
    combo->setCurrentIndex(GetIndex());
    return *this;
}

std::string DropList::GetValue(int i) const { return FromQt(combo->itemText(i)); }

int DropList::GetIndex() const
{
    if (!data)
        return -1;
    const auto it = std::find(keys.begin(), keys.end(), *data);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

DropList& DropList::SetData(const std::string& key)
{
    data = key;
    combo->setCurrentIndex(GetIndex());
    return *this;
}

void DropList::UserChose(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    data = keys[index];
    WhenAction();
}

void DropList::ApplyEditable(bool editable) { combo->setEnabled(editable); }

Switch::Switch() : Ctrl(new QWidget)
{
    // Sized for a case of a few pixels' height: a small mark and its letter must both show.
    Widget()->setStyleSheet(QStringLiteral(
        "QRadioButton { spacing: 1px; font-size: 8px; }"
        "QRadioButton::indicator { width: 7px; height: 7px; }"));
    auto* row = new QHBoxLayout(Widget());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
}

Switch& Switch::Add(int value, const std::string& label)
{
    auto* button = new QRadioButton(ToQt(label), Widget());
    // The cases of one switch exclude each other through its value, not Qt's grouping.
    button->setAutoExclusive(false);
    QObject::connect(button, &QRadioButton::clicked, [this, value] { UserClicked(value); });
    Widget()->layout()->addWidget(button);
    cases.push_back({value, button});
    ShowMarks();
    return *this;
}

Switch& Switch::SetData(int value)
{
    data = value;
    ShowMarks();
    return *this;
}

void Switch::ShowMarks()
{
    for (const Case& c : cases)
        c.button->setChecked(data && c.value == *data);
}

bool Switch::IsMarked() const
{
    return std::any_of(cases.begin(), cases.end(), [](const Case& c) { return c.button->isChecked(); });
}

void Switch::UserClicked(int value)
{
    SetData(value);
    WhenAction();
}
