#include "PumpUntil.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QCoreApplication>
#include <QEventLoop>
#endif

namespace {

// A short slice, so the condition is looked at soon after what it waits for.
constexpr int kSliceMs = 5;

void RunEventsFor(int ms)
{
#ifdef _WIN32
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
#else
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
#endif
}

} // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        RunEventsFor(kSliceMs);
    }
    return true;
}
