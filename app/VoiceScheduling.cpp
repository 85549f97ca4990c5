// The window's side of the voice folders and the scheduler: thin steps that
// read the controls, call into voices/ and the slots, and write the log.

#include "qndTallomirAPort.h"

#include "Prompt.h"
#include "SchedulerInputs.h"
#include "Utf8.h"
#include "VoiceDraw.h"
#include "VoiceTemplate.h"

#include <algorithm>
#include <string>

// The device list's "none" reaches the slots as it is.
static_assert(kNoDevice == SoundSystem::kNoDevice);

namespace {

int SecondsOf(const EditMinMax<int, ConvertInt>& field, int fallback)
{
    const ConvertInt& convert = field.GetConvert();
    return FieldSeconds(field.GetText(), convert.GetMin(), convert.GetMax(), fallback);
}

// A voice's tag: the run that started it above its once-file index (-1 for
// none), handed back whole when the voice ends.
int64_t VoiceTag(uint32_t run, int32_t onceInd)
{
    return static_cast<int64_t>((uint64_t{run} << 32) | static_cast<uint32_t>(onceInd));
}

uint32_t TagRun(int64_t tag) { return static_cast<uint32_t>(static_cast<uint64_t>(tag) >> 32); }

int32_t TagOnceInd(int64_t tag) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(tag))); }

} // namespace

void qndTallomirAPort::FillTemplates()
{
    for (const std::string& folder : ListTemplateFolders())
        curTemplate.Add(folder, ReadableName(folder));
    curTemplate.SetData(kStartTemplate);
    state.voiceDir = std::string(kStartTemplate) + "/";
}

bool qndTallomirAPort::ChooseTemplate(const std::string& folder, Chooser by)
{
    // The list's own choice is its value already, whatever the listing held.
    bool known = curTemplate.GetData() == folder;
    for (int i = 0; i < curTemplate.GetCount() && !known; ++i)
        known = curTemplate.GetKey(i) == folder;
    if (!known)
        return false;
    if (by != Chooser::Schedule)
        ++personChoices;
    curTemplate.SetData(folder);
    TemplateChanged();
    WhenTemplateChosen(by);
    return true;
}

bool qndTallomirAPort::SwitchTemplate(const std::string& folder, Chooser by)
{
    if (!IsRunning())
        return ChooseTemplate(folder, by);
    Stop();
    const bool chosen = ChooseTemplate(folder, by);
    RunClicked();
    return chosen;
}

std::function<void(const std::string&)> qndTallomirAPort::FailureReportFor()
{
    if (!leftAlone)
        return {};
    return [this](const std::string& text) { AppendLog(OneLine(text) + "\n"); };
}

void qndTallomirAPort::Rescan()
{
    const bool wasMissing = folderMissing;
    folderMissing = !ScanVoiceFolder(state.voiceDir, state.voiceFiles,
                                     wasMissing ? [](const std::string&) {} : FailureReportFor());
}

void qndTallomirAPort::TemplateChanged()
{
    startScanPending = false;
    state.voiceDir = curTemplate.GetData().value_or(std::string()) + "/";
    folderMissing = !ScanVoiceFolder(state.voiceDir, state.voiceFiles, FailureReportFor());
    // What the user typed gives way to the template's own bounds.
    const TemplateMode mode = ModeForFolder(state.voiceDir);
    state.awakeMode = mode.awakeMode;
    minRandSec <<= mode.minSec;
    maxRandSec <<= mode.maxSec;
    MeasureVoicesAhead();
}

void qndTallomirAPort::MeasureVoicesAhead()
{
    std::vector<std::string> paths;
    paths.reserve(state.voiceFiles.size());
    for (const VoiceFile& voice : state.voiceFiles)
        paths.push_back(state.voiceDir + voice.name);
    levels.MeasureAhead(std::move(paths));
}

bool qndTallomirAPort::StartVoice(int k)
{
    const int32_t i = PickVoiceFile();
    if (i == -1)
        return false;
    PlayVoice(state.slots[k], i, "Started voice " + std::to_string(k) + " file: ");
    return true;
}

