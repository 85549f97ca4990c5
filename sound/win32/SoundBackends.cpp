#include "SoundBackends.h"

#include "EndpointNames.h"

// Windows' MME host API prints nothing, and a GUI program there has no
// console: no noise to silence, no configuration to check, no system call.
bool PrepareSoundBackends() { return true; }

// PortAudio keeps the output Windows preferred when it started; the sound
// mapper follows the system's default output as it changes.
int DefaultOutputToPlayOn(const std::vector<DeviceRecord>& devices, int portAudioDefault)
{
    return FollowingOutput(devices, portAudioDefault);
}

// Where Windows' full endpoint name is known, it is the one to show and keep:
// MME's names stop at 31 characters.
std::string OutputDisplayName(const DeviceRecord& device) { return FullOutputName(device.index, device.name); }

bool OpenOnSink(const std::string&, const std::function<bool(int, void*)>&) { return false; }

bool OutputsNeedPortAudioRestart() { return true; }
