#include "qndTallomirAPort.h"
#include "AboutTexts.h"
#include "Prompt.h"
#include "SoundSystem.h"

#include <string>

namespace {

constexpr int kAwakeMinSec = 6;
constexpr int kAwakeMaxSec = 16;

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t Utf8SequenceLength(const std::string& s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    unsigned minimum;
    unsigned code;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

// File names on Linux are bytes: a byte that is not part of valid UTF-8 is
// shown as \xNN instead of vanishing into a replacement mark.
std::string Readable(const std::string& s)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (const size_t length = Utf8SequenceLength(s, i)) {
            out.append(s, i, length);
            i += length;
            continue;
        }
        const auto b = static_cast<unsigned char>(s[i++]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

} // namespace

qndTallomirAPort::qndTallomirAPort()
{
    InitLayout(*this);

    const Size layoutSize{Zx(kLayoutWidth), Zy(kLayoutHeight)};
    SetMinSize(layoutSize);
    SetSize(layoutSize);
    Title(kTitle);
    MaximizeBox().MinimizeBox().Sizeable();

    minRandSec <<= kAwakeMinSec;
    maxRandSec <<= kAwakeMaxSec;

    for (SoundSlot& slot : slots)
        slot.SetFinishedCallback([this](int tag) { VoiceFinished(tag); });

    run.WhenAction << [this] { RunClicked(); };
    curTemplate.WhenAction << [this] { TemplateChanged(); };
    about.WhenAction << [this] { AboutClicked(); };
    aboutL.NoWantFocus();
    aboutR.NoWantFocus();
    aboutL.WhenAction = [this] { AboutLClicked(); };
    aboutR.WhenAction = [this] { AboutRClicked(); };

    FillDevices();
    FillTemplates();
}

// Members go in reverse order: the slots (2, 1, 0) abort their streams before
// the window's base drops every callback still pending for it.
qndTallomirAPort::~qndTallomirAPort() = default;

void qndTallomirAPort::FillDevices()
{
    const SoundSystem& sound = SoundSystem::Get();
    const int defaultDevice = sound.GetDefaultOutputDevice();
    for (const DeviceRecord& device : sound.GetDevices()) {
        if (device.maxOutputChannels < 1)
            continue;
        const std::string key = std::to_string(device.index);
        playon.Add(key, DeviceDisplayText(device));
        if (device.index == defaultDevice)
            playon.SetData(key);
    }
}

bool qndTallomirAPort::IsRunning() const { return run.GetLabel() != "run"; }

void qndTallomirAPort::RunClicked()
{
    if (!IsRunning()) {
        playingOnceInd = -1;
        pickedOnceInd = -1;
        if (!StartVoice(0))
            return;
        if (awakeMode == 1) {
            SetTimeCallback(kSecondVoiceDelayMs, [this] { DelayedStart(1); });
            SetTimeCallback(kThirdVoiceDelayMs, [this] { DelayedStart(2); });
        }
        curTemplate.SetEditable(false);
        playon.SetEditable(false);
        run.SetLabel("stop");
        return;
    }
    run.SetLabel("run");
    playon.SetEditable(true);
    curTemplate.SetEditable(true);
    // Pending timers are left alone: each checks the running state when it fires.
    for (SoundSlot& slot : slots)
        slot.Abort();
}

void qndTallomirAPort::AppendLog(const std::string& message)
{
    text.Insert(text.GetLength(), Readable(message));
    text.ScrollToEnd();
}

void qndTallomirAPort::AboutClicked() { PromptOK(AboutTextSlovenian); }

void qndTallomirAPort::AboutLClicked()
{
    // A value that matches no case clears the mark: the switch acts as a button.
    aboutL <<= 1;
    PromptOK(AboutTextEnglish);
}

void qndTallomirAPort::AboutRClicked() { aboutR <<= 1; }
