#include "qndTallomirAPort.h"
#include "AboutTexts.h"
#include "Prompt.h"
#include "SoundSystem.h"
#include "Utf8.h"
#include "VoiceTemplate.h"

#include <algorithm>
#include <string>

namespace {

// A box's text as one log line: its line breaks become spaces.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

qndTallomirAPort::qndTallomirAPort()
{
    // Sized first, so that every control is placed once.
    const Size layoutSize{Zx(kLayoutWidth), Zy(kLayoutHeight)};
    SetMinSize(layoutSize);
    SetSize(layoutSize);
    InitLayout(*this);

    Title(kTitle);
    MaximizeBox().MinimizeBox().Sizeable();

    // The start template is awake, and so are its bounds.
    minRandSec <<= kAwakeDefaults.minSec;
    maxRandSec <<= kAwakeDefaults.maxSec;

    for (SoundSlot& slot : state.slots) {
        slot.SetFinishedCallback([this](int tag) { VoiceFinished(tag); });
        slot.SetLevels(&levels);
    }

    run.WhenAction << [this] { RunClicked(); };
    curTemplate.WhenAction << [this] { ChooseTemplate(curTemplate.GetData().value_or(std::string()), Chooser::Person); };
    about.WhenAction << [this] { AboutClicked(); };
    aboutL.NoWantFocus();
    aboutR.NoWantFocus();
    aboutL.WhenAction = [this] { AboutLClicked(); };
    aboutR.WhenAction = [this] { AboutRClicked(); };

    FillDevices();
    FillTemplates();
}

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
        WhenRunStarts();
        state.playingOnceInd = -1;
        state.pickedOnceInd = -1;
        foundNothing = false;
        if (!StartVoice(0)) {
            foundNothing = state.voiceFiles.empty();
            // Nobody watches a program left to itself: say why nothing sounds.
            if (foundNothing && leftAlone)
                AppendLog("No voice in template: " + ReadableName(curTemplate.GetData().value_or(std::string())) + "\n");
            return;
        }
        if (state.awakeMode == 1) {
            SetTimeCallback(kSecondVoiceDelayMs, [this] { DelayedStart(1); });
            SetTimeCallback(kThirdVoiceDelayMs, [this] { DelayedStart(2); });
        }
        curTemplate.SetEditable(false);
        playon.SetEditable(false);
        run.SetLabel("stop");
        WhenPlayerChanged();
        return;
    }
    run.SetLabel("run");
    playon.SetEditable(true);
    curTemplate.SetEditable(true);
    // Pending timers are left alone: each checks the running state when it fires.
    for (SoundSlot& slot : state.slots) {
        slot.Abort();
        slot.RestIfIdle();
    }
    WhenPlayerChanged();
}

void qndTallomirAPort::LeaveToItself()
{
    leftAlone = true;
    for (SoundSlot& slot : state.slots)
        slot.SetFailureReport([this](const std::string& text) { AppendLog(OneLine(text) + "\n"); });
}

void qndTallomirAPort::AppendLog(const std::string& message)
{
    text.Insert(text.GetLength(), message);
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
