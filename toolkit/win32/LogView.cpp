/*
 * Draws a scrolling, selectable log in a window of its own and answers the messages that scroll,
 * select, copy and read it. Procedure ties a LogView to its window and passes messages to Handle,
 * which changes the shared model or the horizontal offset, then refreshes the scroll bars and
 * invalidates the window so that Paint draws the new state. Text comes from the model, while
 * widths and row height are measured here in the interface font. When that font changes they must
 * be measured again before the bars are fitted.
 */
#include "LogView.h"
#include "LogViewRules.h"

#include <algorithm>
#include <climits>

using logview::kMargin;

namespace {

// A device context of the window with the interface font selected.
class FontDc {
public:
    // The members are initialised in the order they are declared, so dc must stay ahead of old,
    // which is selected into it.
    explicit FontDc(HWND window) : window(window), dc(GetDC(window)), old(SelectObject(dc, UiFont())) {}
    ~FontDc()
    {
        // The earlier font goes back before the context is released, so the interface font is not
        // left selected in it.
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    // A copy would release the same device context twice.
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;

    int Width(const std::wstring& text, size_t length) const
    {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(length), &size);
        return size.cx;
    }
    HDC Get() const { return dc; }

private:
    HWND window;
    HDC dc;
    HGDIOBJ old;
};

} // namespace

HWND LogView::Create()
{
    // The class is registered once, on the first call. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK
    // to arrive at all.
    static const wchar_t* const name =
        RegisterWindowClass(L"TallomirLog", Procedure, COLOR_WINDOW, IDC_IBEAM, CS_DBLCLKS);
    return CreateControl(name, WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
}

LogView* LogView::Of(HWND window) { return reinterpret_cast<LogView*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

LogView::LogView(HWND window) : window(window), font(UiFont()) { MeasureRows(); }

void LogView::MeasureRows()
{
    const FontDc dc(window);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    // At least 1, so that row arithmetic never works with a height of zero.
    rowHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
}

LRESULT CALLBACK LogView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The view is made at WM_NCCREATE and stored in the window's user data. Messages that come
    // before it find no view and take the default handling.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new LogView(window)));
    LogView* view = Of(window);
    if (!view)
        return DefWindowProcW(window, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets. The pointer is cleared before the view is
    // deleted, so Of gives null from then on, and the view must not be touched after this.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete view;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return view->Handle(message, wParam, lParam);
}

void LogView::Append(std::string_view utf8)
{
    // Taken before the model grows, because the new text can lengthen the line that was last: with
    // 5 lines, measuring starts again at index 4. This relies on the model holding at least one
    // line.
    const size_t open = model.Lines().LineCount() - 1;
    model.Append(utf8);
    MeasureFrom(open);
    UpdateScrollBars();
    InvalidateRect(window, nullptr, TRUE);
}

std::wstring LogView::LineText(size_t i) const
{
    const std::u16string text = model.LineText(i);
    // Copies unit by unit, which keeps the text intact because wchar_t is a UTF-16 unit on
    // Windows.
    return {text.begin(), text.end()};
}

// Scroll bars work in int, so a larger count is capped rather than wrapped to a negative one.
int LogView::LineCount() const { return static_cast<int>(std::min<size_t>(model.Lines().LineCount(), INT_MAX)); }

int LogView::RowsInSight() const
{
    RECT r{};
    GetClientRect(window, &r);
    return logview::RowsInSight(static_cast<int>(r.bottom), rowHeight);
}

void LogView::MeasureFrom(size_t line)
{
    const FontDc dc(window);
    // One device context serves the whole run of lines, and the callback gives the width in pixels
    // of the line it is asked for.
    widest.MeasureFrom(model, line, [&](size_t i) {
        const std::wstring text = LineText(i);
        return dc.Width(text, text.size());
    });
}

void LogView::UpdateScrollBars()
{
    // Setting a bar can show or hide it, which resizes the client area and sends WM_SIZE from
    // inside the call. That message leads back here, and the flag stops the nested call.
    if (updatingBars)
        return;
    updatingBars = true;
    // Reads the client area afresh at each call, since a bar that appears or goes changes it.
    const auto room = [this] {
        RECT r{};
        GetClientRect(window, &r);
        return logview::Room{static_cast<int>(r.right), static_cast<int>(r.bottom)};
    };
    logview::FitScrollBars(model, rowHeight, room, [this](logview::Room now) {
        // Keeps the offset within the text: an extent of 500 in a width of 300 allows 0 to 200. If
        // the text fits, the offset returns to 0.
        left = std::clamp(left, 0, std::max(0, widest.Extent() - now.width));
        // A bar's range includes its maximum, hence the count less one. With 100 lines and 20 rows
        // in sight the maximum is 99 and the last position the bar allows is 80.
        SetBar(SB_VERT, {LineCount() - 1, model.RowsInSight(), model.Top()});
        SetBar(SB_HORZ, {widest.Extent() - 1, std::max(0, now.width), left});
    });
    updatingBars = false;
}

void LogView::SetBar(int bar, Bar wanted)
{
    // Setting a bar costs a round trip to the window system: only a change is worth one.
    Bar& shown = bar == SB_VERT ? vertical : horizontal;
    if (wanted == shown)
        return;
    // Recorded before the call, so shown already holds the new values if the window is sent
    // messages during it.
    shown = wanted;
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, wanted.max, static_cast<UINT>(wanted.page),
                    wanted.pos, 0};
    SetScrollInfo(window, bar, &info, TRUE);
}

void LogView::ScrollToEnd()
{
    model.ScrollToEnd();
    UpdateScrollBars();
    InvalidateRect(window, nullptr, TRUE);
}

// Counts as a user's scroll and leaves the horizontal offset alone.
void LogView::SetScrollPos(int pos) { UserScroll(pos, left); }

void LogView::UserScroll(int row, int x)
{
    model.ScrollTo(row);
    // Stored as given; UpdateScrollBars then clamps it to the widest line.
    left = x;
    UpdateScrollBars();
    InvalidateRect(window, nullptr, TRUE);
}

void LogView::Scroll(int bar, WORD request)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    // The vertical bar counts rows and the horizontal one pixels, so one step is 1 row or one row
    // height in pixels.
    const int line = bar == SB_VERT ? 1 : rowHeight;
    const int page = std::max(1, static_cast<int>(info.nPage));
    int pos = info.nPos;
    // The left and right requests share their values with the up and down ones, so one switch
    // serves both bars. From position 40 with a page of 20, SB_PAGEDOWN asks for 60.
    switch (request) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // nTrackPos has 32 bits, while the message itself carries only 16 and would wrap in a long
    // log.
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    // Any position past the end will do. Half of INT_MAX leaves room for further arithmetic
    // without overflow.
    case SB_BOTTOM: pos = INT_MAX / 2; break;
    default: return;
    }
    if (bar == SB_VERT)
        UserScroll(pos, left);
    else
        UserScroll(model.Top(), std::max(0, pos));
}

