#include "SoundSystem.h"

#include "StderrFilter.h"

#include <portaudio.h>

#ifndef _WIN32
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>

static_assert(SoundSystem::kNoDevice == paNoDevice);

namespace {

// Windows' MME host API prints nothing, and a GUI program there has no
// console: only Linux has noise to silence and a configuration to check.
#ifndef _WIN32
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA and JACK print a hundred lines or so while PortAudio probes them on a
// machine without sound hardware or a JACK server. JACK is only present when
// libportaudio pulled it in, so its setters are looked up, not linked.
void SilenceBackendNoise()
{
    snd_lib_error_set_handler(IgnoreAlsaError);
    using JackMessageSetter = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (auto setter = reinterpret_cast<JackMessageSetter>(dlsym(RTLD_DEFAULT, name)))
            setter(IgnoreJackMessage);
    }
}

// ALSA's pulse plugin names every client "ALSA plug-in [tallomir]", with no
// icon; libpulse takes these from the environment when it connects, so the
// mixer lists the program by name and remembers its volume by the id. No
// media role: the server would give it the volume of every music player.
// What the user has set in the environment stays.
void NameStreamsForTheMixer()
{
    setenv("PULSE_PROP_OVERRIDE_application.name", "Tallomir", 0);
    setenv("PULSE_PROP_OVERRIDE_application.icon_name", "tallomir", 0);
    setenv("PULSE_PROP_OVERRIDE_application.id", "tallomir", 0);
}

// PortAudio 19.6 aborts the whole process on a failed assertion while it lists
// ALSA's devices unless ALSA's configuration names a "default" or "dmix" PCM
// (a missing or broken configuration names none). Such a machine cannot play
// anyway; it is treated as one where PortAudio failed to initialise.
bool AlsaConfigurationIsUsable()
{
    if (snd_config_update() < 0 || !snd_config)
        return false;
    snd_config_t* node = nullptr;
    return snd_config_search(snd_config, "pcm.default", &node) == 0 ||
           snd_config_search(snd_config, "pcm.dmix", &node) == 0;
}
#endif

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
#ifdef _WIN32
    initResult = Pa_Initialize();
#else
    SilenceBackendNoise();
    // PortAudio prints every failed check on the GUI thread and on its own
    // stream threads, five lines or more each time a sound server goes away,
    // and Debian's build does not export the hook that would catch them.
    FilterPortAudioPrints();
    NameStreamsForTheMixer();
    initResult = AlsaConfigurationIsUsable() ? Pa_Initialize() : paNotInitialized;
#endif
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

int SoundSystem::GetDefaultOutputDevice() const
{
    if (!IsInitialized())
        return kNoDevice;
    const int index = Pa_GetDefaultOutputDevice();
    if (index < 0 || !Pa_GetDeviceInfo(index))
        return kNoDevice;
    return index;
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
