#pragma once
// The main window as a later start's commands and the tray menu reach it,
// with the moment its last voice started, which the window does not keep.

#include "Event.h"
#include "Instance.h"

#include <ctime>
#include <functional>

class qndTallomirAPort;

class WindowDesk {
public:
    explicit WindowDesk(qndTallomirAPort& window, std::function<std::time_t()> now = [] { return std::time(nullptr); });
    ~WindowDesk();
    WindowDesk(const WindowDesk&) = delete;
    WindowDesk& operator=(const WindowDesk&) = delete;

    const PlayerDesk& Desk() const { return desk; }

private:
    qndTallomirAPort& window;
    std::function<std::time_t()> now;
    PlayerDesk desk;
    Event<>::Key changed = 0;
    std::string stampedVoice;
    std::time_t stampedAt = 0;
    bool wasRunning = false;
};
