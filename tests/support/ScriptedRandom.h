#pragma once
// Replaces the toolkit's random numbers with a script for the life of a test
// and counts how many were drawn.

#include "Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<uint32_t> values) : values(std::move(values))
    {
        previous = SetRandomSource([this] {
            if (drawn >= this->values.size()) {
                ADD_FAILURE() << "random script exhausted after " << drawn << " values";
                return uint32_t(drawn++);
            }
            return this->values[drawn++];
        });
    }
    ~ScriptedRandom() { SetRandomSource(std::move(previous)); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    size_t Drawn() const { return drawn; }

private:
    std::vector<uint32_t> values;
    size_t drawn = 0;
    RandomSource previous;
};
