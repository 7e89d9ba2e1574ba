#pragma once
// One step of the tutorial script: the holes, texts and pointing hand that the tutorial mask draws over a screen.

#include <engine/record.hpp>

#include <optional>
#include <string>
#include <vector>

using engine::Record;

// What a step's positions are measured against: the content size and the screen's origin offset.
struct TutorialScreen {
    double width = 1334;
    double height = 750;
    double originX = 0;
    double originY = 0;
};

// A length of the script: a number, or "screenW/2" / "screenH/2" (optionally with a leading "-").
struct TutorialLength {
    double number = 0;
    // How many half content widths or heights the length is (the number is then unused).
    double halfWidths = 0;
    double halfHeights = 0;

    // Nothing for a value that is neither a number nor one of the two texts.
    static std::optional<TutorialLength> fromRecord(const Record& value);
    double resolve(const TutorialScreen& screen) const;
};

// A position relative to the centre of the screen; originX/originY add that multiple of the origin offset.
struct TutorialPoint {
    TutorialLength x;
    TutorialLength y;
    double originX = 0;
    double originY = 0;

    double resolveX(const TutorialScreen& screen) const { return x.resolve(screen) + originX * screen.originX; }
    double resolveY(const TutorialScreen& screen) const { return y.resolve(screen) + originY * screen.originY; }
};

struct TutorialTitle {
    // Text key, shown through LOC.
    std::string text;
    TutorialPoint pos;
};

struct TutorialCircle {
    TutorialPoint coord;
    TutorialLength r;
    std::string callbackKey;
};

struct TutorialRect {
    TutorialPoint coord;
    TutorialLength w;
    TutorialLength h;
    std::string callbackKey;
    // The whole screen is one hole with this key.
    bool fullscreen = false;
};

struct TutorialHand {
    TutorialPoint pos_1;
    std::optional<TutorialPoint> pos_2;
    std::optional<TutorialPoint> pos_3;
    bool tapanimation = false;
    // Extra milliseconds before the hand leaves pos_1.
    double delay = 0;
    // Milliseconds of the move to pos_2.
    double customSpeed = 1000;
};

struct TutorialStep {
    std::string id;
    std::vector<TutorialTitle> titles;
    std::vector<TutorialCircle> circles;
    std::vector<TutorialRect> rects;
    std::optional<TutorialHand> hand;
    // The step as the script holds it.
    Record data;

    // The step of a script entry; nothing when the entry is no record. Malformed parts are left out with one
    // console line.
    static std::optional<TutorialStep> fromRecord(const std::string& id, const Record& entry);
    // The same without the console line; the problems found are appended to `problems`.
    static std::optional<TutorialStep> fromRecord(const std::string& id, const Record& entry,
                                                  std::vector<std::string>& problems);
};
