#include "MessageLoop.h"
#include "App.h"
#include "Module.h"
#include "TimerQueue.h"

#include <algorithm>
#include <functional>

void RunMessagesUntil(HWND window, const bool& done)
{
    MSG message;
    while (!done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

namespace {

// Runs the timer queue from the thread's message loop with one Win32 timer
// armed for the earliest deadline, so an idle program never wakes up on its
// own. Each turn runs one due callback, and the timer is armed for the next
// one before that callback runs: a callback that opens a modal box leaves
// the box's own message loop to run everything that falls due while it stands.
class TimerPump {
public:
    TimerPump()
    {
        // A message-only window: it receives the timer's and the wake-up's messages, nothing else.
        window = CreateWindowExW(0, RegisterWindowClass(L"TallomirTimerPump", Procedure, -1), L"", 0, 0, 0, 0,
                                 0, HWND_MESSAGE, nullptr, Module(), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        const HWND target = window;
        // May be called on any thread: it only posts a message to this one.
        TimerQueue::Instance().SetWakeHandler([target] { PostMessageW(target, kRearm, 0, 0); });
        Rearm();
    }

    ~TimerPump()
    {
        TimerQueue::Instance().SetWakeHandler(nullptr);
        DestroyWindow(window);
    }

    TimerPump(const TimerPump&) = delete;
    TimerPump& operator=(const TimerPump&) = delete;

private:
    static constexpr UINT kRearm = WM_APP + 1;
    static constexpr UINT kRunNow = WM_APP + 2;
    static constexpr UINT_PTR kTimerId = 1;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* pump = reinterpret_cast<TimerPump*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!pump)
            return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case kRearm:
            pump->Rearm();
            return 0;
        case kRunNow:
            pump->runPosted = false;
            pump->RunOne();
            return 0;
        case WM_TIMER:
            KillTimer(window, kTimerId);
            pump->RunOne();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void RunOne()
    {
        TimerQueue::Instance().RunOneDue([this] { Rearm(); });
    }

    void Rearm()
    {
        const auto wait = TimerQueue::Instance().WaitForNext();
        KillTimer(window, kTimerId);
        if (!wait)
            return;
        // A Win32 timer waits at least 10 ms: what is due now goes by message.
        if (*wait == 0) {
            if (!runPosted)
                runPosted = PostMessageW(window, kRunNow, 0, 0) != FALSE;
            return;
        }
        SetTimer(window, kTimerId, static_cast<UINT>(std::min<int64_t>(*wait, USER_TIMER_MAXIMUM)), nullptr);
    }

    HWND window = nullptr;
    bool runPosted = false;
};

} // namespace

void InstallTimerPump()
{
    static TimerPump pump;
}
