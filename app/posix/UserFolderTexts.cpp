/*
 * Defines two constant per-user paths, with the tilde left unexpanded.
 */
#include "UserFolderTexts.h"

const char* const SettingsInUsage = "~/.config/tallomir/settings.conf";
const char* const LogFolderInUsage = "~/.local/state/tallomir";
