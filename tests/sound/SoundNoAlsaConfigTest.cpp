// A machine whose ALSA configuration is missing: real PortAudio would abort
// the process while listing devices. The sound system stays uninitialised and
// every voice is refused with a message instead.

#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "SoundTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(SoundNoAlsaConfig, RunsOnAndRefusesToPlay)
{
    TempDir dir;
    setenv("ALSA_CONFIG_PATH", dir.File("no-such.conf").c_str(), 1);
    setenv("HOME", dir.Path().c_str(), 1);

    SoundSlot slot;
    SoundSystem& system = SoundSystem::Get();
    EXPECT_FALSE(system.IsInitialized());
    EXPECT_TRUE(system.GetDevices().empty());
    EXPECT_EQ(system.GetDefaultOutputDevice(), -1);

    RecordingPrompts prompts;
    const std::string path =
        soundtest::WriteWave(dir, "v.wav", {"", 1, 0, 1, 44100, 16}, wavbuilder::Ramp(64));
    EXPECT_FALSE(slot.PlayFile(path, 1, 0));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "\1File opened,\nbut could not open stream for sound file:\n" + path);
    EXPECT_FALSE(slot.IsPlaying());
}
