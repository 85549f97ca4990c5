/*
 * Links the window's controls to the settings file. The constructor loads the settings and puts
 * them into the window, and only then attaches its handlers, so what is restored does not come
 * back as a new edit. Each handler updates the settings in memory and then saves, naming the one
 * thing that changed. Window moves are the exception: they wait for a timer, and the destructor
 * writes a place that is still waiting. With an empty file path no handler is attached and nothing
 * is read or written.
 */
#include "KeptSettings.h"

#include "LoudnessTarget.h"
#include "TimerQueue.h"
#include "UserFolders.h"
#include "Utf8.h"
#include "qndTallomirAPort.h"

namespace fs = std::filesystem;

namespace {

// Both limits are inclusive and come from the field itself, so a saved wait is judged by the same
// range as a typed one.
bool Fits(const EditMinMax<int, ConvertInt>& field, int value)
{
    return value >= field.GetConvert().GetMin() && value <= field.GetConvert().GetMax();
}

} // namespace

fs::path KeptSettings::UserFile(std::string& missing)
{
    const fs::path folder = SettingsFolder(missing);
    // An empty folder is passed on as it is: with the file name appended it would become a
    // relative path, and settings would land in the current directory.
    return folder.empty() ? folder : folder / kSettingsFileName;
}

std::string KeptSettings::FolderKey(const fs::path& folder)
{
    std::error_code error;
    fs::path real = fs::canonical(folder, error);
    if (error)
        real = fs::absolute(folder, error).lexically_normal();
    const std::u8string name = real.generic_u8string();
    return {name.begin(), name.end()};
}

KeptSettings::KeptSettings(qndTallomirAPort& window, fs::path file, bool withTemplate, bool withLoudness,
                           const fs::path& folder)
    : window(window), file(std::move(file))
{
    // The parameter of the same name has already been moved from, so the test has to read the
    // member.
    if (this->file.empty())
        return;
    std::error_code error;
    folderKey = FolderKey(folder.empty() ? fs::current_path(error) : folder);
    Restore(withTemplate, withLoudness);
    window.minRandSec.WhenAction << [this] { WaitsEdited(); };
    window.maxRandSec.WhenAction << [this] { WaitsEdited(); };
    window.playon.WhenAction << [this] { DeviceChosen(); };
    // The waits follow the template whoever chose it, but only a person's choice is saved as the
    // template for the next start.
    window.WhenTemplateChosen << [this](qndTallomirAPort::Chooser by) {
        ShowWaits();
        if (by != qndTallomirAPort::Chooser::Person)
            return;
        settings.templateName = this->window.curTemplate.GetData();
        Save({SettingsChange::Key::Template, {}});
    };
    window.WhenPlaced << [this] { Placed(); };
    // Posted callbacks run once the event loop runs, that is once the window
    // has opened where the window system put it.
    TimerQueue::Instance().Set(this, 0, [this] { openedAt = this->window.GetPlacement(); });
}

KeptSettings::~KeptSettings()
{
    // The timers' callbacks hold this object, so they go first. A cancelled save leaves
    // placeSavePending set, which is how the next line knows that a place is still unsaved.
    TimerQueue::Instance().KillAll(this);
    if (placeSavePending)
        Save({SettingsChange::Key::Window, {}});
}

void KeptSettings::Restore(bool withTemplate, bool withLoudness)
{
    std::string problem;
    settings = LoadSettings(file, folderKey, problem);
    if (!problem.empty())
        window.AppendLog(ReadableName(problem) + "\n");
    // Before the template: its voices are measured ahead for this target.
    if (withLoudness)
        RestoreLoudness();
    if (settings.templateName && withTemplate &&
        !window.ChooseTemplate(*settings.templateName, qndTallomirAPort::Chooser::Person))
        window.AppendLog("Saved template not found, starting as at first: " + ReadableName(*settings.templateName) +
                         "\n");
    // Kept by the output's stable name: a device that moved in the list, or a
    // sink the server numbers anew, is still found.
    if (settings.device && !window.ChooseOutput(*settings.device))
        window.AppendLog("Saved output device not found, playing on the default one: " +
                         ReadableName(*settings.device) + "\n");
    // After the template, because the waits are looked up by the template now chosen. It has to be
    // called here, as the handler that does it on later choices is not attached yet.
    ShowWaits();
    if (settings.placement)
        window.SetPlacement(*settings.placement);
}

