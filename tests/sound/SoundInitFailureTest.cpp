// PortAudio that fails to initialise: the program runs on and refuses to play
// with a clear message. A binary of its own, as initialisation is once per process.

#include "FakePortAudio.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "SoundTestFiles.h"

#include <gtest/gtest.h>

TEST(SoundInitFailure, NoDevicesAndEveryPlayRefused)
{
    fakepa::SetInitResult(paInternalError);
    fakepa::SetDevices({{"Speakers", 0, 0, 2}});
    fakepa::SetDefaultOutput(0);
    EXPECT_FALSE(fakepa::IsInitialized());

    SoundSlot slot;
    SoundSystem& system = SoundSystem::Get();
    EXPECT_EQ(fakepa::CountCalls("Pa_Initialize"), 1);
    EXPECT_FALSE(system.IsInitialized());
    EXPECT_TRUE(system.GetDevices().empty());
    EXPECT_EQ(system.GetDefaultOutputDevice(), -1);
    EXPECT_FALSE(system.GetDevice(0));

    TempDir dir;
    EXPECT_TRUE(soundtest::RefusedWithStreamMessage(slot, dir, 0));
    EXPECT_EQ(fakepa::CountCalls("Pa_OpenStream"), 0);
}

TEST(SoundInitFailure, SecondSlotDoesNotInitialiseAgain)
{
    SoundSlot a;
    SoundSlot b;
    EXPECT_EQ(fakepa::CountCalls("Pa_Initialize"), 1);
}
