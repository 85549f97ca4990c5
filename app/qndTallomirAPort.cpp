#include "qndTallomirAPort.h"
#include "AboutTexts.h"
#include "FindFile.h"
#include "OutputWatch.h"
#include "Prompt.h"
#include "SoundSystem.h"
#include "Utf8.h"
#include "VoiceTemplate.h"

#include <algorithm>
#include <string>

qndTallomirAPort::qndTallomirAPort(StartScan scan)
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
        slot.SetFinishedCallback([this](int64_t tag) { VoiceFinished(tag); });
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
    if (scan == StartScan::WhileAwake)
        TemplateChanged();
    else
        startScanPending = true;
}

qndTallomirAPort::~qndTallomirAPort() = default;

void qndTallomirAPort::FillDevices()
{
    const std::optional<Output> chosen = ChosenOutput();
    const SoundSystem& sound = SoundSystem::Get();
    outputs = OutputEntries(sound.GetOutputs(), chosen ? &*chosen : nullptr);
    playon.ClearList();
    for (const Output& output : outputs)
        playon.Add(std::to_string(output.device), output.text);
    // Nothing chosen yet: the default, as at a first start.
    const auto same = [&](const Output& output) {
        return chosen ? output.name == chosen->name : output.device == sound.GetDefaultOutputDevice();
    };
    const auto entry = std::find_if(outputs.begin(), outputs.end(), same);
    if (entry != outputs.end())
        playon.SetData(std::to_string(entry->device));
}

std::optional<Output> qndTallomirAPort::ChosenOutput() const
{
    const std::optional<std::string>& key = playon.GetData();
    for (const Output& output : outputs)
        if (key == std::to_string(output.device))
            return output;
    return std::nullopt;
}

std::string qndTallomirAPort::ChosenOutputName() const
{
    const std::optional<Output> chosen = ChosenOutput();
    return chosen ? chosen->name : std::string();
}

bool qndTallomirAPort::ChooseOutput(const std::string& name)
{
    const Output* output = FindOutput(outputs, name);
    if (!output || output->device == kAwayDevice)
        return false;
    playon.SetData(std::to_string(output->device));
    return true;
}

void qndTallomirAPort::ChooseOutputAtStart(const std::string& name)
{
    if (ChooseOutput(name))
        return;
    AppendLog("Output not found, playing on the default one: " + ReadableName(name) + "\n");
    playon.SetData(std::to_string(SoundSystem::Get().GetDefaultOutputDevice()));
}

void qndTallomirAPort::FollowOutputs()
{
    outputWatch = std::make_unique<OutputWatch>([this] { PostCallback([this] { OutputsChanged(); }); });
    // PortAudio has just read its list: only the server's sinks may be new.
    FillDevices();
}

void qndTallomirAPort::OutputsChanged()
{
    for (SoundSlot& slot : state.slots)
        slot.RestIfIdle();
    if (!SoundSystem::Get().Refresh()) {
        if (!std::exchange(outputsRetryArmed, true))
            SetTimeCallback(kOutputsRetryMs, [this] {
                outputsRetryArmed = false;
                OutputsChanged();
            });
        return;
    }
    FillDevices();
}

int qndTallomirAPort::OutputForVoice()
{
    const int device = PlayOnDevice();
    const std::optional<Output> chosen = ChosenOutput();
    if (!chosen)
        return device;
    for (const Output& present : SoundSystem::Get().GetOutputs()) {
        if (present.name != chosen->name)
            continue;
        if (awayOutput == chosen->name)
            AppendLog("Output back, playing on it again: " + ReadableName(chosen->description) + "\n");
        awayOutput.reset();
        return present.device;
    }
    if (awayOutput != chosen->name)
        AppendLog("Output gone, playing on the default one: " + ReadableName(chosen->description) + "\n");
    awayOutput = chosen->name;
    return SoundSystem::Get().GetDefaultOutputDevice();
}

bool qndTallomirAPort::IsRunning() const { return run.GetLabel() != "run"; }

void qndTallomirAPort::RunClicked()
{
    if (IsRunning()) {
        Stop();
        return;
    }
    WhenRunStarts();
    state.playingOnceInd = -1;
    state.pickedOnceInd = -1;
    foundNothing = false;
    // Nobody comes to choose the template again: the folder may be back, or
    // gone since it was read.
    if (leftAlone && (state.voiceFiles.empty() || !FindFile(state.voiceDir + "/*")))
        Rescan();
    if (!StartChains()) {
        if (!leftAlone || !folderMissing) {
            foundNothing = state.voiceFiles.empty();
            // Nobody watches a program left to itself: say why nothing sounds.
            if (foundNothing && leftAlone)
                AppendLog("No voice in template: " + ReadableName(curTemplate.GetData().value_or(std::string())) + "\n");
            return;
        }
        // The folder is away (a drive unplugged, a sync under way): the run
        // begins all the same and looks for it after each wait.
        awaitingFolder = true;
        ScheduleNextVoice();
    }
    curTemplate.SetEditable(false);
    playon.SetEditable(false);
    run.SetLabel("stop");
    WhenPlayerChanged();
}

void qndTallomirAPort::Stop()
{
    // The run's waits and delayed starts end with it, and the ends of the
    // voices cut here belong to it: the next run starts its own chains only.
    runWaits.KillAll();
    levels.StopMeasuringAhead();
    ++runNumber;
    awaitingFolder = false;
    run.SetLabel("run");
    playon.SetEditable(true);
    curTemplate.SetEditable(true);
    for (SoundSlot& slot : state.slots)
        slot.Release();
    WhenPlayerChanged();
}

TemplateList qndTallomirAPort::Templates() const
{
    TemplateList list{{}, curTemplate.GetData()};
    for (int i = 0; i < curTemplate.GetCount(); ++i)
        list.entries.push_back({curTemplate.GetKey(i), curTemplate.GetValue(i)});
    return list;
}

void qndTallomirAPort::LeaveToItself()
{
    leftAlone = true;
    for (SoundSlot& slot : state.slots)
        slot.SetFailureReport(FailureReportFor());
}

void qndTallomirAPort::AppendLog(const std::string& message)
{
    text.Insert(text.GetLength(), message);
    text.ScrollToEnd();
    WhenLogLine(message);
}

void qndTallomirAPort::AboutClicked() { PromptOK(AboutTextSlovenian); }

void qndTallomirAPort::AboutLClicked()
{
    // A value that matches no case clears the mark: the switch acts as a button.
    aboutL <<= 1;
    PromptOK(AboutTextEnglish);
}

void qndTallomirAPort::AboutRClicked() { aboutR <<= 1; }
