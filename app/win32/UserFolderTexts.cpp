/*
 * Fixed Windows path texts, with the %...% variables left unexpanded.
 */
#include "UserFolderTexts.h"

const char* const SettingsInUsage = "%APPDATA%\\Tallomir\\settings.conf";
const char* const LogFolderInUsage = "%LOCALAPPDATA%\\Tallomir";
