#include "SoundBackends.h"
#include "StderrFilter.h"

#include <alsa/asoundlib.h>
#include <pa_linux_alsa.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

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

// Called with the stream's lock held, so one filter serves every thread.
ssize_t WriteFiltered(void* cookie, const char* bytes, size_t size)
{
    const std::string out = static_cast<StderrFilter*>(cookie)->Feed({bytes, size});
    for (size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

// Points C's stderr at a stream that passes all but PortAudio's lines on to
// file descriptor 2.
void FilterPortAudioPrints()
{
    // Lives as long as the process: PortAudio's threads may print until the very end.
    static StderrFilter filter;
    static FILE* const filtered = [] {
        cookie_io_functions_t functions{};
        functions.write = WriteFiltered;
        FILE* file = fopencookie(&filter, "w", functions);
        // Unbuffered like stderr itself: nothing waits in a buffer when abort() comes.
        if (file)
            std::setvbuf(file, nullptr, _IONBF, 0);
        return file;
    }();
    if (filtered)
        stderr = filtered;
}

}  // namespace

bool PrepareSoundBackends()
{
    SilenceBackendNoise();
    // PortAudio prints every failed check on the GUI thread and on its own
    // stream threads, five lines or more each time a sound server goes away,
    // and Debian's build does not export the hook that would catch them.
    FilterPortAudioPrints();
    NameStreamsForTheMixer();
    return AlsaConfigurationIsUsable();
}

// ALSA's default device is the sound server's, which itself follows the
// desktop's default output.
int DefaultOutputToPlayOn(const std::vector<DeviceRecord>&, int portAudioDefault) { return portAudioDefault; }

std::string OutputDisplayName(const DeviceRecord& device) { return device.name; }

// The pulse plugin's DEVICE argument, quoted: the name comes from the server
// and must stay one argument whatever it holds.
static std::string PulseDeviceString(const std::string& sink)
{
    std::string quoted = "pulse:\"";
    for (const char c : sink) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool OpenOnSink(const std::string& sink, const std::function<bool(int device, void* hostApiInfo)>& open)
{
    const std::string deviceString = PulseDeviceString(sink);
    // As PaAlsa_InitializeStreamInfo fills it.
    PaAlsaStreamInfo info{};
    info.size = sizeof info;
    info.hostApiType = paALSA;
    info.version = 1;
    info.deviceString = deviceString.c_str();
    return open(paUseHostApiSpecificDeviceSpecification, &info);
}

bool OutputsNeedPortAudioRestart() { return false; }