void LogView::Paint()
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const HGDIOBJ oldFont = SelectObject(dc, UiFont());
    RECT client{};
    GetClientRect(window, &client);
    // WM_ERASEBKGND is answered without erasing, so the background has to be filled here before
    // any text.
    FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, OPAQUE);
    SIZE space{};
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    // One row more than RowsInSight is drawn, to cover a row cut off at the bottom edge.
    for (int row = 0; row <= RowsInSight(); ++row) {
        const size_t i = static_cast<size_t>(model.Top()) + static_cast<size_t>(row);
        if (i >= model.Lines().LineCount())
            break;
        const std::wstring text = LineText(i);
        const int x = kMargin - left;
        const int y = kMargin + row * rowHeight;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
        const auto marks = logview::SelectionOn(model, i);
        if (!marks)
            continue;
        // The selected part of the line, drawn again in the selection's colours.
        SIZE before{};
        SIZE upTo{};
        GetTextExtentPoint32W(dc, text.data(), marks->start, &before);
        GetTextExtentPoint32W(dc, text.data(), marks->end, &upTo);
        // A selected line end has no glyph, so it is shown as a strip one space wide after the
        // text.
        const int feed = marks->lineFeed ? static_cast<int>(space.cx) : 0;
        // The edges come from measuring the text up to each mark. With letters 8 pixels wide,
        // marks 2 and 5 give x + 16 to x + 40, or x + 48 with the line end.
        RECT marked{x + before.cx, y, x + upTo.cx + feed, y + rowHeight};
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        // ETO_OPAQUE fills the whole rectangle, including the line end's strip, and ETO_CLIPPED
        // keeps the glyphs inside it.
        ExtTextOutW(dc, x + before.cx, y, ETO_OPAQUE | ETO_CLIPPED, &marked, text.data() + marks->start,
                    static_cast<UINT>(marks->end - marks->start), nullptr);
    }
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}

LogView::Place LogView::PlaceAt(POINT point) const
{
    // Undoes the shift Paint applies, giving the distance from the start of the line's text. The
    // two must change together.
    const int x = static_cast<int>(point.x) - kMargin + left;
    return model.PlaceAt(static_cast<int>(point.y), kMargin, rowHeight, [&](size_t line) {
        if (x <= 0)
            return 0;
        const std::wstring text = LineText(line);
        const FontDc dc(window);
        int fit = 0;
        SIZE size{};
        // Counts the characters that fit whole in x pixels: with letters 8 wide, 30 gives column
        // 3. A point inside a letter therefore falls before it.
        GetTextExtentExPointW(dc.Get(), text.data(), static_cast<int>(text.size()), x, &fit, nullptr, &size);
        return fit;
    });
}

