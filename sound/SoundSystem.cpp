/*
 * Owns the process's PortAudio session and presents two kinds of output under one numbering:
 * PortAudio's devices by their own index, and a sound server's sinks from kFirstSinkDevice up.
 * SetServerSinks may run on another thread, so the sink lists are read and written under sinkLock.
 * GetOutputs builds the list on offer, GetDevice turns a number from it back into a record, and
 * SinkOf gives the name to open a sink by. Streams report their opening and closing here, and the
 * count decides whether PortAudio may be restarted to see new devices.
 */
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
    // A std::string must not be built from a null pointer.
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
    // Four ints of at most 11 characters and 27 of fixed text come to 71, so the buffer is never
    // cut short. Index 3 with 0 inputs, 2 outputs and API 1 gives " (index= 3, in/out= 0/2, API=
    // 1".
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
    // When the backends cannot be prepared, PortAudio is left alone and the result is an error, so
    // IsInitialized is false and the destructor skips Pa_Terminate.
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
    // A negative count is an error code and yields an empty list. Indices without info are
    // skipped, so use a record's index field, not its place in the vector.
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
    // With devices 0 (no outputs), 1 and 2 (two outputs each) on one host API and a default of 2,
    // the answer is 1.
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
    // Sink numbers are sorted out first, as they lie beyond PortAudio's count and would be refused
    // below.
    if (index >= kFirstSinkDevice)
        return SinkRecord(index);
    if (!IsInitialized() || index < 0 || index >= Pa_GetDeviceCount())
        return std::nullopt;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info)
        return std::nullopt;
    return RecordOf(index, *info);
}

void SoundSystem::SetServerSinks(const std::optional<std::vector<ServerSink>>& sinks)
{
    const std::lock_guard guard(sinkLock);
    serverReached = sinks.has_value();
    presentSinks = sinks.value_or(std::vector<ServerSink>());
    // Entries are updated or appended, never removed, since a sink's place is its number. Reports
    // of A, B and then B, C give A 1000, B 1001 and C 1002; A keeps its number but drops out of
    // presentSinks.
    for (const ServerSink& sink : presentSinks) {
        const auto same = [&](const ServerSink& known) { return known.name == sink.name; };
        const auto known = std::find_if(numberedSinks.begin(), numberedSinks.end(), same);
        if (known == numberedSinks.end())
            numberedSinks.push_back(sink);
        else
            *known = sink;
    }
}

std::optional<DeviceRecord> SoundSystem::SinkRecord(int index) const
{
    std::optional<DeviceRecord> record;
    {
        // Held only for the copy: GetDevice, called further down, comes back to this function when
        // given a sink number, and std::mutex cannot be locked twice by one thread.
        const std::lock_guard guard(sinkLock);
        const size_t n = static_cast<size_t>(index - kFirstSinkDevice);
        if (n >= numberedSinks.size())
            return std::nullopt;
        record.emplace();
        record->index = index;
        record->name = numberedSinks[n].description.empty() ? numberedSinks[n].name : numberedSinks[n].description;
        record->maxOutputChannels = numberedSinks[n].channels;
    }
    // A sink is reached through the host API and the latencies of the output
    // that follows the default, which goes to the same server.
    if (const std::optional<DeviceRecord> through = GetDevice(GetDefaultOutputDevice())) {
        // Without a default output to go through, these fields keep the zeros of a new record.
        record->hostApi = through->hostApi;
        record->defaultLowOutputLatency = through->defaultLowOutputLatency;
        record->defaultHighOutputLatency = through->defaultHighOutputLatency;
        record->defaultSampleRate = through->defaultSampleRate;
    }
    return record;
}

std::optional<std::string> SoundSystem::SinkOf(int device) const
{
    const std::lock_guard guard(sinkLock);
    // A number below kFirstSinkDevice wraps to a huge value here; the test on device itself turns
    // it away.
    const size_t n = static_cast<size_t>(device - kFirstSinkDevice);
    if (device < kFirstSinkDevice || n >= numberedSinks.size())
        return std::nullopt;
    return numberedSinks[n].name;
}

std::optional<int> SoundSystem::SinkNumber(const std::string& name) const
{
    const std::lock_guard guard(sinkLock);
    for (size_t n = 0; n < numberedSinks.size(); ++n)
        if (numberedSinks[n].name == name)
            return kFirstSinkDevice + static_cast<int>(n);
    return std::nullopt;
}

std::vector<Output> SoundSystem::GetOutputs() const
{
    std::vector<Output> outputs;
    const auto add = [&outputs](const DeviceRecord& record, const std::string& name) {
        outputs.push_back({record.index, name, record.name, DeviceDisplayText(record)});
    };
    bool reached = false;
    std::vector<ServerSink> sinks;
    {
        // Copied out under the lock and used after it is released, because SinkNumber and
        // SinkRecord lock the same mutex.
        const std::lock_guard guard(sinkLock);
        reached = serverReached;
        sinks = presentSinks;
    }
    if (!reached) {
        // Taken by value, because the name is replaced before the record is added and the display
        // text is built from the new one.
        for (DeviceRecord device : GetDevices()) {
            if (device.maxOutputChannels < 1)
                continue;
            device.name = OutputDisplayName(device);
            add(device, device.name);
        }
        return outputs;
    }
    // ALSA's names for the server as a whole are one output, the one that
    // follows the desktop's default; the sinks are the others.
    if (const std::optional<DeviceRecord> following = GetDevice(GetDefaultOutputDevice());
        following && following->maxOutputChannels > 0)
        add(*following, following->name);
    for (const ServerSink& sink : sinks) {
        const std::optional<int> number = SinkNumber(sink.name);
        if (const std::optional<DeviceRecord> record = number ? SinkRecord(*number) : std::nullopt)
            add(*record, sink.name);
    }
    return outputs;
}

bool SoundSystem::Refresh() { return !OutputsNeedPortAudioRestart() || ReadDevicesAgain(); }

bool SoundSystem::ReadDevicesAgain()
{
    // A stream that Rest left open still counts, so it has to be closed before a restart can go
    // ahead.
    if (openStreams > 0)
        return false;
    if (IsInitialized())
        Pa_Terminate();
    // The result replaces the old one, so a failed restart shows in IsInitialized; the true
    // returned below says only that the restart was carried out.
    initResult = Pa_Initialize();
    return true;
}
