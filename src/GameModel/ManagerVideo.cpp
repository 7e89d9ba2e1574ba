/*
 * Tells whether video mode is on, hands out copies of script entries by key and holds the fixed
 * stages of the intro's parade.
 */
#include "GameModel/ManagerVideo.hpp"

#include "Utils/Globals.hpp"

bool ManagerVideo::isActive() const
{
    return GLOBALS.videoMode;
}

std::optional<Record> ManagerVideo::getVideo(const std::string& key) const
{
    const Record* entry = engine::findField(tutorial_, key);
    if (!entry) {
        return std::nullopt;
    }
    return *entry;
}

const std::vector<std::vector<IntroUnit>>& ManagerVideo::introStages()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::vector<IntroUnit>> stages{
        {{"1", 0}, {"2", 0.01}, {"5", 0.1}, {"16", 0.28}, {"17", 0.33}, {"18", 0.32}},
        {{"2", 0.01}, {"3", 0.065}, {"6", 0.175}, {"10", 0.24}, {"11", 0.33}},
        {{"2", 0.01}, {"14", 0.15}, {"12", 0.205}, {"15", 0.21}, {"13", 0.27}},
    };
    return stages;
}
