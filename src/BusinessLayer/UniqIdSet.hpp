#pragma once
// The uniqIds of every live object, counted: an id read from a save may be held twice (a ship rebuilt while
// the old one still lives), so it is free again only when its last holder goes.

#include <cstdint>
#include <string>
#include <unordered_map>

class UniqIdSet {
public:
    // uniqIds are the text of a whole number from 1 to kMaxId.
    static constexpr int64_t kMaxId = 30000;

    void claim(const std::string& uniqId);
    void release(const std::string& uniqId);
    // A fresh id no live object holds, already claimed. Only when all kMaxId are taken does it hand out a
    // taken one (with a console line).
    std::string drawFresh();

    size_t count(const std::string& uniqId) const;
    // Distinct ids held.
    size_t size() const { return counts_.size(); }

private:
    std::unordered_map<std::string, size_t> counts_;
};