void KeptSettings::RestoreLoudness()
{
    // Without a saved target, or with "off", the window's own loudness state is left as it stands.
    if (!settings.loudness || *settings.loudness == "off")
        return;
    if (const std::optional<double> lufs = ParseTargetLufs(*settings.loudness)) {
        window.Levels().SetTarget(*lufs);
        return;
    }
    // A text that does not parse turns loudness off in the window, while the saved text stays
    // unchanged in the settings in memory.
    window.Levels().SetTarget(std::nullopt);
    window.AppendLog("Saved loudness is neither off nor a target from -70 to 0 LUFS, loudness off: " +
                     ReadableName(*settings.loudness) + "\n");
}

void KeptSettings::ShowWaits()
{
    const auto saved = settings.waits.find(window.curTemplate.GetData().value_or(std::string()));
    // The two waits are taken together or not at all: if only the longest lies outside its field's
    // range, the shortest is not shown either, and both fields keep what they had.
    if (saved == settings.waits.end() || !Fits(window.minRandSec, saved->second.minSec) ||
        !Fits(window.maxRandSec, saved->second.maxSec))
        return;
    window.minRandSec <<= saved->second.minSec;
    window.maxRandSec <<= saved->second.maxSec;
}

void KeptSettings::WaitsEdited()
{
    // A field being typed into may be empty or out of range for a moment.
    const IntValue minSec = window.minRandSec.GetData();
    const IntValue maxSec = window.maxRandSec.GetData();
    if (!minSec.IsNumber() || !maxSec.IsNumber())
        return;
    const Waits waits{minSec.number, maxSec.number};
    // With no template chosen the waits are kept under the empty name, the same key ShowWaits
    // looks under.
    const std::string folder = window.curTemplate.GetData().value_or(std::string());
    Waits& kept = settings.waits[folder];
    // An action that leaves both numbers as they were kept causes no write.
    if (kept == waits)
        return;
    kept = waits;
    Save({SettingsChange::Key::Waits, folder});
}

void KeptSettings::DeviceChosen()
{
    const std::string name = window.ChosenOutputName();
    if (name.empty())
        return;
    settings.device = name;
    Save({SettingsChange::Key::Device, {}});
}

void KeptSettings::Placed()
{
    const Rect now = window.GetPlacement();
    // Nothing is kept before the opening place is known, while the window still stands there with
    // no place saved, or when the place is already the kept one. Once a move has been kept, going
    // back to the opening place counts as a change and is kept too.
    if (!openedAt || (now == openedAt && !settings.placement) || now == settings.placement)
        return;
    settings.placement = now;
    // A timer already running is not restarted. It saves the place kept at the moment it fires, so
    // moves made in the meantime are covered by that one write.
    if (placeSavePending)
        return;
    placeSavePending = true;
    TimerQueue::Instance().Set(this, kPlaceSaveDelayMs, [this] {
        // Cleared before the save, so that the next move starts a new delay and the destructor
        // does not write the same place again.
        placeSavePending = false;
        Save({SettingsChange::Key::Window, {}});
    });
}

void KeptSettings::Save(const SettingsChange& change)
{
    std::string problem;
    if (SaveSettings(file, folderKey, settings, change, problem)) {
        saveFailed = false;
        return;
    }
    // Only the first of a row of failures reaches the log. After a save succeeds, the next failure
    // is told again.
    if (!saveFailed)
        window.AppendLog(ReadableName(problem) + "\n");
    saveFailed = true;
}
