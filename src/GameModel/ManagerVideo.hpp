#pragma once
// Video-recording mode: a script of manual screens by step key, used only while GLOBALS.videoMode is on.

#include <engine/record.hpp>

#include <optional>
#include <string>
#include <vector>

using engine::Record;

// One crew unit of the video intro's parade: its spacesuit id and the scale added to its own.
struct IntroUnit {
    std::string id;
    double extraScale = 0;
};

class ManagerVideo {
public:
    ManagerVideo() = default;

    // The intro's three stages of spacesuits, in the order they appear.
    static const std::vector<std::vector<IntroUnit>>& introStages();

    void startGame() { tutorial_ = Record::object(); }
    bool isActive() const;
    // A copy of the script's entry for the key; nothing when the script has none.
    std::optional<Record> getVideo(const std::string& key) const;

    const Record& tutorial() const { return tutorial_; }

private:
    Record tutorial_ = Record::object();
};
