#pragma once
// Where the settings and the log files are, as the help names them: a part
// for each platform, chosen by the build.

extern const char* const SettingsInUsage;
extern const char* const LogFolderInUsage;
