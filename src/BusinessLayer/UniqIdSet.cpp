/*
 * Counts the holders of each id and draws random free ids. An id is in the map exactly while its
 * count is above zero, so presence alone means taken, and each claim or draw needs its own
 * release.
 */
#include "BusinessLayer/UniqIdSet.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/record.hpp>

#include <vector>

void UniqIdSet::claim(const std::string& uniqId)
{
    ++counts_[uniqId];
}

void UniqIdSet::release(const std::string& uniqId)
{
    auto found = counts_.find(uniqId);
    if (found == counts_.end()) {
        return;
    }
    // Erasing at zero keeps that rule and means the unsigned count is never decremented below
    // zero.
    if (--found->second == 0) {
        counts_.erase(found);
    }
}

size_t UniqIdSet::count(const std::string& uniqId) const
{
    auto found = counts_.find(uniqId);
    return found == counts_.end() ? 0 : found->second;
}

std::string UniqIdSet::drawFresh()
{
    // Random draws find a free id at once while the set is far from full.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string id = engine::numberToText(engine::random(1, kMaxId));
        if (!counts_.count(id)) {
            claim(id);
            return id;
        }
    }
    // After 64 misses the free ids are listed, so one is found even if just one of the 30000 is
    // left.
    std::vector<int64_t> free;
    for (int64_t n = 1; n <= kMaxId; ++n) {
        if (!counts_.count(engine::numberToText(n))) {
            free.push_back(n);
        }
    }
    std::string id;
    if (free.empty()) {
        engine::logLine("uniqId: all ids are taken, one is shared");
        id = engine::numberToText(engine::random(1, kMaxId));
    } else {
        id = engine::numberToText(free[static_cast<size_t>(engine::random(0, static_cast<int64_t>(free.size()) - 1))]);
    }
    // A shared id now has a count of at least 2, so one release does not free it.
    claim(id);
    return id;
}
