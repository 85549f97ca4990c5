/*
 * Wraps the standard Win32 button, static, edit and combo box windows, the log view and a
 * home-made row of round-marked cases as toolkit controls. Constructors make the window first and,
 * where it has notifications to answer, then register hooks for it. Windows sends those
 * notifications to the parent, RouteParentMessage finds the hooks by window handle, and they call
 * back into the object. The hooks hold the object's address, so it must not move while they are
 * registered. Text is UTF-8 outside and UTF-16 in the window, which keeps the only copy of it.
 */
#include "Controls.h"
#include "LogView.h"
#include "Native.h"
#include "Utf8.h"
#include "Win32.h"

#include <algorithm>
#include <memory>

namespace {

// The buffer has one place more than the reported length for the terminator. That length may
// exceed the real one, so the text is cut to the count actually copied.
std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Text is converted after ReadableUtf8 has gone over it, so the getters give back what the window
// shows, which need not equal what was set.
std::wstring Shown(const std::string& utf8) { return Wide(ReadableUtf8(utf8)); }

// A button takes "&" as the mark of its access key; a label shows it as it is.
std::wstring EscapeAccessKeys(const std::wstring& text)
{
    std::wstring escaped;
    for (const wchar_t c : text) {
        escaped += c;
        if (c == L'&')
            escaped += L'&';
    }
    return escaped;
}

// Undoes EscapeAccessKeys: "R&D" is stored as "R&&D" and read back as "R&D". Each pair is consumed
// together, so "&&&&" gives "&&", and a lone "&" stays.
std::wstring UnescapeAccessKeys(const std::wstring& text)
{
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        plain += text[i];
        if (text[i] == L'&' && i + 1 < text.size() && text[i + 1] == L'&')
            ++i;
    }
    return plain;
}

} // namespace

Button::Button() : Ctrl(ToNative(CreateControl(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON)))
{
    SetHooks(Hwnd(*this), {.command = [this](WORD code) {
                               // Other codes are ignored. The action comes last because its
                               // handler may destroy this button.
                               if (code == BN_CLICKED)
                                   WhenAction();
                           }});
}

Button& Button::SetLabel(const std::string& label)
{
    SetWindowTextW(Hwnd(*this), EscapeAccessKeys(Shown(label)).c_str());
    return *this;
}

std::string Button::GetLabel() const { return Utf8(UnescapeAccessKeys(WindowText(Hwnd(*this)))); }

// Centred in its height, as a label beside a field stands.
StaticText::StaticText() : Ctrl(ToNative(CreateControl(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE))) {}

StaticText& StaticText::SetText(const std::string& text)
{
    SetWindowTextW(Hwnd(*this), Shown(text).c_str());
    return *this;
}

std::string StaticText::GetText() const { return Utf8(WindowText(Hwnd(*this))); }

