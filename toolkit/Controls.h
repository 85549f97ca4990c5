#pragma once
// The controls of the main window: push button, static text, integer field,
// read-only log, drop list and switch.

#include "Ctrl.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Button : public Ctrl {
public:
    Button();
    Button& SetLabel(const std::string& label);
    std::string GetLabel() const;
};

class StaticText : public Ctrl {
public:
    StaticText();
    StaticText& SetText(const std::string& text);
    std::string GetText() const;
};

// An integer field's content: no value (empty), a number, or an error value
// (not a number, or outside the field's range).
struct IntValue {
    enum class Kind { Null, Number, Error };
    Kind kind = Kind::Null;
    int number = 0;

    bool IsNull() const { return kind == Kind::Null; }
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsError() const { return kind == Kind::Error; }
};

class ConvertInt {
public:
    ConvertInt(int minval = INT_MIN, int maxval = INT_MAX, bool notNull = false)
        : minval(minval), maxval(maxval), notNull(notNull) {}

    ConvertInt& MinMax(int min, int max) { minval = min; maxval = max; return *this; }
    ConvertInt& NotNull(bool b = true) { notNull = b; return *this; }
    int GetMin() const { return minval; }
    int GetMax() const { return maxval; }
    bool IsNotNull() const { return notNull; }

    IntValue Scan(std::string_view text) const;

private:
    int minval;
    int maxval;
    bool notNull;
};

template <class DataType, class Convert>
class EditMinMax;

template <>
class EditMinMax<int, ConvertInt> : public Ctrl {
public:
    EditMinMax();
    EditMinMax& Min(int min);
    EditMinMax& Max(int max);
    EditMinMax& NotNull(bool b = true);
    const ConvertInt& GetConvert() const { return convert; }

    EditMinMax& SetData(int value);
    EditMinMax& operator<<=(int value) { return SetData(value); }
    IntValue GetData() const;

    EditMinMax& SetText(const std::string& text);
    std::string GetText() const;
    // WhenAction fires when the user edits the text, never when the program sets it.

private:
    void ApplyEditable(bool editable) override;

    ConvertInt convert;
    bool settingText = false;  // the program's own change is under way
};

// Multi-line text that only the program adds to: the activity log. It keeps
// every line for the life of the window at the cost of its bytes, and lays
// out only the lines in sight. The user scrolls, selects and copies.
class LineEdit : public Ctrl {
public:
    LineEdit();
    int GetLength() const;  // in characters
    // Each line feed breaks the line; the text shows as ReadableUtf8 makes it.
    // The log only grows: pos is its length, and the cost is the same however
    // long it is.
    void Insert(int pos, const std::string& utf8);
    std::string GetText() const;  // a copy of the whole log

    int GetScrollPos() const;
    int GetScrollMax() const;
    void SetScrollPos(int pos);
    void ScrollToEnd();

private:
    void ApplyEditable(bool editable) override;
};

// Entries of a key and a shown value. The action fires when the user chooses
// an entry, never when the program sets the value.
class DropList : public Ctrl {
public:
    DropList();
    DropList& Add(const std::string& key, const std::string& value);
    // Removes every entry; the value stays, shown again once an entry has its key.
    void ClearList();
    int GetCount() const { return static_cast<int>(keys.size()); }
    const std::string& GetKey(int i) const { return keys[i]; }
    std::string GetValue(int i) const;
    int GetIndex() const;  // of the entry showing, -1 when none

    // A key that is no entry's is still the list's value; nothing shows then.
    DropList& SetData(const std::string& key);
    DropList& operator<<=(const std::string& key) { return SetData(key); }
    const std::optional<std::string>& GetData() const { return data; }

private:
    void ApplyEditable(bool editable) override;
    void UserChose(int index);

    std::vector<std::string> keys;
    std::optional<std::string> data;
};

// A radio-button group. Its value is the value of the marked case; a value that
// matches no case leaves every case unmarked.
class Switch : public Ctrl {
public:
    Switch();
    Switch& Add(int value, const std::string& label);
    Switch& SetData(int value);
    Switch& operator<<=(int value) { return SetData(value); }
    const std::optional<int>& GetData() const { return data; }
    bool IsMarked() const;  // some case shows its mark

private:
    void UserClicked(int value);
    void ShowMarks();

    struct Case {
        int value;
        NativeCtrl* button;
    };
    std::vector<Case> cases;
    std::optional<int> data;
};
