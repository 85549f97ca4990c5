#pragma once
// Keeps what a person sets in the window between runs: restores the saved
// template, device, waits, place and loudness target at start, and saves
// each change.

#include "Settings.h"

#include <filesystem>
#include <string>

class qndTallomirAPort;

class KeptSettings {
public:
    // A moved or resized window is saved once it has stood still this long,
    // not at every step of a drag.
    static constexpr int kPlaceSaveDelayMs = 500;

    // The user's settings file, or an empty path (nothing kept) with the reason.
    static std::filesystem::path UserFile(std::string& missing);

    // Restores what the file holds for the player of `folder` (the current
    // directory when empty) into the built window, the template only when
    // withTemplate and the loudness target only when withLoudness (the
    // command line names none), and follows the window from then on. An
    // empty file path keeps nothing: nothing is read and nothing saved.
    KeptSettings(qndTallomirAPort& window, std::filesystem::path file, bool withTemplate, bool withLoudness = true,
                 const std::filesystem::path& folder = {});

    // The name a folder's settings are kept under: its real path, as the
    // player's own name on the session bus is made from it.
    static std::string FolderKey(const std::filesystem::path& folder);
    // Saves a place still waiting for its delay.
    ~KeptSettings();
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

    const Settings& Current() const { return settings; }

private:
    void Restore(bool withTemplate, bool withLoudness);
    void RestoreLoudness();
    // The template's saved waits into the fields, if it has any that fit them.
    void ShowWaits();
    void WaitsEdited();
    void DeviceChosen();
    void Placed();
    void Save(const SettingsChange& change);

    qndTallomirAPort& window;
    std::filesystem::path file;
    std::string folderKey;
    Settings settings;
    // The place the window opened at: only a change from it is saved.
    std::optional<Rect> openedAt;
    bool placeSavePending = false;
    // A failed save is told once, until one succeeds.
    bool saveFailed = false;
};