void LogView::SetSelection(Place from, Place to)
{
    model.Select(from, to);
    InvalidateRect(window, nullptr, TRUE);
}

void LogView::SelectAll()
{
    model.SelectAll();
    InvalidateRect(window, nullptr, TRUE);
}

void LogView::Copy() const
{
    // Leaves the clipboard's contents alone when nothing is selected.
    if (!model.HasSelection())
        return;
    // The clipboard's text ends its lines in CR LF.
    std::wstring text;
    for (const char16_t c : model.SelectedText()) {
        if (c == u'\n')
            text += L'\r';
        text += static_cast<wchar_t>(c);
    }
    if (!OpenClipboard(window))
        return;
    EmptyClipboard();
    // Counts the terminating null the format requires: "a", a line feed and "b" become 4 units,
    // plus 1, so 10 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        // On success the system owns the memory and it must not be freed here; on failure it is
        // still ours.
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

std::wstring LogView::WindowText() const
{
    std::wstring text;
    for (size_t i = 0; i < model.Lines().LineCount(); ++i) {
        // The break goes between lines, so the text gets none after the last one.
        if (i > 0)
            text += L"\r\n";
        text += LineText(i);
    }
    return text;
}

LRESULT LogView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(WindowText().size());
    case WM_GETTEXT: {
        if (wParam == 0)
            return 0;
        const std::wstring text = WindowText();
        // wParam counts the terminating null: room for 5 takes at most 4 characters. Zero was
        // turned away above, since subtracting 1 would wrap.
        const size_t copied = std::min<size_t>(text.size(), wParam - 1);
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = L'\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_SETTEXT:
        return FALSE;  // only the program adds to the log
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        // The interface font at another resolution: rows and widths change with it.
        if (reinterpret_cast<HFONT>(wParam) != font) {
            // The measuring below selects UiFont(), not the handle in wParam, so ReplaceUiFont has
            // to run before this message is sent.
            font = reinterpret_cast<HFONT>(wParam);
            MeasureRows();
            // Widths from the old font must go first, or a wider old value could outlast the new
            // measurements.
            widest.Forget();
            MeasureFrom(0);
            UpdateScrollBars();
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // Turning the wheel away from the user gives a positive delta and moves towards the top:
        // 120 moves 3 rows up. Multiplying before dividing lets a delta of 60 still move 1 row.
        UserScroll(model.Top() - GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines / WHEEL_DELTA, left);
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move the focus.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        if (control && wParam == 'C')
            Copy();
        else if (control && wParam == 'A')
            SelectAll();
        else if (wParam == VK_UP)
            Scroll(SB_VERT, SB_LINEUP);
        else if (wParam == VK_DOWN)
            Scroll(SB_VERT, SB_LINEDOWN);
        else if (wParam == VK_PRIOR)
            Scroll(SB_VERT, SB_PAGEUP);
        else if (wParam == VK_NEXT)
            Scroll(SB_VERT, SB_PAGEDOWN);
        else if (wParam == VK_HOME)
            Scroll(SB_VERT, SB_TOP);
        else if (wParam == VK_END)
            Scroll(SB_VERT, SB_BOTTOM);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        // Capture keeps the mouse messages coming when a drag leaves the window, up to the
        // button's release.
        SetCapture(window);
        // The coordinates are signed: -5, from a point above or left of the window, arrives as
        // 65531 and needs the cast to short.
        model.Press(PlaceAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}),
                    GetKeyState(VK_SHIFT) < 0);
        InvalidateRect(window, nullptr, TRUE);
        selecting = true;
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!selecting)
            return 0;
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client{};
        GetClientRect(window, &client);
        // Scrolls before the place is looked up, so the selection reaches the row that is under
        // the pointer afterwards.
        if (logview::ScrollForDrag(model, point.y, static_cast<int>(client.bottom)))
            UpdateScrollBars();
        model.DragTo(PlaceAt(point));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONUP:
        if (selecting) {
            selecting = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const Place place = PlaceAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        // The second press arrives as this message instead of WM_LBUTTONDOWN, so selecting stays
        // false and moving the mouse does not alter the chosen word.
        const auto [start, end] = logview::WordAt(model.LineText(place.line), place.column);
        SetSelection({place.line, start}, {place.line, end});
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Also ends a drag when another window takes the capture and no button release will come.
        selecting = false;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
