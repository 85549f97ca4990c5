#pragma once
// The About essays' sentence on where the voices home is, as each system's
// users know it: a part for each platform, chosen by the build.

extern const char* const VoicesHomeSlovenian;
extern const char* const VoicesHomeEnglish;
