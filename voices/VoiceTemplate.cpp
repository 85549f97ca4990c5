/*
 * Chooses between two constant sets of defaults, and lists folders through FindFile.
 */
#include "VoiceTemplate.h"

#include "FindFile.h"

TemplateMode ModeForFolder(std::string_view voiceDir)
{
    // The prefix match is case-sensitive; every other path, even an empty one, gets awake
    // defaults.
    return voiceDir.starts_with(kAsleepPrefix) ? kAsleepDefaults : kAwakeDefaults;
}

TemplateMode DefaultsForMode(int32_t awakeMode)
{
    return awakeMode == 0 ? kAsleepDefaults : kAwakeDefaults;
}

std::vector<std::string> ListTemplateFolders()
{
    std::vector<std::string> folders;
    for (FindFile ff("*"); ff; ff.Next()) {
        if (ff.IsFolder())
            folders.push_back(ff.GetName());
    }
    return folders;
}
