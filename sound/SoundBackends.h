#pragma once
// What the system's sound back ends need before PortAudio starts: a part
// for each platform, chosen by the build (alsa/ on Linux; none/ on Windows,
// which has nothing to call).

#include "SoundSystem.h"

#include <vector>

// Quiets the back ends' noise and names the program's streams for the mixer.
// False when PortAudio must not be started: the machine cannot play, and
// starting it would do harm.
bool PrepareSoundBackends();

// The output a run plays on when the user chose none, given PortAudio's
// default: the device that follows the system's default output.
int DefaultOutputToPlayOn(const std::vector<DeviceRecord>& devices, int portAudioDefault);
