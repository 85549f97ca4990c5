// The window's side of the voice folders and the scheduler: thin steps that
// read the controls, call into voices/ and the slots, and write the log.

#include "qndTallomirAPort.h"

#include "SchedulerInputs.h"
#include "Utf8.h"
#include "VoiceDraw.h"
#include "VoiceTemplate.h"

#include <string>

// The device list's "none" reaches the slots as it is.
static_assert(kNoDevice == SoundSystem::kNoDevice);

namespace {

int SecondsOf(const EditMinMax<int, ConvertInt>& field, int fallback)
{
    const ConvertInt& convert = field.GetConvert();
    return FieldSeconds(field.GetText(), convert.GetMin(), convert.GetMax(), fallback);
}

} // namespace

void qndTallomirAPort::FillTemplates()
{
    for (const std::string& folder : ListTemplateFolders())
        curTemplate.Add(folder, ReadableName(folder));
    curTemplate.SetData(kStartTemplate);
    state.voiceDir = std::string(kStartTemplate) + "/";
    ScanVoiceFolder(state.voiceDir, state.voiceFiles);
}

bool qndTallomirAPort::ChooseTemplate(const std::string& folder, Chooser by)
{
    // The list's own choice is its value already, whatever the listing held.
    bool known = curTemplate.GetData() == folder;
    for (int i = 0; i < curTemplate.GetCount() && !known; ++i)
        known = curTemplate.GetKey(i) == folder;
    if (!known)
        return false;
    if (by == Chooser::Person)
        ++personChoices;
    curTemplate.SetData(folder);
    TemplateChanged();
    return true;
}

void qndTallomirAPort::TemplateChanged()
{
    state.voiceDir = curTemplate.GetData().value_or(std::string()) + "/";
    ScanVoiceFolder(state.voiceDir, state.voiceFiles);
    // What the user typed gives way to the template's own bounds.
    const TemplateMode mode = ModeForFolder(state.voiceDir);
    state.awakeMode = mode.awakeMode;
    minRandSec <<= mode.minSec;
    maxRandSec <<= mode.maxSec;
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
    const bool ok = slot.PlayFile(state.voiceDir + name, state.pickedOnceInd, PlayOnDevice());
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

void qndTallomirAPort::DelayedStart(int k)
{
    // A delayed start left from an earlier awake run must neither sound beside
    // an asleep run's voice nor cut off the voice its slot is playing.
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
    SetTimeCallback(wait, [this] { TryNextVoice(); });
}

void qndTallomirAPort::TryNextVoice()
{
    if (!IsRunning())
        return;
    // Asleep, a wait left from before a Stop may end while the new run's voice
    // sounds: that voice's end arms the next wait.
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

void qndTallomirAPort::VoiceFinished(int32_t tag)
{
    // May run on an audio thread: hand everything to the interface thread.
    PostCallback([this, tag] {
        // The tag names no slot; whichever has gone quiet is closed.
        for (SoundSlot& slot : state.slots)
            slot.RestIfIdle();
        if (tag == state.playingOnceInd)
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
