// The Win32 backend on the real message loop: time callbacks and callbacks
// posted from another thread run while a message box stands, the short system
// box and the long text's own box alike; a user's choice in a drop list
// reaches its action.

#include "App.h"
#include "Controls.h"
#include "Prompt.h"
#include "TopWindow.h"
#include "Win32.h"

#include <gtest/gtest.h>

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

TEST(Win32TimerPump, RunsTimersAndPostsWhileABoxStands)
{
    InstallTimerPump();
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"message box", PlainText("Can't get dir contents: while awake/")},
        {"long text box", PlainText(std::string(2000, 'x'))},
    };
    for (const Case& c : cases) {
        TopWindow window;
        std::vector<std::string> events;
        bool done = false;
        window.SetTimeCallback(0, [&] {
            // Falls due while the box stands: the box's own loop must run it.
            window.SetTimeCallback(50, [&] {
                events.push_back(OpenBox() ? "timer under the box" : "timer without a box");
                std::thread([&] {
                    window.PostCallback([&] {
                        const HWND box = OpenBox();
                        events.push_back(box ? "post under the box" : "post without a box");
                        if (box)
                            PostMessageW(box, WM_COMMAND, IDOK, 0);
                    });
                }).join();
            });
            PromptOK(c.text);
            events.push_back("box closed");
            done = true;
        });
        // A guard against a pump that never runs: the test fails instead of hanging.
        window.SetTimeCallback(20000, [&] { done = true; });
        MSG message;
        while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"timer under the box", "post under the box", "box closed"}))
            << c.name;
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

} // namespace
