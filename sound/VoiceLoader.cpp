#include "VoiceLoader.h"

#include "Prompt.h"
#include "Utf8.h"

bool OpenVoiceFile(WavSoundFile& file, const std::string& path)
{
    if (file.Open(path.c_str()))
        return true;
    Exclamation(PlainText("Can't open sound file:\n" + ReadableName(path)));
    return false;
}

bool ReadSampleData(WavSoundFile& file, const std::string& path, SampleBuffer& samples)
{
    if (ReadSampleBytes(file, samples))
        return true;
    Exclamation(PlainText("Can't read sound file: " + ReadableName(path)));
    return false;
}
