#pragma once
// Templates: the sub-folders of the current directory, the one chosen at
// start, and the mode and default wait bounds a template's name implies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kStartTemplate = "while awake";
// A template whose folder path starts with these bytes runs in asleep mode.
inline constexpr std::string_view kAsleepPrefix = "while asleep";

struct TemplateMode {
    int32_t awakeMode = 1;
    int minSec = 0;
    int maxSec = 0;
};

inline constexpr TemplateMode kAwakeDefaults{1, 6, 16};
inline constexpr TemplateMode kAsleepDefaults{0, 3, 12};

// The mode and default bounds for a voice folder path such as "while asleep 2/".
TemplateMode ModeForFolder(std::string_view voiceDir);
// The defaults of the mode the program is in (awakeMode 1 or 0).
TemplateMode DefaultsForMode(int32_t awakeMode);

// The names of the folders in the current directory, hidden ones included,
// in listing order.
std::vector<std::string> ListTemplateFolders();
