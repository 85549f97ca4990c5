// A machine whose ALSA configuration is missing: real PortAudio would abort
// the process while listing devices. The sound system stays uninitialised and
// every voice is refused with a message instead.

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

    EXPECT_TRUE(soundtest::RefusedWithStreamMessage(slot, dir, 0));
}
