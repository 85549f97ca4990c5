#pragma once
// What the scheduler keeps between its steps: the three sound slots, the
// chosen template's folder, catalogue and mode, and the once-file indexes.

#include "SoundSlot.h"
#include "VoiceFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The window owns it and only the window's scheduler steps change it; every
// other reader gets it const.
struct SchedulerState {
    std::array<SoundSlot, 3> slots;
    int32_t playingOnceInd = -1;  // the once-file sounding, or -1
    int32_t pickedOnceInd = -1;   // the once-file of the latest draw, or -1
    int32_t awakeMode = 1;
    std::string voiceDir;
    std::vector<VoiceFile> voiceFiles;
};
