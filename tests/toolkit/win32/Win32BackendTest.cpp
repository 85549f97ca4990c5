// The Win32 backend on the real message loop: time callbacks and callbacks
// posted from another thread run while a message box stands, the short system
// box and the long text's own box alike, owned by the window, whose lines
// break at each line feed; a user's choice in a drop list reaches its action;
// the window's frame fits its style once it opens, and the window and its
// log's rows follow a monitor of another scale; it tells when the user
// minimizes or restores it; a double click in the log
// takes the word as on Linux; a command line's answer with nowhere to be
// read is a box; UTF-8 beyond the Basic Multilingual Plane reaches the
// system and comes back whole.

#include "App.h"
#include "CommandLine.h"
#include "Controls.h"
#include "LogView.h"
#include "Prompt.h"
#include "RecordingPrompts.h"
#include "TopWindow.h"
#include "Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The box that stands: the system's message box, or the long text's own.
HWND OpenBox()
{
    if (const HWND box = FindWindowW(L"#32770", nullptr))
        return box;
    return FindWindowW(L"TallomirLongTextBox", nullptr);
}

// The text of the long box's pane, as its edit control holds it.
std::wstring PaneText(HWND box)
{
    const HWND pane = FindWindowExW(box, nullptr, L"EDIT", nullptr);
    std::wstring text(pane ? GetWindowTextLengthW(pane) + 1 : 0, L'\0');
    if (pane)
        text.resize(GetWindowTextW(pane, text.data(), static_cast<int>(text.size())));
    return text;
}

// Closes whatever box stands if the pump never runs what would close it: the
// test then fails instead of hanging. Only a guard, on a thread of its own,
// as the timer queue itself is what is under test.
class BoxGuard {
public:
    BoxGuard() : thread([this] {
        std::unique_lock lock(mutex);
        if (!stop.wait_for(lock, std::chrono::seconds(20), [this] { return stopped; }))
            if (const HWND box = OpenBox())
                PostMessageW(box, WM_COMMAND, IDOK, 0);
    }) {}
    ~BoxGuard()
    {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        stop.notify_one();
        thread.join();
    }
    BoxGuard(const BoxGuard&) = delete;
    BoxGuard& operator=(const BoxGuard&) = delete;

private:
    std::mutex mutex;
    std::condition_variable stop;
    bool stopped = false;
    std::thread thread;
};

TEST(Win32TimerPump, RunsTimersAndPostsWhileABoxStands)
{
    InstallTimerPump();
    struct Case {
        const char* name;
        std::string text;
        std::wstring pane;  // what the long box's pane shows: each line feed a line break
    };
    const std::string essay(700, 'x');
    const Case cases[] = {
        {"message box", PlainText("Can't get dir contents: while awake/"), L""},
        {"long text box", PlainText(essay + "\nNasveti:\n\xF0\x9F\x98\x80 end"),
         std::wstring(essay.begin(), essay.end()) + L"\r\nNasveti:\r\n\U0001F600 end"},
    };
    for (const Case& c : cases) {
        // What the case before left in the queue would wake the pump.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        TopWindow window;
        std::vector<std::string> events;
        std::wstring pane;
        HWND owner = nullptr;
        bool ownerEnabled = true;
        bool done = false;
        // Both armed before either runs, as a chain's wait is: the pump must
        // arm the second before the first opens its box, as nothing else
        // wakes it while the box stands.
        window.SetTimeCallback(0, [&] {
            PromptOK(c.text);
            events.push_back("box closed");
            done = true;
        });
        window.SetTimeCallback(50, [&] {
            const HWND box = OpenBox();
            events.push_back(box ? "timer under the box" : "timer without a box");
            if (box) {
                pane = PaneText(box);
                // Owned by the window, which takes no input while it stands.
                owner = GetWindow(box, GW_OWNER);
                ownerEnabled = IsWindowEnabled(Hwnd(window)) != FALSE;
            }
            std::thread([&] {
                window.PostCallback([&] {
                    const HWND box = OpenBox();
                    events.push_back(box ? "post under the box" : "post without a box");
                    if (box)
                        PostMessageW(box, WM_COMMAND, IDOK, 0);
                });
            }).join();
        });
        const BoxGuard guard;
        while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"timer under the box", "post under the box", "box closed"}))
            << c.name;
        EXPECT_EQ(pane, c.pane) << c.name;
        EXPECT_EQ(owner, Hwnd(window)) << c.name;
        EXPECT_FALSE(ownerEnabled) << c.name;
        EXPECT_TRUE(IsWindowEnabled(Hwnd(window))) << c.name << ": the window takes input again";
    }
}

