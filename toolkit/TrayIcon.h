#pragma once
// An icon in the desktop's tray (the notification area) that stands for the
// program while its window is out of sight: a picture for running or
// stopped, a tooltip, a menu and a click.

#include "Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TrayMenuItem {
    std::string label;  // empty: a separator
    std::function<void()> action;
    // A mark beside the item (the template in use); none when unset.
    std::optional<bool> checked;
};

class TrayIcon {
public:
    enum class Look { Stopped, Running };

    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Puts the icon in the desktop's tray; false when the desktop has none
    // yet. One that comes later (a panel started after the program) gets the
    // icon then, and WhenHostAppears fires.
    bool Show();
    void SetLook(Look look);
    void SetTooltip(const std::string& text);
    // An item's action runs after the menu has closed, from the event loop,
    // so it may change the menu.
    void SetMenu(std::vector<TrayMenuItem> items);

    // A click on the icon (not the menu's).
    Event<> WhenClicked;
    // A tray that was not there at Show has come, and holds the icon now.
    Event<> WhenHostAppears;

    // The picture of a look as size x size pixels, 0xAARRGGBB row by row.
    static std::vector<uint32_t> Pixels(Look look, int size);

private:
    struct Native;
    std::unique_ptr<Native> native;
};
