#pragma once
// The program's pseudo-random numbers: 32-bit values, seeded on first use.

#include <cstdint>
#include <functional>

uint32_t Random();

// Tests make draws repeatable with a seed, or script the values outright.
void SeedRandom(uint64_t seed);
using RandomSource = std::function<uint32_t()>;
RandomSource SetRandomSource(RandomSource source);  // empty restores the generator