TEST(Win32DropList, AUsersChoiceReachesTheActionAndTheValue)
{
    // The box sends its notifications to the window it was made in, before it
    // was added to its real parent: the choice must get through all the same.
    TopWindow window;
    DropList list;
    list.LeftPosZ(68, 380).TopPosZ(48, 19);
    window.Add(list);
    list.Add("0", "while awake").Add("1", "while asleep");
    list <<= "0";
    int actions = 0;
    list.WhenAction << [&actions] { ++actions; };

    SendMessageW(Hwnd(list), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(actions, 1) << "an arrow key on the closed box chooses once";
    EXPECT_EQ(list.GetData(), "1");

    // Opened, moved through and closed on an entry: one choice, the same
    // entry again included (a template chosen again is scanned again).
    SendMessageW(Hwnd(list), CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(Hwnd(list), WM_KEYDOWN, VK_UP, 0);
    SendMessageW(Hwnd(list), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(actions, 1) << "moving through the open list chooses nothing yet";
    SendMessageW(Hwnd(list), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(list.GetData(), "1");
}

TEST(Win32TopWindow, ItsFrameFitsItsStyleOnceOpened)
{
    // The frame options set while the window is hidden are fitted once, when
    // it opens: a frame left as it was would cut into the client area.
    const auto frameFits = [](HWND window) {
        RECT outer{};
        RECT client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
        return client.right - client.left == outer.right - outer.left &&
               client.bottom - client.top == outer.bottom - outer.top;
    };
    const Size layout{Zx(560), Zy(332)};
    TopWindow window;
    window.SetMinSize(layout);
    window.SetSize(layout);
    window.MaximizeBox().MinimizeBox().Sizeable();
    window.Open();
    EXPECT_TRUE(frameFits(Hwnd(window)));
    EXPECT_EQ(window.GetSize(), layout);
}

TEST(Win32TopWindow, TellsWhenTheUserMinimizesOrRestoresIt)
{
    // The title bar's buttons send these: the program's tray menu must
    // follow a window it did not minimize itself.
    TopWindow window;
    window.MinimizeBox();
    std::vector<bool> told;
    window.WhenShownChanged << [&] { told.push_back(window.IsShown()); };
    window.Open();
    SendMessageW(Hwnd(window), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SendMessageW(Hwnd(window), WM_SYSCOMMAND, SC_RESTORE, 0);
    window.Hide();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

TEST(Win32TopWindow, FollowsAMonitorOfAnotherScale)
{
    // Moved to a monitor of half as much again the scale, and back: the
    // font, the zoom, the minimum size and every control's place follow.
    struct Window : TopWindow {
        Button run;
        DropList list;
        LineEdit log;
        Window()
        {
            run.LeftPosZ(8, 72).TopPosZ(4, 20);
            Add(run);
            list.LeftPosZ(68, 380).TopPosZ(48, 19);
            Add(list);
            log.HSizePosZ(16, 16).VSizePosZ(72, 12);
            Add(log);
            Sizeable();
            SetMinSize({Zx(560), Zy(332)});
            SetSize({Zx(560), Zy(332)});
        }
    };
    const auto fontHeight = [](const Ctrl& control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Hwnd(control), WM_GETFONT, 0, 0)), sizeof font, &font);
        return std::abs(font.lfHeight);
    };
    const auto moveTo = [](Window& w, UINT dpi, RECT suggested) {
        SendMessageW(Hwnd(w), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    };
    const auto fixed = [](int x, int cx, int y, int cy) { return Rect{Zx(x), Zy(y), Zx(x) + Zx(cx), Zy(y) + Zy(cy)}; };
    const auto laidOut = [&fixed](Window& w, const char* where) {
        const Size area{Zx(560), Zy(332)};
        const Size client = w.GetSize();
        // Given in pixels and carried to the new zoom: at most a pixel over.
        EXPECT_GE(w.GetMinSize().cx, area.cx) << where;
        EXPECT_LE(w.GetMinSize().cx, area.cx + 1) << where;
        EXPECT_GE(w.GetMinSize().cy, area.cy) << where;
        EXPECT_LE(w.GetMinSize().cy, area.cy + 1) << where;
        EXPECT_EQ(w.run.GetRect(), fixed(8, 72, 4, 20)) << where;
        EXPECT_EQ(w.list.GetRect(), fixed(68, 380, 48, 19)) << where << ": the drop list as high as its place";
        EXPECT_EQ(w.log.GetRect(), (Rect{Zx(16), Zy(72), client.cx - Zx(16), client.cy - Zy(12)})) << where;
    };
    // The log's rows are a line of its font high: as many as fill the view
    // are in sight (the vertical bar's page), and a click on a row selects
    // the line drawn there.
    // The text stands this far in from the log's frame, as in a text editor.
    constexpr int kTextInset = 4;
    const auto logRows = [&fontHeight](Window& w, const char* where) {
        const HWND log = Hwnd(w.log);
        const HDC dc = GetDC(log);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(log, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(log, dc);
        const int row = metrics.tmHeight + metrics.tmExternalLeading;
        ASSERT_GE(row, fontHeight(w.log)) << where;
        RECT client{};
        GetClientRect(log, &client);
        SCROLLINFO bar{sizeof bar, SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(log, SB_VERT, &bar);
        const int inSight = static_cast<int>(bar.nPage);
        EXPECT_LE(inSight * row, client.bottom) << where << ": rows in sight";
        EXPECT_GT((inSight + 1) * row, client.bottom - 2 * kTextInset) << where << ": rows in sight";
        const LogModel& model = LogView::Of(log)->Model();
        for (const int inView : {1, inSight - 1}) {
            const LPARAM at = MAKELPARAM(20, kTextInset + row * inView + row / 2);
            SendMessageW(log, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(log, WM_LBUTTONUP, 0, at);
            EXPECT_EQ(model.Cursor().line, static_cast<size_t>(bar.nPos + inView)) << where << ": row " << inView;
        }
    };

    const Zoom start = CurrentZoom();
    Window w;
    for (int i = 0; i < 60; ++i)
        w.log.Insert(w.log.GetLength(), "RandomNewVoiceWait=" + std::to_string(6000 + i) + "_msec\n");
    w.Open();
    logRows(w, "at the first scale");
    RECT home{};
    GetWindowRect(Hwnd(w), &home);
    const int homeFont = fontHeight(w.run);
    const UINT dpi = SystemDpi();
    const UINT larger = dpi * 3 / 2;

    // Where the system would put it: the same corner, the client area grown
    // with the scale, and the frame around it.
    const Size homeArea = w.GetSize();
    const Size grownArea{MulDiv(homeArea.cx, 3, 2), MulDiv(homeArea.cy, 3, 2)};
    RECT grown{0, 0, grownArea.cx, grownArea.cy};
    AdjustWindowRectEx(&grown, static_cast<DWORD>(GetWindowLongPtrW(Hwnd(w), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Hwnd(w), GWL_EXSTYLE)));
    OffsetRect(&grown, home.left - grown.left, home.top - grown.top);
    moveTo(w, larger, grown);
    EXPECT_EQ(fontHeight(w.run), MulDiv(homeFont, 3, 2));
    EXPECT_EQ(fontHeight(w.log), fontHeight(w.run)) << "the log measures its rows in the new font";
    EXPECT_GT(Zy(332), MulDiv(homeArea.cy, 5, 4)) << "the zoom grew with the font";
    // The system's suggestion, or the layout at the new zoom where that is
    // larger: the font grew a little more than the scale.
    EXPECT_EQ(w.GetSize(), (Size{std::max(grownArea.cx, Zx(560)), std::max(grownArea.cy, Zy(332))}));
    laidOut(w, "at the larger scale");
    logRows(w, "at the larger scale");

    moveTo(w, dpi, home);
    EXPECT_EQ(fontHeight(w.run), homeFont);
    EXPECT_EQ(CurrentZoom().x, start.x);
    EXPECT_EQ(CurrentZoom().y, start.y);
    EXPECT_EQ(w.GetSize(), homeArea);
    laidOut(w, "back at the first scale");
    logRows(w, "back at the first scale");
    SetZoom(start);
}

TEST(Win32Log, GivesItsTextToWhoeverAsksTheWindow)
{
    LineEdit log;
    log.Insert(log.GetLength(), "RandomNewVoiceWait=6000_msec\n");
    log.Insert(log.GetLength(), "Started playing file: \xC5\xBE-glas.wav\n");
    log.Insert(log.GetLength(), "Started playing file: \xF0\x9F\x98\x80.wav\n");
    const HWND window = Hwnd(log);
    const std::wstring expected = L"RandomNewVoiceWait=6000_msec\r\nStarted playing file: \u017E-glas.wav\r\n"
                                  L"Started playing file: \U0001F600.wav\r\n";
    ASSERT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(expected.size()));
    std::wstring text(expected.size() + 1, L'\0');
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())),
              static_cast<LRESULT>(expected.size()));
    text.resize(expected.size());
    EXPECT_EQ(text, expected);

    wchar_t shortBuffer[8];
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(shortBuffer)), 7) << "cut to the buffer";
    EXPECT_EQ(std::wstring(shortBuffer), L"RandomN");
}

TEST(Win32CommandLine, AnAnswerWithNowhereToBeReadIsABox)
{
    // Started from a shortcut: no output or error handle, no console to
    // borrow (a test program has a console of its own, and a process with
    // one borrows none). The usage and a wrong option's message must still
    // be seen.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    RecordingPrompts prompts;
    AnswerCommandLine("Usage: tallomir [OPTION]...\n", false);
    AnswerCommandLine("tallomir: unknown option '--x'\n", true);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].kind, PromptKind::Information);
    EXPECT_EQ(prompts.Boxes()[0].text, PlainText("Usage: tallomir [OPTION]...\n"));
    EXPECT_EQ(prompts.Boxes()[1].kind, PromptKind::Exclamation);
    EXPECT_EQ(prompts.Boxes()[1].text, PlainText("tallomir: unknown option '--x'\n"));
}

