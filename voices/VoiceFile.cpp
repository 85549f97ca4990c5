#include "VoiceFile.h"

#include "FindFile.h"
#include "LoudnessTarget.h"
#include "Prompt.h"
#include "Utf8.h"

bool IsOnceName(std::string_view name) { return name.starts_with(kOncePrefix); }

bool ScanVoiceFolder(const std::string& folder, std::vector<VoiceFile>& list,
                     const std::function<void(const std::string& text)>& report)
{
    // The folder already ends in "/"; the doubled slash is harmless.
    FindFile ff;
    const bool listed = ff.Search(folder + "/*");

    // Emptied before the result counts, so a failed scan never leaves the
    // previous folder's voices behind.
    std::vector<VoiceFile>().swap(list);
    if (!listed) {
        const std::string text = "Can't get dir contents: " + ReadableName(folder);
        if (report)
            report(text);
        else
            Exclamation(PlainText(text));
        return false;
    }
    for (; ff; ff.Next()) {
        if (ff.IsDirectory())  // ".", ".." and sub-folders alike
            continue;
        const std::string& name = ff.GetName();
        // The template's loudness target lives beside its voices.
        if (name == kTargetFileName)
            continue;
        list.push_back({name, IsOnceName(name) ? kOnceUnplayed : kOrdinaryVoice});
    }
    ff.Close();
    return true;
}
