/*
 * Random draws from the scripted source while one is set and otherwise from a single generator,
 * seeded from the system's random device when first used. SeedRandom restarts that generator's
 * sequence but leaves a script in place, so its effect shows only once the script is gone.
 */
#include "Random.h"

#include <random>

namespace {

// xoshiro128**: small, fast and good enough for choosing voices and waits.
class Xoshiro128 {
public:
    Xoshiro128() { Seed(std::random_device{}() | (uint64_t(std::random_device{}()) << 32)); }

    void Seed(uint64_t seed)
    {
        // splitmix64 spreads any seed over the whole state.
        for (int i = 0; i < 4; i += 2) {
            // Each pass fills two of the four words. The mixing maps different inputs to different
            // outputs, so the two passes cannot both give zero: an all-zero state would yield
            // zeros for good.
            seed += 0x9E3779B97F4A7C15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
            s[i] = uint32_t(z);
            s[i + 1] = uint32_t(z >> 32);
        }
    }

    uint32_t Next()
    {
        const uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }

private:
    // k must be 1 to 31, since shifting 32 bits by 32 is undefined.
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t s[4];
};

// Only the GUI thread draws random numbers.
Xoshiro128& Generator()
{
    static Xoshiro128 generator;
    return generator;
}

RandomSource& Script()
{
    static RandomSource script;
    return script;
}

} // namespace

uint32_t Random()
{
    if (Script())
        return Script()();
    return Generator().Next();
}

void SeedRandom(uint64_t seed) { Generator().Seed(seed); }

RandomSource SetRandomSource(RandomSource source)
{
    RandomSource previous = std::move(Script());
    Script() = std::move(source);
    return previous;
}
