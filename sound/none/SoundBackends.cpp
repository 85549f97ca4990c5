#include "SoundBackends.h"

// Windows' MME host API prints nothing, and a GUI program there has no
// console: no noise to silence, no configuration to check.
bool PrepareSoundBackends() { return true; }
