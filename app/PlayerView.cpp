/*
 * Binds each request of a PlayerView to the window through lambdas that hold it by reference, so
 * the window must outlive the view and its copies.
 */
#include "PlayerView.h"

#include "qndTallomirAPort.h"

PlayerView PlayerViewOf(qndTallomirAPort& window)
{
    return {[&window] { return window.IsRunning(); },
            [&window] { window.RunClicked(); },
            [&window] { return window.curTemplate.GetData().value_or(std::string()); },
            [&window](const std::string& folder) {
                for (const TemplateList::Entry& entry : window.Templates().entries) {
                    if (entry.folder == folder)
                        return true;
                }
                // The chosen folder counts even when the list has no entry for it. With nothing
                // chosen the comparison is false, even for an empty name.
                return window.curTemplate.GetData() == folder;
            },
            [&window](const std::string& folder, TemplateView::Chooser by) { return window.ChooseTemplate(folder, by); },
            [&window] { return window.LastVoice(); },
            [&window](std::function<void()> callback) { window.PostCallback(std::move(callback)); },
            [&window] { return static_cast<double>(window.Levels().Volume()); },
            [&window](double volume) {
                window.Levels().SetVolume(volume);
                // Fired after the level is set, so listeners that read the volume back see the
                // change.
                window.WhenPlayerChanged();
            },
            [&window] { window.Show(); },
            window.WhenPlayerChanged};
}
