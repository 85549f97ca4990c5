/*
 * Wraps the opening and reading of a voice file so that a failure reaches the user through the
 * caller's report or a message box.
 */
#include "VoiceLoader.h"

#include "Prompt.h"
#include "Utf8.h"

void ReportFailure(const FailureReport& report, const std::string& text)
{
    if (report)
        report(text);
    else
        Exclamation(PlainText(text));
}

// Must succeed before ReadSampleData, which takes the data size and the open handle from file.
bool OpenVoiceFile(WavSoundFile& file, const std::string& path, const FailureReport& report)
{
    if (file.Open(path.c_str()))
        return true;
    ReportFailure(report, "Can't open sound file:\n" + ReadableName(path));
    return false;
}

bool ReadSampleData(WavSoundFile& file, const std::string& path, SampleBuffer& samples, const FailureReport& report)
{
    if (ReadSampleBytes(file, samples))
        return true;
    ReportFailure(report, "Can't read sound file: " + ReadableName(path));
    return false;
}
