/*
 * Builds the toolkit's controls on Qt widgets. Each constructor makes its widget and hands it to
 * the Ctrl base; the methods get it back through As. Text enters a widget through ToQt and leaves
 * through FromQt, while signals of the user's actions lead to WhenAction, UserChose or
 * UserClicked. DropList and Switch treat the widget as a picture of their own data, which they
 * write into it again after a change.
 */
#include "Controls.h"
#include "LogView.h"
#include "Native.h"
#include "QtCtrl.h"
#include "Utf8.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {

QString ToQt(const std::string& utf8)
{
    // Invalid bytes are spelled out before Qt sees them, so reading such a text back gives the
    // \xNN spelling and not the original bytes.
    const std::string shown = ReadableUtf8(utf8);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

// The widget of a control, as the kind that control makes.
template <class W>
W* As(const Ctrl& ctrl)
{
    // The cast is unchecked: W must be the class, or a base of it, that the control's constructor
    // created.
    return static_cast<W*>(Widget(ctrl));
}

LogView* View(const Ctrl& log) { return As<LogView>(log); }

} // namespace

Button::Button() : Ctrl(ToNative(new QPushButton))
{
    QObject::connect(As<QPushButton>(*this), &QPushButton::clicked, [this] { WhenAction(); });
}

Button& Button::SetLabel(const std::string& label)
{
    As<QPushButton>(*this)->setText(ToQt(label));
    return *this;
}

std::string Button::GetLabel() const { return FromQt(As<QPushButton>(*this)->text()); }

StaticText::StaticText() : Ctrl(ToNative(new QLabel))
{
    // By default a QLabel guesses the format, and a text that looks like HTML would be shown as
    // markup.
    As<QLabel>(*this)->setTextFormat(Qt::PlainText);
}

StaticText& StaticText::SetText(const std::string& text)
{
    As<QLabel>(*this)->setText(ToQt(text));
    return *this;
}

std::string StaticText::GetText() const { return FromQt(As<QLabel>(*this)->text()); }

EditMinMax<int, ConvertInt>::EditMinMax() : Ctrl(ToNative(new QLineEdit))
{
    // An error value shows at once, while the user types.
    QLineEdit* edit = As<QLineEdit>(*this);
    // textChanged fires for changes by code too, so the colour is also right after SetData and
    // SetText.
    QObject::connect(edit, &QLineEdit::textChanged, [this, edit] {
        edit->setStyleSheet(GetData().IsError() ? QStringLiteral("background-color: #ffd6d6;")
                                                : QString());
    });
    // textEdited stays silent on setText, so only the user's typing raises WhenAction.
    QObject::connect(edit, &QLineEdit::textEdited, [this] { WhenAction(); });
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::SetData(int value)
{
    As<QLineEdit>(*this)->setText(QString::number(value));
    return *this;
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::SetText(const std::string& text)
{
    As<QLineEdit>(*this)->setText(ToQt(text));
    return *this;
}

std::string EditMinMax<int, ConvertInt>::GetText() const { return FromQt(As<QLineEdit>(*this)->text()); }

void EditMinMax<int, ConvertInt>::ApplyEditable(bool editable) { As<QLineEdit>(*this)->setReadOnly(!editable); }

LineEdit::LineEdit() : Ctrl(ToNative(new LogView)) {}

// Scroll positions count lines, not pixels: LogView gives its vertical bar the model's range and
// top line.
int LineEdit::GetScrollPos() const { return View(*this)->verticalScrollBar()->value(); }

int LineEdit::GetScrollMax() const { return View(*this)->verticalScrollBar()->maximum(); }

// The bar clamps pos to its range, and its valueChanged signal carries the new position into the
// model.
void LineEdit::SetScrollPos(int pos) { View(*this)->verticalScrollBar()->setValue(pos); }

// The three functions below cast unchecked, so log must be the widget of a LineEdit.
const LogModel& native::LogOf(const NativeCtrl* log) { return static_cast<const LogView*>(ToWidget(log))->Model(); }

void native::LogAppend(NativeCtrl* log, std::string_view utf8) { static_cast<LogView*>(ToWidget(log))->Append(utf8); }

void native::LogScrollToEnd(NativeCtrl* log) { static_cast<LogView*>(ToWidget(log))->ScrollToEnd(); }

DropList::DropList() : Ctrl(ToNative(new QComboBox))
{
    // activated fires on a user's choice only, never on a value set by code.
    QObject::connect(As<QComboBox>(*this), &QComboBox::activated, [this](int index) { UserChose(index); });
}

DropList& DropList::Add(const std::string& key, const std::string& value)
{
    // Key i belongs to row i of the combo box, so both lists grow together, and the key is in
    // place before GetIndex is called.
    keys.push_back(key);
    QComboBox* combo = As<QComboBox>(*this);
    combo->addItem(ToQt(value));
    // QComboBox selects its first item by itself; show only what the value says.
    combo->setCurrentIndex(GetIndex());
    return *this;
}

void DropList::ClearList()
{
    // Only the keys and rows go; the value in data stays.
    keys.clear();
    As<QComboBox>(*this)->clear();
}

std::string DropList::GetValue(int i) const { return FromQt(As<QComboBox>(*this)->itemText(i)); }

DropList& DropList::SetData(const std::string& key)
{
    data = key;
    As<QComboBox>(*this)->setCurrentIndex(GetIndex());
    return *this;
}

// A QComboBox has no read-only state as a QLineEdit has, so it is disabled as a whole.
void DropList::ApplyEditable(bool editable) { As<QComboBox>(*this)->setEnabled(editable); }

Switch::Switch() : Ctrl(ToNative(new QWidget))
{
    // Sized for a case of a few pixels' height: a small mark and its letter must both show.
    Widget(*this)->setStyleSheet(QStringLiteral(
        "QRadioButton { spacing: 1px; font-size: 8px; }"
        "QRadioButton::indicator { width: 7px; height: 7px; }"));
    // Add finds this row through layout(), so it has to exist before the first case is added.
    auto* row = new QHBoxLayout(Widget(*this));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
}

Switch& Switch::Add(int value, const std::string& label)
{
    auto* button = new QRadioButton(ToQt(label), Widget(*this));
    // The cases of one switch exclude each other through its value, not Qt's grouping.
    button->setAutoExclusive(false);
    QObject::connect(button, &QRadioButton::clicked, [this, value] { UserClicked(value); });
    Widget(*this)->layout()->addWidget(button);
    cases.push_back({value, ToNative(button)});
    // If data is already 2, a case added with value 2 gets its mark here.
    ShowMarks();
    return *this;
}

void Switch::ShowMarks()
{
    // Marks follow data alone, so an unset value clears them all. setChecked does not emit
    // clicked, so this never leads back to UserClicked.
    for (const Case& c : cases)
        static_cast<QRadioButton*>(ToWidget(c.button))->setChecked(data && c.value == *data);
}

bool Switch::IsMarked() const
{
    // Asks the buttons themselves, not data: a click changes a button's mark before its handler
    // runs.
    return std::any_of(cases.begin(), cases.end(), [](const Case& c) {
        return static_cast<QRadioButton*>(ToWidget(c.button))->isChecked();
    });
}