// The error colour is chosen at painting time by the background hook, while the command hook only
// asks for a repaint and reports typing. A read-only field asks for its colour with
// WM_CTLCOLORSTATIC, which RouteParentMessage hands to the same hook.
EditMinMax<int, ConvertInt>::EditMinMax()
    : Ctrl(ToNative(CreateControl(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE)))
{
    // An error value shows at once, while the user types.
    static const HBRUSH errorBrush = CreateSolidBrush(RGB(0xFF, 0xD6, 0xD6));
    const HWND edit = Hwnd(*this);
    SetHooks(edit, {.command = [this, edit](WORD code) {
                        if (code != EN_CHANGE)
                            return;
                        // The whole field is repainted, as one keystroke can turn the value into
                        // an error or back, and the edit window would otherwise refresh only part
                        // of itself.
                        InvalidateRect(edit, nullptr, TRUE);
                        // The edit window also sends EN_CHANGE when the program sets its text;
                        // settingText tells that apart from typing.
                        if (!settingText)
                            WhenAction();
                    },
                    .background = [this](HDC dc) -> HBRUSH {
                        if (!GetData().IsError())
                            return nullptr;
                        // The brush fills the field, but the characters are drawn on the text
                        // background colour, so both need the same value.
                        SetBkColor(dc, RGB(0xFF, 0xD6, 0xD6));
                        // The system does not delete a brush returned here, so one static brush
                        // can serve repeated calls.
                        return errorBrush;
                    }});
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::SetData(int value)
{
    // SetWindowTextW sends EN_CHANGE before it returns, so raising the flag around this one call
    // is enough to keep WhenAction quiet; the repaint still happens.
    settingText = true;
    SetWindowTextW(Hwnd(*this), std::to_wstring(value).c_str());
    settingText = false;
    return *this;
}

EditMinMax<int, ConvertInt>& EditMinMax<int, ConvertInt>::SetText(const std::string& text)
{
    settingText = true;
    SetWindowTextW(Hwnd(*this), Shown(text).c_str());
    settingText = false;
    return *this;
}

std::string EditMinMax<int, ConvertInt>::GetText() const { return Utf8(WindowText(Hwnd(*this))); }

void EditMinMax<int, ConvertInt>::ApplyEditable(bool editable)
{
    // The message takes TRUE for read-only, hence the negation. Unlike a disabled field, a
    // read-only one still lets its text be selected and copied.
    SendMessageW(Hwnd(*this), EM_SETREADONLY, !editable, 0);
}

LineEdit::LineEdit() : Ctrl(ToNative(LogView::Create())) {}

int LineEdit::GetScrollPos() const { return LogView::Of(Hwnd(*this))->ScrollPos(); }

int LineEdit::GetScrollMax() const { return LogView::Of(Hwnd(*this))->ScrollMax(); }

void LineEdit::SetScrollPos(int pos) { LogView::Of(Hwnd(*this))->SetScrollPos(pos); }

const LogModel& native::LogOf(const NativeCtrl* log) { return LogView::Of(ToHwnd(log))->Model(); }

void native::LogAppend(NativeCtrl* log, std::string_view utf8) { LogView::Of(ToHwnd(log))->Append(utf8); }

void native::LogScrollToEnd(NativeCtrl* log) { LogView::Of(ToHwnd(log))->ScrollToEnd(); }

namespace {

// An entry of a drop list, or its closed box: drawn by us so that the box
// can be as low as its place in the layout.
void DrawEntry(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW));
    // There is no entry to draw when the closed box has no choice; the background alone is
    // painted.
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    if (length == CB_ERR)
        return;
    // CB_GETLBTEXT writes a terminator that the length leaves out, so the buffer has room for it
    // and is then cut back.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    const HGDIOBJ oldFont = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    r.left += 2;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    // Uses the entry's full rectangle, as r has been moved right by the text margin.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(dc, &item.rcItem);
}

} // namespace

// CBS_HASSTRINGS makes the owner-drawn box keep its own texts, which DrawEntry and GetValue read
// back from it.
DropList::DropList()
    : Ctrl(ToNative(CreateControl(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                                   CBS_HASSTRINGS)))
{
    const HWND combo = Hwnd(*this);
    FitDropListRows(combo);
    // A choice is made when the open list closes on an entry, or by the arrow
    // keys on the closed box; moving through the open list chooses nothing
    // yet. Wine follows a choice on the closed box with the open list's
    // notification too: only a list that was opened makes that one count.
    auto opened = std::make_shared<bool>(false);
    // The flag is shared through a pointer because RouteParentMessage runs a copy of this
    // function: a bool captured by value would change in the copy and be forgotten by the next
    // notification.
    SetHooks(combo, {.command = [this, combo, opened](WORD code) {
                         const auto choose = [&] {
                             *opened = false;
                             UserChose(static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)));
                         };
                         if (code == CBN_DROPDOWN)
                             *opened = true;
                         else if (code == CBN_SELENDCANCEL)
                             *opened = false;
                         else if (code == CBN_SELENDOK && *opened)
                             choose();
                         else if (code == CBN_SELCHANGE && !*opened)
                             choose();
                     },
                     .draw = DrawEntry});
}

// Keys and rows are appended together and the box does not sort, so keys[i] belongs to row i. The
// selection is set again because the new key may be the one in data.
DropList& DropList::Add(const std::string& key, const std::string& value)
{
    keys.push_back(key);
    SendMessageW(Hwnd(*this), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Shown(value).c_str()));
    SendMessageW(Hwnd(*this), CB_SETCURSEL, static_cast<WPARAM>(GetIndex()), 0);
    return *this;
}

// Both lists must be emptied together to keep their indexes matched; data keeps its key.
void DropList::ClearList()
{
    keys.clear();
    SendMessageW(Hwnd(*this), CB_RESETCONTENT, 0, 0);
}

