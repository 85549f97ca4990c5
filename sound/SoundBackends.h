#pragma once
// What the system's sound back ends need before PortAudio starts: a part
// for each platform, chosen by the build (alsa/ on Linux, win32/ on Windows).

#include "SoundSystem.h"

#include <functional>
#include <string>
#include <vector>

// Quiets the back ends' noise and names the program's streams for the mixer.
// False when PortAudio must not be started: the machine cannot play, and
// starting it would do harm.
bool PrepareSoundBackends();

// The output a run plays on when the user chose none, given PortAudio's
// default: the device that follows the system's default output.
int DefaultOutputToPlayOn(const std::vector<DeviceRecord>& devices, int portAudioDefault);

// The name a device is shown and kept by.
std::string OutputDisplayName(const DeviceRecord& device);

// Hands open the device number and the host API specific stream information
// that reach the sound server's sink named sink, and returns what open
// returns; false where the system names no sinks.
bool OpenOnSink(const std::string& sink, const std::function<bool(int device, void* hostApiInfo)>& open);

// Whether PortAudio must be started again to see outputs that came or went
// (it keeps its list from Pa_Initialize on); where a sound server runs, its
// sinks are followed without.
bool OutputsNeedPortAudioRestart();
