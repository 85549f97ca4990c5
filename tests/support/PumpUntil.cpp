#include "PumpUntil.h"

#include <QCoreApplication>
#include <QEventLoop>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    // A short slice, so the condition is looked at soon after what it waits for.
    constexpr int kSliceMs = 5;
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSliceMs);
    }
    return true;
}