// An index without a row makes the box answer CB_ERR, which gives an empty string.
std::string DropList::GetValue(int i) const
{
    const LRESULT length = SendMessageW(Hwnd(*this), CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(Hwnd(*this), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return Utf8(text);
}

// CB_SETCURSEL sends no selection notification, so a choice set by the program does not reach
// UserChose.
DropList& DropList::SetData(const std::string& key)
{
    data = key;
    SendMessageW(Hwnd(*this), CB_SETCURSEL, static_cast<WPARAM>(GetIndex()), 0);
    return *this;
}

// A combo box of this style has no read-only state, so it is disabled instead.
void DropList::ApplyEditable(bool editable) { EnableWindow(Hwnd(*this), editable); }

namespace {

// A case of a switch: its mark is a property of its window, drawn by the switch.
constexpr const wchar_t* kMarkedProperty = L"TallomirMarked";

bool IsCaseMarked(HWND button) { return GetPropW(button, kMarkedProperty) != nullptr; }

// Small enough for a case of a few pixels' height: a round mark, filled when
// marked, and its letter beside it.
void DrawCase(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    const RECT r = item.rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const int height = r.bottom - r.top;
    // Two thirds of the height, kept two pixels below it, but at least 3. A height of 15 gives a
    // mark of 10, starting 2 pixels down; its inset is 2, so the filled dot is 6 across.
    const int mark = std::max(3, std::min(height - 2, 2 * height / 3));
    const int top = r.top + (height - mark) / 2;
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    Ellipse(dc, r.left + 1, top, r.left + 1 + mark, top + mark);
    if (IsCaseMarked(item.hwndItem)) {
        SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
        const int inset = std::max(1, mark / 4);
        Ellipse(dc, r.left + 1 + inset, top + inset, r.left + 1 + mark - inset, top + mark - inset);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    // Holds 63 characters and the terminator; a longer label is drawn cut.
    wchar_t text[64];
    const int length = GetWindowTextW(item.hwndItem, text, 64);
    RECT textRect{r.left + mark + 1, r.top, r.right, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    LOGFONTW small{};
    GetObjectW(UiFont(), sizeof small, &small);
    // A negative height asks for the size of the characters rather than of the whole line cell: a
    // case 15 high gets -14.
    small.lfHeight = -std::max(6, height - 1);
    const HFONT font = CreateFontIndirectW(&small);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    DrawTextW(dc, text, length, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must leave the device context before it can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// The switch's own window: lays its cases out in a row and hands their
// notifications to them.
LRESULT CALLBACK SwitchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The cases are children of this window, so their clicks and drawing requests arrive here and
    // not at the window around the switch.
    if (RouteParentMessage(window, message, wParam, lParam, result))
        return result;
    if (message == WM_SIZE) {
        int count = 0;
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            ++count;
        const int width = LOWORD(lParam);
        const int height = HIWORD(lParam);
        int i = 0;
        // Whole-number division may leave pixels free at the right: 100 wide with 3 cases puts
        // them at 0, 33 and 66, each 33 wide. With no cases the loop does not run, so count is
        // never a zero divisor.
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++i)
            SetWindowPos(c, nullptr, width * i / count, 0, width / count, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* SwitchClass()
{
    // The static makes registration happen once, at the first switch.
    static const wchar_t* const name = RegisterWindowClass(L"TallomirSwitch", SwitchProcedure);
    return name;
}

} // namespace

// WS_EX_CONTROLPARENT lets dialog keyboard handling step into the switch, so Tab reaches its
// cases.
Switch::Switch() : Ctrl(ToNative(CreateControl(SwitchClass(), 0, WS_EX_CONTROLPARENT))) {}

Switch& Switch::Add(int value, const std::string& label)
{
    // The label's "&" is not doubled as in Button, since DrawCase draws with DT_NOPREFIX.
    const HWND button = CreateWindowExW(0, L"BUTTON", Shown(label).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0,
                                        Hwnd(*this), nullptr, GetModuleHandleW(nullptr), nullptr);
    // Each new case goes below the others, so the switch lists them in the order they came.
    SetWindowPos(button, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetHooks(button, {.command = [this, value](WORD code) {
                          if (code == BN_CLICKED)
                              UserClicked(value);
                      },
                      .draw = DrawCase});
    cases.push_back({value, ToNative(button)});
    RECT r{};
    GetClientRect(Hwnd(*this), &r);
    // A new child does not resize the switch, so the size message is sent by hand to share the row
    // out again among all the cases.
    SendMessageW(Hwnd(*this), WM_SIZE, 0, MAKELPARAM(r.right, r.bottom));
    ShowMarks();
    return *this;
}

// Brings the window properties in line with data. With data empty no case is marked; cases added
// with the same value are marked together.
void Switch::ShowMarks()
{
    for (const Case& c : cases) {
        const HWND button = ToHwnd(c.button);
        if (data && c.value == *data)
            SetPropW(button, kMarkedProperty, reinterpret_cast<HANDLE>(1));
        else
            RemovePropW(button, kMarkedProperty);
        InvalidateRect(button, nullptr, TRUE);
    }
}

// Asks the cases and not data: a value that no case has leaves nothing marked, and this returns
// false.
bool Switch::IsMarked() const
{
    return std::any_of(cases.begin(), cases.end(), [](const Case& c) { return IsCaseMarked(ToHwnd(c.button)); });
}
