#pragma once
// What the system's sound back ends need before PortAudio starts: a part
// for each platform, chosen by the build (alsa/ on Linux, none/ on Windows).

// Quiets the back ends' noise and names the program's streams for the mixer.
// False when PortAudio must not be started: the machine cannot play, and
// starting it would do harm.
bool PrepareSoundBackends();
