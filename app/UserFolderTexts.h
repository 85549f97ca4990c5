#pragma once
// Where the settings and the log files are, as the help names them on each
// system.

extern const char* const SettingsInUsage;
extern const char* const LogFolderInUsage;
