#pragma once
// What every request from outside the window reaches of it, through the door
// (PlayerDoor.h): whether it runs, its Run/Stop button, the template chosen,
// the voice that started last, the master volume, the window to raise, and
// when any of them changes.

#include "Event.h"
#include "TemplateView.h"

#include <functional>
#include <string>

class qndTallomirAPort;

struct PlayerView {
    // GUI thread.
    std::function<bool()> isRunning;
    std::function<void()> pressRun;
    std::function<std::string()> templateFolder;
    std::function<bool(const std::string&)> hasTemplate;
    // As a choice in the list; false, nothing changed, when there is no such template.
    std::function<bool(const std::string&, TemplateView::Chooser)> chooseTemplate;
    // The path of the voice that started last, empty before the first.
    std::function<std::string()> lastVoice;
    // Any thread: runs the callable later on the GUI thread.
    std::function<void(std::function<void()>)> post;
    // GUI thread. The master volume, 0 to 1; setting it fires whenChanged.
    std::function<double()> volume;
    std::function<void(double)> setVolume;
    // GUI thread: shows the window, restored and in front, as the tray's Show does.
    std::function<void()> raise;
    // Fired on the GUI thread when the running state changes or a voice starts.
    Event<>& whenChanged;
};

PlayerView PlayerViewOf(qndTallomirAPort& window);
