#include "VoiceDraw.h"

#include "Random.h"

int32_t lastFileInd = -1;

uint32_t RandomBelow(uint32_t n)
{
    const int32_t value = static_cast<int32_t>(Random());
    // The magnitude as unsigned, so that INT32_MIN is 2^31 and not an overflow.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return magnitude % n;
}

namespace {

// True while a once-file other than candidate is sounding. A sounding
// once-file is always marked used, so checking that keeps the draw finite
// even if playingOnceInd were ever stale: it then holds nothing back.
bool OtherOnceSounding(const std::vector<VoiceFile>& files, int32_t playingOnceInd, int32_t candidate)
{
    if (playingOnceInd < 0 || playingOnceInd == candidate)
        return false;
    if (static_cast<size_t>(playingOnceInd) >= files.size())
        return false;
    return files[playingOnceInd].once == kOnceUsed;
}

// True when entry i would be accepted as it stands.
bool Playable(const std::vector<VoiceFile>& files, int32_t playingOnceInd, int32_t i)
{
    const int32_t once = files[i].once;
    return once == kOrdinaryVoice || (once == kOnceUnplayed && !OtherOnceSounding(files, playingOnceInd, i));
}

bool AnotherPlayable(const std::vector<VoiceFile>& files, int32_t playingOnceInd, int32_t previous)
{
    for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i)
        if (i != previous && Playable(files, playingOnceInd, i))
            return true;
    return false;
}

} // namespace

VoiceDraw DrawVoiceFile(std::vector<VoiceFile>& files, int32_t playingOnceInd)
{
    VoiceDraw draw;
    const uint32_t n = static_cast<uint32_t>(files.size());
    if (n == 0)
        return draw;

    // A rejected candidate becomes lastFileInd, so after a rejection the file
    // drawn before could come up again; it is held back too while any other
    // file could be taken. Only when it is the one file left may it repeat.
    const int32_t previous = lastFileInd;
    const bool avoidPrevious = n > 1 && AnotherPlayable(files, playingOnceInd, previous);

    int32_t r = static_cast<int32_t>(RandomBelow(n));
    int rejections = 0;
    for (;;) {
        // With one entry there is nothing else to take, so it may repeat.
        while (n > 1 && (r == lastFileInd || (avoidPrevious && r == previous)))
            r = static_cast<int32_t>(RandomBelow(n));

        const int32_t once = files[r].once;
        if (once == kOnceUsed) {
            if (++rejections >= kMaxUsedOnceRejections) {
                draw.result = VoiceDraw::Result::GaveUp;
                return draw;
            }
            lastFileInd = r;
            continue;
        }
        // Once-files never overlap; this rejection is not counted.
        if (once == kOnceUnplayed && OtherOnceSounding(files, playingOnceInd, r)) {
            lastFileInd = r;
            continue;
        }
        break;
    }

    if (files[r].once == kOnceUnplayed) {
        // Used up now, even if its start fails or no slot is free for it.
        files[r].once = kOnceUsed;
        draw.pickedOnce = r;
    }
    draw.result = VoiceDraw::Result::Found;
    draw.index = r;
    lastFileInd = r;
    return draw;
}
