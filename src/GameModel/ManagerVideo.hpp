#pragma once
// Video-recording mode: a script of manual screens by step key, used only while GLOBALS.videoMode is on.

#include <engine/record.hpp>

#include <optional>
#include <string>

using engine::Record;

class ManagerVideo {
public:
    ManagerVideo() = default;

    void startGame() { tutorial_ = Record::object(); }
    bool isActive() const;
    // A copy of the script's entry for the key; nothing when the script has none.
    std::optional<Record> getVideo(const std::string& key) const;

    const Record& tutorial() const { return tutorial_; }

private:
    Record tutorial_ = Record::object();
};
