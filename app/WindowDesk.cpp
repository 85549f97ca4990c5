#include "WindowDesk.h"

#include "qndTallomirAPort.h"


WindowDesk::WindowDesk(qndTallomirAPort& w, std::function<std::time_t()> clock) : window(w), now(std::move(clock))
{
    desk.isRunning = [this] { return window.IsRunning(); };
    desk.pressRun = [this] { window.RunClicked(); };
    desk.templateFolder = [this] { return window.curTemplate.GetData().value_or(std::string()); };
    desk.chooseTemplate = [this](const std::string& folder) {
        return window.ChooseTemplate(folder, qndTallomirAPort::Chooser::Person);
    };
    desk.showWindow = [this] { window.Show(); };
    // The window's path is the folder, a slash and the file's name, in UTF-8.
    desk.lastVoice = [this] { return window.LastVoice().substr(window.LastVoice().rfind('/') + 1); };
    desk.lastVoiceTime = [this] { return stampedVoice.empty() ? std::string() : LocalTimeText(stampedAt); };
    // The window tells of each voice that starts and of each press of Run or
    // Stop; a change that leaves the running state as it was is a voice's
    // start, the same file again among them.
    wasRunning = window.IsRunning();
    changed = window.WhenPlayerChanged.Add([this] {
        const bool running = window.IsRunning();
        if (running == wasRunning && !window.LastVoice().empty()) {
            stampedVoice = window.LastVoice();
            stampedAt = now();
        }
        wasRunning = running;
    });
}

WindowDesk::~WindowDesk() { window.WhenPlayerChanged.Remove(changed); }
