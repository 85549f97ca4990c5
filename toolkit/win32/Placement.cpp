#include "Placement.h"
#include "Fonts.h"
#include "Native.h"
#include "Win32.h"

#include <algorithm>
#include <optional>

namespace {

bool IsChild(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0; }

} // namespace

void FitDropListRows(HWND combo)
{
    // The open list's rows are as high as a line of the interface font.
    TEXTMETRICW metrics{};
    const HDC dc = GetDC(combo);
    const HGDIOBJ old = SelectObject(dc, UiFont());
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    SendMessageW(combo, CB_SETITEMHEIGHT, 0, metrics.tmHeight + 2);
}

namespace native {

void SetRect(NativeCtrl* ctrl, const Rect& rect)
{
    // Every move costs Wine server round trips and a drop list several:
    // a control already in its place (the window laid out again at the same
    // size) is left alone.
    if (GetRect(ctrl) == rect)
        return;
    const HWND window = ToHwnd(ctrl);
    wchar_t windowClass[16];
    if (!GetClassNameW(window, windowClass, 16) || lstrcmpiW(windowClass, L"COMBOBOX") != 0) {
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A drop list's window height is that of its open list; the closed box
    // takes its height from its field's, which is set here until the box
    // fills the place it was given (the frame around the field differs
    // between systems). Only a drawn-by-us list takes a field lower than the
    // system's own for its font. Every drop list has the same frame, read
    // from the first one as it stands, so the field is usually right at once.
    static constexpr int kOpenListRows = 12;
    static std::optional<int> frameHeight;
    const auto place = [&] {
        const int rows = kOpenListRows * static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height() + rows,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int field = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    if (!frameHeight) {
        // Given back the field it reports (Wine reports more than it took),
        // the closed box shows its frame.
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        RECT closed{};
        GetWindowRect(window, &closed);
        if (closed.bottom - closed.top > field)
            frameHeight = static_cast<int>(closed.bottom - closed.top) - field;
    }
    if (frameHeight && rect.Height() - *frameHeight != field) {
        field = std::max(1, rect.Height() - *frameHeight);
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
    place();
    // Steered by what is set, not by what the box reports back: Wine reports
    // two pixels more than it was given.
    for (int pass = 0; pass < 3; ++pass) {
        RECT closed{};
        GetWindowRect(window, &closed);
        const int off = rect.Height() - static_cast<int>(closed.bottom - closed.top);
        if (off == 0) {
            frameHeight = rect.Height() - field;
            break;
        }
        field = std::max(1, field + off);
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        place();
    }
}

Rect GetRect(const NativeCtrl* ctrl)
{
    const HWND window = ToHwnd(ctrl);
    RECT r{};
    GetWindowRect(window, &r);
    if (IsChild(window))
        MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

Size ClientSize(const NativeCtrl* ctrl)
{
    const HWND window = ToHwnd(ctrl);
    RECT r{};
    // A control's own size includes its frame, as its place was given; a
    // top-level window places its children in its client area.
    if (IsChild(window))
        GetWindowRect(window, &r);
    else
        GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace native
