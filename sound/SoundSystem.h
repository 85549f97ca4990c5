#pragma once
// The process's PortAudio: initialised once on first use, terminated at
// process exit, and the device records it reports.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DeviceRecord {
    int index = -1;
    std::string name;
    int hostApi = 0;
    int maxInputChannels = 0;
    int maxOutputChannels = 0;
    double defaultLowInputLatency = 0;
    double defaultLowOutputLatency = 0;
    double defaultHighInputLatency = 0;
    double defaultHighOutputLatency = 0;
    double defaultSampleRate = 0;
};

// "NAME (index= I, in/out= IN/OUT, API= A" (the text has no closing parenthesis).
std::string DeviceDisplayText(const DeviceRecord& device);

// The output that follows the system's default as it changes: the first
// output of the default output's host API, which for MME is the sound mapper
// ("... Sound Mapper - Output"). PortAudio's own default for MME is the device
// Windows named as preferred when PortAudio started, kept until a restart.
// Returns the default itself when it is kNoDevice, not in the list or has no
// output channels.
int FollowingOutput(const std::vector<DeviceRecord>& devices, int defaultOutput);

class SoundSystem {
public:
    // PortAudio's paNoDevice.
    static constexpr int kNoDevice = -1;

    static SoundSystem& Get();

    bool IsInitialized() const;
    std::vector<DeviceRecord> GetDevices() const;  // in index order
    // kNoDevice when there is none. On Windows the output that follows the
    // system's default output (see FollowingOutput), not PortAudio's default.
    int GetDefaultOutputDevice() const;
    std::optional<DeviceRecord> GetDevice(int index) const;

    // GUI thread. Keeps what a stream's thread may still read after PortAudio
    // failed to stop it, until PortAudio is terminated: a bounded leak is
    // better than a thread reading freed memory.
    void KeepUntilExit(std::shared_ptr<const void> what);
    int KeptUntilExit() const { return static_cast<int>(kept.size()); }

    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

private:
    SoundSystem();
    ~SoundSystem();

    int initResult;
    std::vector<std::shared_ptr<const void>> kept;  // released after Pa_Terminate
};
