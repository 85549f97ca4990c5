#pragma once
// The full names of Windows' outputs: MME cuts a device's name at 31
// characters, and two outputs of one card can then read alike.

#include <functional>
#include <optional>
#include <string>

// How the names are found, apart so that a test can stand in for Windows.
struct EndpointLookup {
    // The waveOut device behind a PortAudio MME output, kSoundMapper for the
    // sound mapper; none when it cannot be told.
    std::function<std::optional<unsigned>(int portAudioDevice, const std::string& mmeName)> waveOutId;
    // The friendly name (UTF-8) of the endpoint behind a waveOut device.
    std::function<std::optional<std::string>(unsigned waveOutId)> endpointName;

    // WAVE_MAPPER, without windows.h.
    static constexpr unsigned kSoundMapper = 0xFFFFFFFFu;
};

// The endpoint's friendly name where MME cut the device's name and the
// endpoint's name goes on from it; else mmeName unchanged, and always for
// the sound mapper, whose name is not cut but is 31 characters in English.
std::string FullOutputName(int portAudioDevice, const std::string& mmeName);
std::string FullOutputName(int portAudioDevice, const std::string& mmeName, const EndpointLookup& lookup);

// Windows' own lookup: the device's place among PortAudio's MME outputs and
// its name, and the endpoint's id from the waveOut driver.
EndpointLookup SystemEndpointLookup();