bool qndTallomirAPort::PlayVoice(SoundSlot& slot, int32_t i, const std::string& logLine)
{
    // A failed start may show a modal box; keep the name apart from the catalogue.
    const std::string name = state.voiceFiles[i].name;
    const bool ok = slot.PlayFile(state.voiceDir + name, VoiceTag(runNumber, state.pickedOnceInd), OutputForVoice());
    if (ok && state.pickedOnceInd != -1)
        state.playingOnceInd = state.pickedOnceInd;
    AppendLog(logLine + ReadableName(name) + "\n");
    if (ok && !slot.LevelLine().empty())
        AppendLog(slot.LevelLine());
    if (ok) {
        lastVoice = state.voiceDir + name;
        WhenPlayerChanged();
    } else if (leftAlone) {
        // No end will come to arm this chain's next wait.
        ScheduleNextVoice();
    }
    return ok;
}

bool qndTallomirAPort::StartChains()
{
    if (!StartVoice(0))
        return false;
    // Stop dropped what was still to measure; the first voice is loaded by now.
    MeasureVoicesAhead();
    if (state.awakeMode == 1) {
        runWaits.Set(kSecondVoiceDelayMs, [this] { DelayedStart(1); });
        runWaits.Set(kThirdVoiceDelayMs, [this] { DelayedStart(2); });
    }
    return true;
}

void qndTallomirAPort::DelayedStart(int k)
{
    // Never cut off a voice its slot is still playing (a voice of this run
    // started there by another chain's wait).
    if (!IsRunning() || state.awakeMode == 0 || state.slots[k].IsPlaying())
        return;
    StartVoice(k);
}

bool qndTallomirAPort::AnySlotPlaying() const
{
    for (const SoundSlot& slot : state.slots)
        if (slot.IsPlaying())
            return true;
    return false;
}

int32_t qndTallomirAPort::PickVoiceFile()
{
    const VoiceDraw draw = DrawVoiceFile(state.voiceFiles, state.playingOnceInd);
    if (draw.result == VoiceDraw::Result::Empty)
        return -1;
    state.pickedOnceInd = draw.pickedOnce;
    if (draw.result == VoiceDraw::Result::GaveUp) {
        AppendLog("No free sound slot! returning..\n");
        return -1;
    }
    AppendLog("Index found at fileind: " + std::to_string(draw.index) + "\n");
    return draw.index;
}

void qndTallomirAPort::ScheduleNextVoice()
{
    // Asleep: one voice at a time; the last one to end arms the wait.
    if (state.awakeMode == 0 && AnySlotPlaying())
        return;
    const TemplateMode defaults = DefaultsForMode(state.awakeMode);
    const int wait = WaitMs(SecondsOf(minRandSec, defaults.minSec), SecondsOf(maxRandSec, defaults.maxSec));
    AppendLog("RandomNewVoiceWait=" + std::to_string(wait) + "_msec\n");
    runWaits.Set(wait, [this] { TryNextVoice(); });
}

void qndTallomirAPort::TryNextVoice()
{
    if (!IsRunning())
        return;
    if (awaitingFolder) {
        Rescan();
        if (state.voiceFiles.empty()) {
            ScheduleNextVoice();
            return;
        }
        // Back: the run begins now, as Run would have begun it.
        awaitingFolder = false;
        if (!StartChains())
            ScheduleNextVoice();
        return;
    }
    // Asleep, one voice at a time: the sounding voice's end arms the next wait.
    if (state.awakeMode == 0 && AnySlotPlaying())
        return;
    AppendLog("Trying next voice..\n");
    const int32_t i = PickVoiceFile();
    if (i == -1) {
        AppendLog("  ..no free voice file, returning!\n");
        return;
    }
    SoundSlot* idle = nullptr;
    for (SoundSlot& slot : state.slots) {
        if (!slot.IsPlaying()) {
            idle = &slot;
            break;
        }
    }
    // Every slot sounds: this chain ends, the draw (and a once-file it took) stands.
    if (!idle)
        return;
    PlayVoice(*idle, i, "Started playing file: ");
}

void qndTallomirAPort::VoiceFinished(int64_t tag)
{
    // May run on an audio thread: hand everything to the interface thread.
    PostCallback([this, tag] {
        // The tag names no slot; whichever has gone quiet is closed.
        for (SoundSlot& slot : state.slots)
            slot.RestIfIdle();
        // A voice that a Stop cut ended its chain with its run.
        if (TagRun(tag) != runNumber)
            return;
        if (TagOnceInd(tag) == state.playingOnceInd)
            state.playingOnceInd = -1;
        if (IsRunning())
            ScheduleNextVoice();
    });
}

int qndTallomirAPort::PlayOnDevice() const
{
    std::vector<std::string> keys;
    for (int i = 0; i < playon.GetCount(); ++i)
        keys.push_back(playon.GetKey(i));
    return DeviceNumber(playon.GetData(), keys);
}
