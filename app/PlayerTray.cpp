#include "PlayerTray.h"

#include "Utf8.h"
#include "qndTallomirAPort.h"

PlayerTray::PlayerTray(qndTallomirAPort& w, PlayerDoor& d) : window(w), door(d)
{
    icon.WhenClicked << [this] { ShowOrHide(); };
    changed = window.WhenPlayerChanged.Add([this] { Refresh(); });
    // A template chosen in the list changes the tooltip and the menu's mark.
    chosen = window.curTemplate.WhenAction.Add([this] { Refresh(); });
    // So does one a later start, the menu or the schedule chose while stopped.
    chosenElsewhere = window.WhenTemplateChosen.Add([this](TemplateView::Chooser) { Refresh(); });
    // Show/Hide follows the window, also when the window manager minimizes
    // or restores it.
    shown = window.WhenShownChanged.Add([this] { Refresh(); });
    Refresh();
    hasHost = icon.Show();
}

namespace {

// The window's path is the folder, a slash and the file's name.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

PlayerTray::~PlayerTray()
{
    window.WhenPlayerChanged.Remove(changed);
    window.curTemplate.WhenAction.Remove(chosen);
    window.WhenTemplateChosen.Remove(chosenElsewhere);
    window.WhenShownChanged.Remove(shown);
}

std::string PlayerTray::TooltipFor(bool running, const std::string& templateName, const std::string& lastVoice)
{
    return std::string("Tallomir: ") + (running ? "running" : "stopped") + "\ntemplate: " + templateName +
           "\nlast voice: " + (lastVoice.empty() ? std::string("none") : lastVoice);
}

TopWindow::Start PlayerTray::StartHidden(bool hidden)
{
    if (!hidden)
        return TopWindow::Start::Shown;
    // A panel that starts after the program (at login they race) takes the
    // icon then: the window, minimized meanwhile, goes behind it.
    icon.WhenHostAppears << [this] {
        hasHost = true;
        if (!window.IsShown()) {
            window.Hide();
            window.AppendLog("A tray came: the window hides behind its icon\n");
        }
        Refresh();
    };
    if (hasHost)
        return TopWindow::Start::Hidden;
    window.AppendLog("No tray on this desktop: the window starts minimized instead of hidden\n");
    return TopWindow::Start::Minimized;
}

void PlayerTray::ShowOrHide()
{
    if (window.IsShown())
        window.Hide();
    else
        window.Show();
    Refresh();
}

void PlayerTray::Refresh()
{
    const bool running = window.IsRunning();
    const std::string folder = door.TemplateFolder();
    icon.SetLook(running ? TrayIcon::Look::Running : TrayIcon::Look::Stopped);
    icon.SetTooltip(TooltipFor(running, ReadableName(folder), ReadableName(BaseName(door.LastVoice()))));

    std::vector<TrayMenuItem> items;
    const Command press = running ? Command::Stop : Command::Run;
    items.push_back({running ? "Stop" : "Run", [this, press] { door.Enter(Request{press, std::nullopt}, PlayerDoor::From::Person); },
                     std::nullopt});
    items.push_back({});
    const DropList& templates = window.curTemplate;
    for (int i = 0; i < templates.GetCount(); ++i) {
        const std::string key = templates.GetKey(i);
        // As a later start's --template: while voices play, stop, choose, run again.
        items.push_back({templates.GetValue(i), [this, key] { door.Enter(Request{Command::Nothing, key}, PlayerDoor::From::Person); }, key == folder});
    }
    if (templates.GetCount() > 0)
        items.push_back({});
    items.push_back({window.IsShown() ? "Hide window" : "Show window", [this] { ShowOrHide(); }, std::nullopt});
    items.push_back({});
    items.push_back({"Quit", [this] { window.Close(); }, std::nullopt});
    icon.SetMenu(std::move(items));
}
