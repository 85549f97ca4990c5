#pragma once
// Where the voices home is, as each system's users know it (the About essays'
// sentence, the help's few words).

extern const char* const VoicesHomeSlovenian;
extern const char* const VoicesHomeEnglish;
extern const char* const VoicesHomeInUsage;
