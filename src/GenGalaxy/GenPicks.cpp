/*
 * Draws a random list element and returns a pointer into the caller's list, which must outlive it.
 */
#include "GenGalaxy/GenPicks.hpp"

#include <engine/random.hpp>

const Record* genPick(const Record& list)
{
    if (!list.is_array() || list.empty()) {
        return nullptr;
    }
    return &list[static_cast<size_t>(engine::random(1, static_cast<int64_t>(list.size())) - 1)];
}
