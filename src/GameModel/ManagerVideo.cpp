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
