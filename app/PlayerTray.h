#pragma once
// The player's tray icon: running or stopped at a glance, the template and
// the last voice in its tooltip, and a menu with Run/Stop, the templates,
// Show/Hide window and Quit. A click on it shows or hides the window.

#include "Event.h"
#include "PlayerDoor.h"
#include "TopWindow.h"
#include "TrayIcon.h"

#include <string>
#include <vector>

class qndTallomirAPort;

class PlayerTray {
public:
    // Run, Stop and a template from the menu go through the door.
    PlayerTray(qndTallomirAPort& window, PlayerDoor& door);
    ~PlayerTray();
    PlayerTray(const PlayerTray&) = delete;
    PlayerTray& operator=(const PlayerTray&) = delete;

    // Whether the desktop had a tray for the icon when the player started.
    bool HasHost() const { return hasHost; }
    // Brings icon, tooltip and menu up to date with the window.
    void Refresh();
    // How the window first shows: hidden behind the icon when asked and the
    // desktop has a tray, else minimized with a line in the log, never out of reach.
    TopWindow::Start StartHidden(bool hidden);

    // What the icon shows, for the tests of the program's side.
    static std::string TooltipFor(bool running, const std::string& templateName, const std::string& lastVoice);

private:
    void ShowOrHide();

    qndTallomirAPort& window;
    PlayerDoor& door;
    TrayIcon icon;
    bool hasHost = false;
    Event<>::Key changed = 0;
    Event<>::Key chosen = 0;
    Event<TemplateView::Chooser>::Key chosenElsewhere = 0;
    Event<>::Key shown = 0;
};
