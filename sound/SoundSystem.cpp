#include "SoundSystem.h"

#include "SoundBackends.h"

#include <portaudio.h>

#include <algorithm>
#include <cstdio>

static_assert(SoundSystem::kNoDevice == paNoDevice);

namespace {

DeviceRecord RecordOf(int index, const PaDeviceInfo& info)
{
    DeviceRecord record;
    record.index = index;
    record.name = info.name ? info.name : "";
    record.hostApi = info.hostApi;
    record.maxInputChannels = info.maxInputChannels;
    record.maxOutputChannels = info.maxOutputChannels;
    record.defaultLowInputLatency = info.defaultLowInputLatency;
    record.defaultLowOutputLatency = info.defaultLowOutputLatency;
    record.defaultHighInputLatency = info.defaultHighInputLatency;
    record.defaultHighOutputLatency = info.defaultHighOutputLatency;
    record.defaultSampleRate = info.defaultSampleRate;
    return record;
}

}  // namespace

std::string DeviceDisplayText(const DeviceRecord& device)
{
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " (index= %d, in/out= %d/%d, API= %d", device.index,
                  device.maxInputChannels, device.maxOutputChannels, device.hostApi);
    return device.name + numbers;
}

SoundSystem& SoundSystem::Get()
{
    // A function-local static: initialised once, thread-safe, and destroyed at
    // process exit, after the window and its slots are gone.
    static SoundSystem system;
    return system;
}

SoundSystem::SoundSystem()
{
    initResult = PrepareSoundBackends() ? Pa_Initialize() : paNotInitialized;
}

SoundSystem::~SoundSystem()
{
    // PortAudio wants one Pa_Terminate per successful Pa_Initialize only.
    if (IsInitialized())
        Pa_Terminate();
}

void SoundSystem::KeepUntilExit(std::shared_ptr<const void> what)
{
    if (what)
        kept.push_back(std::move(what));
}

bool SoundSystem::IsInitialized() const { return initResult == paNoError; }

std::vector<DeviceRecord> SoundSystem::GetDevices() const
{
    std::vector<DeviceRecord> devices;
    if (!IsInitialized())
        return devices;
    const int count = Pa_GetDeviceCount();
    for (int index = 0; index < count; ++index) {
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(index))
            devices.push_back(RecordOf(index, *info));
    }
    return devices;
}

int FollowingOutput(const std::vector<DeviceRecord>& devices, int defaultOutput)
{
    const auto isDefault = [defaultOutput](const DeviceRecord& d) { return d.index == defaultOutput; };
    const auto found = std::find_if(devices.begin(), devices.end(), isDefault);
    // A default that cannot play stays what it is: not a choice to follow.
    if (found == devices.end() || found->maxOutputChannels < 1)
        return defaultOutput;
    for (const DeviceRecord& device : devices) {
        if (device.hostApi == found->hostApi && device.maxOutputChannels > 0)
            return device.index;
    }
    return defaultOutput;
}

int SoundSystem::GetDefaultOutputDevice() const
{
    if (!IsInitialized())
        return kNoDevice;
    const int index = Pa_GetDefaultOutputDevice();
    if (index < 0 || !Pa_GetDeviceInfo(index))
        return kNoDevice;
    return DefaultOutputToPlayOn(GetDevices(), index);
}

std::optional<DeviceRecord> SoundSystem::GetDevice(int index) const
{
    if (!IsInitialized() || index < 0 || index >= Pa_GetDeviceCount())
        return std::nullopt;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info)
        return std::nullopt;
    return RecordOf(index, *info);
}
