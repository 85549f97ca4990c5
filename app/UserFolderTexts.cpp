/*
 * Holds the help's wording of both places, one pair compiled per system; %NAME% and ~ stay
 * unexpanded.
 */
#include "UserFolderTexts.h"

#ifdef _WIN32
const char* const SettingsInUsage = "%APPDATA%\\Tallomir\\settings.conf";
const char* const LogFolderInUsage = "%LOCALAPPDATA%\\Tallomir";
#else
const char* const SettingsInUsage = "~/.config/tallomir/settings.conf";
const char* const LogFolderInUsage = "~/.local/state/tallomir";
#endif
