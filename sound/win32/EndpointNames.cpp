#include "EndpointNames.h"

#include "ComScope.h"

#include <portaudio.h>
// clang-format off: mmddk.h needs windows.h and mmsystem.h before it.
#include <windows.h>
#include <mmsystem.h>
#include <mmddk.h>
// clang-format on
#include <mmdeviceapi.h>

#include <cwchar>
#include <string_view>

static_assert(EndpointLookup::kSoundMapper == WAVE_MAPPER);

namespace {

// WAVEOUTCAPS holds 32 characters with the closing zero: a longer name
// arrives as its first 31.
constexpr size_t kMmeNameLength = MAXPNAMELEN - 1;
// PortAudio's MME host names the sound mapper by its caps and this.
constexpr std::string_view kMapperSuffix = " - Output";
// An endpoint id is a short device path; anything longer is not one.
constexpr ULONG kMaxIdBytes = 4096;

// UTF-16 units in UTF-8 text, as Windows counts a name's characters.
size_t Utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte
        units += (byte & 0xF8) == 0xF0 ? 2 : 1;
    }
    return units;
}

std::string Utf8(const wchar_t* wide)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.resize(static_cast<size_t>(bytes) - 1);
    return text;
}

// PortAudio built without UNICODE reads a device's caps in the system's
// code page, with UNICODE in UTF-16 made UTF-8: either may be its name.
bool NamedAs(UINT waveOutId, const std::string& name)
{
    WAVEOUTCAPSA narrow{};
    if (waveOutGetDevCapsA(waveOutId, &narrow, sizeof narrow) == MMSYSERR_NOERROR && name == narrow.szPname)
        return true;
    WAVEOUTCAPSW wide{};
    return waveOutGetDevCapsW(waveOutId, &wide, sizeof wide) == MMSYSERR_NOERROR && name == Utf8(wide.szPname);
}

std::optional<unsigned> WaveOutIdOf(int portAudioDevice, const std::string& mmeName)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(portAudioDevice);
    if (!info || info->maxOutputChannels <= 0)
        return std::nullopt;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    if (!api || api->type != paMME)
        return std::nullopt;
    // PortAudio lists a host API's devices together and MME's in waveOut's
    // order, the sound mapper ahead of the outputs; a device whose caps
    // failed is left out, so the place is a guess the name confirms.
    int place = 0;
    for (int i = 0; i < portAudioDevice; ++i) {
        const PaDeviceInfo* other = Pa_GetDeviceInfo(i);
        if (other && other->hostApi == info->hostApi && other->maxOutputChannels > 0)
            ++place;
    }
    WAVEOUTCAPSA mapper{};
    if (place == 0 && waveOutGetDevCapsA(WAVE_MAPPER, &mapper, sizeof mapper) == MMSYSERR_NOERROR &&
        mmeName == std::string(mapper.szPname) + std::string(kMapperSuffix))
        return WAVE_MAPPER;
    if (place > 0 && NamedAs(static_cast<UINT>(place - 1), mmeName))
        return static_cast<unsigned>(place - 1);
    // Outputs came or went since PortAudio started: the one of that name,
    // if only one has it.
    std::optional<unsigned> found;
    const UINT count = waveOutGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        if (!NamedAs(id, mmeName))
            continue;
        if (found)
            return std::nullopt;
        found = id;
    }
    return found;
}

std::optional<std::wstring> EndpointIdOf(unsigned waveOutId)
{
    const auto device = reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(waveOutId));
    ULONG bytes = 0;
    if (waveOutMessage(device, DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&bytes), 0) !=
            MMSYSERR_NOERROR ||
        bytes < sizeof(wchar_t) || bytes > kMaxIdBytes)
        return std::nullopt;
    std::wstring id(bytes / sizeof(wchar_t), L'\0');
    if (waveOutMessage(device, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id.data()), bytes) !=
        MMSYSERR_NOERROR)
        return std::nullopt;
    id.resize(wcsnlen(id.c_str(), id.size()));
    if (id.empty())
        return std::nullopt;
    return id;
}

std::optional<std::string> EndpointNameOf(unsigned waveOutId)
{
    const std::optional<std::wstring> id = EndpointIdOf(waveOutId);
    if (!id)
        return std::nullopt;
    const ComApartment com;
    if (!com.Usable())
        return std::nullopt;
    IMMDeviceEnumerator* rawDevices = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&rawDevices))))
        return std::nullopt;
    const ComPtr<IMMDeviceEnumerator> devices(rawDevices);
    IMMDevice* rawDevice = nullptr;
    if (FAILED(devices->GetDevice(id->c_str(), &rawDevice)))
        return std::nullopt;
    const ComPtr<IMMDevice> device(rawDevice);
    IPropertyStore* rawStore = nullptr;
    if (FAILED(device->OpenPropertyStore(STGM_READ, &rawStore)))
        return std::nullopt;
    const ComPtr<IPropertyStore> store(rawStore);
    PROPVARIANT value;
    PropVariantInit(&value);
    std::optional<std::string> name;
    if (SUCCEEDED(store->GetValue(kDeviceFriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
        name = Utf8(value.pwszVal);
    PropVariantClear(&value);
    return name;
}

}  // namespace

std::string FullOutputName(int portAudioDevice, const std::string& mmeName, const EndpointLookup& lookup)
{
    if (Utf16Length(mmeName) != kMmeNameLength)
        return mmeName;
    const std::optional<unsigned> id = lookup.waveOutId(portAudioDevice, mmeName);
    if (!id || *id == EndpointLookup::kSoundMapper)
        return mmeName;
    const std::optional<std::string> full = lookup.endpointName(*id);
    // A name of its own (renamed in the control panel, another language)
    // is no completion of this one.
    if (!full || full->size() <= mmeName.size() || !full->starts_with(mmeName))
        return mmeName;
    return *full;
}

std::string FullOutputName(int portAudioDevice, const std::string& mmeName)
{
    return FullOutputName(portAudioDevice, mmeName, SystemEndpointLookup());
}

EndpointLookup SystemEndpointLookup() { return {WaveOutIdOf, EndpointNameOf}; }
