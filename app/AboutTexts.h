#pragma once
// The two About essays, each with the plain-text marker in front.

extern const char* const AboutTextSlovenian;
extern const char* const AboutTextEnglish;
