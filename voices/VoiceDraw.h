#pragma once
// The random draw of the next voice from a catalogue: never the file drawn
// just before while another can be taken, each once-file at most once per
// scan, never two once-files at a time.

#include "VoiceFile.h"

#include <cstdint>
#include <vector>

// The index of the latest successful draw (and, during a draw, of the latest
// rejected candidate). Process-wide and never reset, so the first draw from a
// new catalogue or a new run still avoids the file drawn last.
extern int32_t lastFileInd;

// A draw gives up at this many rejections of a used once-file.
inline constexpr int kMaxUsedOnceRejections = 80;

// A number in [0, n) from the toolkit's generator: the 32-bit value read as
// signed, the remainder of its magnitude by n. n must be above 0.
uint32_t RandomBelow(uint32_t n);

struct VoiceDraw {
    enum class Result { Empty, Found, GaveUp };
    Result result = Result::Empty;
    int32_t index = -1;       // the entry drawn when Found, else -1
    int32_t pickedOnce = -1;  // that entry when it is a once-file (now used up), else -1
};

// Draws an entry of files; playingOnceInd is the once-file sounding, or -1.
// A once-file drawn is marked used at once.
VoiceDraw DrawVoiceFile(std::vector<VoiceFile>& files, int32_t playingOnceInd);
