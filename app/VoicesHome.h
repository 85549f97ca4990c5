#pragma once
// The voices home: the folder a start from the desktop's menu plays from,
// $XDG_DATA_HOME/tallomir on Linux, Documents\Tallomir on Windows, made and
// seeded with the demo templates on first use.

#include <filesystem>
#include <string>

// The option the desktop entry starts the program with.
inline constexpr const char* kVoicesHomeOption = "--voices-home";

// The demo templates installed beside the program (share/tallomir/demo next
// to bin/ on Linux, demo\ beside the .exe on Windows), found from the program
// file's own place so that an unpacked package works where it lies.
std::filesystem::path InstalledDemoFolder();

// Makes `home` a folder to play from: when nothing is there yet it is created
// with a copy of every template in `demo`; an existing folder is used as it
// is, never changed. On failure `problem` says what is wrong, for the user.
bool PrepareVoicesHome(const std::filesystem::path& home, const std::filesystem::path& demo,
                       std::string& problem);

// Prepares the voices home from the environment and makes it the working
// directory, where the templates are looked for.
bool EnterVoicesHome(std::string& problem);
