#include "Native.h"
#include "Win32.h"

#include <algorithm>

namespace {

// The space around a long text's pane, in layout units.
constexpr int kGap = 10;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 22;

// Places a box of the given size at the middle of its owner, or of the
// screen's work area when it has none.
void CentreOver(HWND box, HWND owner, int width, int height)
{
    RECT over{};
    if (owner)
        GetWindowRect(owner, &over);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int x = std::max(0, static_cast<int>(over.left + over.right - width) / 2);
    const int y = std::max(0, static_cast<int>(over.top + over.bottom - height) / 2);
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows puts a message box over its owner, Wine in the middle of the
// screen: while one is shown, a hook puts each message box over its owner
// when it first comes up, and marks it so that a box the user moved stays.
class MessageBoxesCentred {
public:
    MessageBoxesCentred() : hook(SetWindowsHookExW(WH_CBT, Procedure, nullptr, GetCurrentThreadId())) {}
    ~MessageBoxesCentred()
    {
        if (hook)
            UnhookWindowsHookEx(hook);
    }
    MessageBoxesCentred(const MessageBoxesCentred&) = delete;
    MessageBoxesCentred& operator=(const MessageBoxesCentred&) = delete;

private:
    static constexpr wchar_t kCentred[] = L"TallomirCentred";

    static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam)
    {
        const HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t windowClass[8];
        if (code == HCBT_ACTIVATE && GetClassNameW(box, windowClass, 8) && lstrcmpW(windowClass, L"#32770") == 0 &&
            GetWindow(box, GW_OWNER) && !GetPropW(box, kCentred)) {
            SetPropW(box, kCentred, reinterpret_cast<HANDLE>(1));
            RECT r{};
            GetWindowRect(box, &r);
            CentreOver(box, GetWindow(box, GW_OWNER), r.right - r.left, r.bottom - r.top);
        }
        if (code == HCBT_DESTROYWND)
            RemovePropW(box, kCentred);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook;
};

// A modal box with an icon, a read-only scrolling pane and an OK button.
class LongTextBox {
public:
    LongTextBox(PromptKind kind, const std::wstring& text)
    {
        static const wchar_t* const windowClass =
            RegisterWindowClass(L"TallomirLongTextBox", Procedure, COLOR_BTNFACE, IDC_ARROW, 0, ClassIcon::Program);
        owner = BoxOwner();
        const int paneWidth = Zx(native::kLongTextPane.cx);
        const int paneHeight = Zy(native::kLongTextPane.cy);
        const int gap = Zx(kGap);
        const int iconSize = Zx(kIconSize);
        const int buttonWidth = Zx(kButtonWidth);
        const int buttonHeight = Zy(kButtonHeight);
        const int width = gap + iconSize + gap + paneWidth + gap;
        const int height = gap + paneHeight + gap + buttonHeight + gap;

        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
        box = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, windowClass, ProgramName().c_str(), style,
                              CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                              owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        Centre(outer.right - outer.left, outer.bottom - outer.top);

        const HWND icon = Child(L"STATIC", SS_ICON, 0, gap, gap, iconSize, iconSize);
        const wchar_t* iconName = kind == PromptKind::Exclamation ? IDI_WARNING : IDI_INFORMATION;
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
        pane = Child(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                                WS_EX_CLIENTEDGE, gap + iconSize + gap, gap, paneWidth, paneHeight);
        SetWindowTextW(pane, text.c_str());
        button = Child(L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, width - gap - buttonWidth,
                       gap + paneHeight + gap, buttonWidth, buttonHeight);
        SetWindowTextW(button, L"OK");
        SetWindowLongPtrW(button, GWLP_ID, IDOK);
    }

    ~LongTextBox() { DestroyWindow(box); }
    LongTextBox(const LongTextBox&) = delete;
    LongTextBox& operator=(const LongTextBox&) = delete;

    // Returns when the user has pressed OK or closed the box; the owner takes
    // no input meanwhile, and the timers and posted callbacks go on.
    void Run()
    {
        if (owner)
            EnableWindow(owner, FALSE);
        ShowWindow(box, SW_SHOW);
        SetFocus(button);
        RunMessagesUntil(box, done);
        // The owner comes back before the box goes, so it takes the activation.
        if (owner) {
            EnableWindow(owner, TRUE);
            SetActiveWindow(owner);
        }
        ShowWindow(box, SW_HIDE);
    }

private:
    HWND Child(const wchar_t* windowClass, DWORD style, DWORD exStyle, int x, int y, int cx, int cy)
    {
        const HWND child = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy,
                                           box, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
        return child;
    }

    void Centre(int width, int height) { CentreOver(box, owner, width, height); }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<LongTextBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && ((message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) ||
                     message == WM_CLOSE)) {
            self->done = true;
            return 0;
        }
        // A read-only pane is grey by default; this one reads like a page.
        if (self && message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == self->pane) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND owner = nullptr;
    HWND box = nullptr;
    HWND pane = nullptr;
    HWND button = nullptr;
    bool done = false;
};

// A multi-line edit breaks lines at CR LF only.
std::wstring WithWindowsLineBreaks(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + text.size() / 32);
    for (const wchar_t c : text) {
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

} // namespace

void native::ShowBox(PromptKind kind, const std::string& text, bool)
{
    // The window was closed while something was still to be said: the
    // program is ending, and a box without its window would keep it alive.
    if (TopWindowClosing())
        return;
    const UINT icon = kind == PromptKind::Exclamation ? MB_ICONEXCLAMATION : MB_ICONINFORMATION;
    const std::wstring wide = Wide(text);
    // Either box shows its text literally, and a line feed breaks the line;
    // a message box would grow taller than the screen.
    if (!IsLongBoxText(text)) {
        const MessageBoxesCentred centred;
        MessageBoxW(BoxOwner(), wide.c_str(), ProgramName().c_str(), MB_OK | icon);
        return;
    }
    MessageBeep(icon);
    LongTextBox box(kind, WithWindowsLineBreaks(wide));
    box.Run();
}
