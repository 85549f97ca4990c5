#pragma once
// The process's PortAudio: initialised once on first use, terminated at
// process exit, and the device records it reports.

#include "Outputs.h"

#include <memory>
#include <mutex>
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
    // A PortAudio device, or a sound server's sink by its number.
    std::optional<DeviceRecord> GetDevice(int index) const;

    // Sinks are numbered from here on, far above any count of devices
    // PortAudio reports; a sink keeps its number for the life of the process,
    // also while it is away.
    static constexpr int kFirstSinkDevice = 1000;
    // Any thread: the sinks the sound server reports now. Until a server has
    // been reached (nothing), the outputs are PortAudio's devices.
    void SetServerSinks(const std::optional<std::vector<ServerSink>>& sinks);
    // What "PlayOn->" offers (Outputs.h), in list order.
    std::vector<Output> GetOutputs() const;
    // The name a stream opens the sink numbered device by; nothing for a
    // PortAudio device.
    std::optional<std::string> SinkOf(int device) const;

    // After the system's outputs changed: reads PortAudio's devices again
    // where that takes a restart (ReadDevicesAgain). False while a stream is
    // open: the caller tries again once none is.
    bool Refresh();
    // PortAudio's devices are those present at Pa_Initialize. Terminates and
    // initialises it again, so that its list is read anew; false, with nothing
    // done, while a stream is open.
    bool ReadDevicesAgain();
    // Kept by the streams, so that PortAudio is never restarted under one.
    void StreamOpened() { ++openStreams; }
    void StreamClosed() { --openStreams; }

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

    std::optional<DeviceRecord> SinkRecord(int index) const;
    std::optional<int> SinkNumber(const std::string& name) const;

    int initResult;
    int openStreams = 0;  // GUI thread
    // Written by the thread that follows the sound server, read by the GUI thread.
    mutable std::mutex sinkLock;
    bool serverReached = false;
    std::vector<ServerSink> presentSinks;
    std::vector<ServerSink> numberedSinks;  // by number less kFirstSinkDevice, the latest of each
    std::vector<std::shared_ptr<const void>> kept;  // released after Pa_Terminate
};
