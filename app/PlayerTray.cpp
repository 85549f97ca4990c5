#include "PlayerTray.h"

#include "Utf8.h"
#include "qndTallomirAPort.h"

PlayerTray::PlayerTray(qndTallomirAPort& w, const PlayerDesk& d) : window(w), desk(d)
{
    icon.WhenClicked << [this] { ShowOrHide(); };
    changed = window.WhenPlayerChanged.Add([this] { Refresh(); });
    // A template chosen in the list changes the tooltip and the menu's mark.
    chosen = window.curTemplate.WhenAction.Add([this] { Refresh(); });
    // Show/Hide follows the window, also when the window manager minimizes
    // or restores it.
    shown = window.WhenShownChanged.Add([this] { Refresh(); });
    Refresh();
    hasHost = icon.Show();
}

PlayerTray::~PlayerTray()
{
    window.WhenPlayerChanged.Remove(changed);
    window.curTemplate.WhenAction.Remove(chosen);
    window.WhenShownChanged.Remove(shown);
}

std::string PlayerTray::TooltipFor(bool running, const std::string& templateName, const std::string& lastVoice)
{
    return std::string("Tallomir: ") + (running ? "running" : "stopped") + "\ntemplate: " + templateName +
           "\nlast voice: " + (lastVoice.empty() ? std::string("none") : lastVoice);
}

Answer PlayerTray::Carry(const Request& request)
{
    const Answer answer = ::Carry(request, desk);
    Refresh();
    return answer;
}

TopWindow::Start PlayerTray::StartHidden(bool hidden)
{
    if (!hidden)
        return TopWindow::Start::Shown;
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
    const std::string folder = desk.templateFolder();
    icon.SetLook(running ? TrayIcon::Look::Running : TrayIcon::Look::Stopped);
    icon.SetTooltip(TooltipFor(running, ReadableName(folder), ReadableName(desk.lastVoice())));

    std::vector<TrayMenuItem> items;
    items.push_back({running ? "Stop" : "Run", [this] { window.RunClicked(); }, std::nullopt});
    items.push_back({});
    const DropList& templates = window.curTemplate;
    for (int i = 0; i < templates.GetCount(); ++i) {
        const std::string key = templates.GetKey(i);
        // As a later start's --template: while voices play, stop, choose, run again.
        items.push_back({templates.GetValue(i), [this, key] { Carry(Request{Command::Nothing, key}); }, key == folder});
    }
    if (templates.GetCount() > 0)
        items.push_back({});
    items.push_back({window.IsShown() ? "Hide window" : "Show window", [this] { ShowOrHide(); }, std::nullopt});
    items.push_back({});
    items.push_back({"Quit", [this] { window.Close(); }, std::nullopt});
    icon.SetMenu(std::move(items));
}