TEST(Win32Log, ADoubleClickTakesTheWordAsOnLinux)
{
    // Letters, digits and the underscore; a dot or an equals sign ends a word.
    LineEdit log;
    log.Insert(0, "RandomNewVoiceWait=6000_msec\nStarted playing file: good-morning.wav\n");
    const HWND window = Hwnd(log);
    SetWindowPos(window, nullptr, 0, 0, 400, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto clickAfter = [&](int line, const wchar_t* before) {
        const HDC dc = GetDC(window);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, before, lstrlenW(before), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        const int row = metrics.tmHeight + metrics.tmExternalLeading;
        SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4 + size.cx, 4 + line * row + row / 2));
        return LogView::Of(window)->Model().SelectedText();
    };
    EXPECT_EQ(clickAfter(0, L"RandomNewVoiceWait=60"), u"6000_msec");
    EXPECT_EQ(clickAfter(1, L"Started playing file: good-mor"), u"morning");
}

TEST(Win32Text, FourByteCharactersCrossTheWideConversionWhole)
{
    struct Case { std::string utf8; std::wstring wide; };
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"a\xF0\x9F\x8E\xB5 \xC5\xBE.wav", L"a\U0001F3B5 \u017E.wav"},
        {"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8(c.wide), c.utf8) << c.utf8;
    }
}

} // namespace
