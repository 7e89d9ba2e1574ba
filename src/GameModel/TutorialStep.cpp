/*
 * Decodes one step of the tutorial script into typed titles, circles, rects and a hand. The script
 * is read leniently: a bad value falls back to a default or drops its item, and a text naming the
 * place is added to a shared list of problems. The shorter TutorialStep::fromRecord logs that list
 * as one line. Lengths may be tied to the screen size, so they stay symbolic until resolve gets a
 * screen.
 */
#include "GameModel/TutorialStep.hpp"

#include <engine/log.hpp>

#include <cmath>

namespace {

using Problems = std::vector<std::string>;

// A missing field gives a default length silently; a field that is present but unreadable, null
// included, gives the same length and a problem.
TutorialLength readLength(const Record& record, const char* key, const std::string& where, Problems& problems)
{
    const Record* value = engine::findField(record, key);
    if (!value) {
        return {};
    }
    if (auto length = TutorialLength::fromRecord(*value)) {
        return *length;
    }
    problems.push_back(where + "." + key + " is no length");
    return {};
}

// Unlike readLength, this treats null as missing. Text that holds a number is accepted through
// TutorialLength, but "screenW/2" is refused, since its value is not known before there is a
// screen.
double readNumber(const Record& record, const char* key, double fallback, const std::string& where, Problems& problems)
{
    const Record* value = engine::findField(record, key);
    if (!value || value->is_null()) {
        return fallback;
    }
    if (value->is_number() || value->is_string()) {
        if (auto length = TutorialLength::fromRecord(*value);
            length && length->halfWidths == 0 && length->halfHeights == 0) {
            return length->number;
        }
    }
    problems.push_back(where + "." + key + " is no number");
    return fallback;
}

TutorialPoint readPoint(const Record& record, const std::string& where, Problems& problems)
{
    TutorialPoint point;
    if (!record.is_object()) {
        problems.push_back(where + " is no record");
        return point;
    }
    point.x = readLength(record, "x", where, problems);
    point.y = readLength(record, "y", where, problems);
    point.originX = readNumber(record, "originX", 0, where, problems);
    point.originY = readNumber(record, "originY", 0, where, problems);
    return point;
}

// The entries of a list field; a missing list is empty, anything else that is no list is a problem.
const Record& listField(const Record& entry, const char* key, const std::string& where, Problems& problems)
{
    // Static because a reference to it is returned. In the other case the reference leads into
    // entry, which must outlive its use.
    static const Record empty = Record::array();
    const Record* list = engine::findField(entry, key);
    if (!list || list->is_null()) {
        return empty;
    }
    if (!list->is_array()) {
        problems.push_back(where + "." + key + " is no list");
        return empty;
    }
    return *list;
}

} // namespace

// A number fills the number field; "screenW/2" and "screenH/2", each with an optional leading
// minus, fill the count of half widths or half heights with 1 or -1.
std::optional<TutorialLength> TutorialLength::fromRecord(const Record& value)
{
    TutorialLength length;
    if (value.is_number()) {
        length.number = value.get<double>();
        return std::isfinite(length.number) ? std::optional(length) : std::nullopt;
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::string_view text = value.get_ref<const std::string&>();
    // The whole text is tried as a number before a minus is taken off. After that only the two
    // screen words count, so "-abc" gives nothing.
    if (auto number = engine::textToNumber(text)) {
        length.number = *number;
        return length;
    }
    double sign = 1;
    if (!text.empty() && text.front() == '-') {
        sign = -1;
        text.remove_prefix(1);
    }
    if (text == "screenW/2") {
        length.halfWidths = sign;
        return length;
    }
    if (text == "screenH/2") {
        length.halfHeights = sign;
        return length;
    }
    return std::nullopt;
}

// The number counts only when both half counts are zero. On a screen 800 wide, "-screenW/2" has
// halfWidths -1 and gives -1 * 800 / 2 = -400.
double TutorialLength::resolve(const TutorialScreen& screen) const
{
    if (halfWidths != 0 || halfHeights != 0) {
        return halfWidths * screen.width / 2 + halfHeights * screen.height / 2;
    }
    return number;
}

std::optional<TutorialStep> TutorialStep::fromRecord(const std::string& id, const Record& entry)
{
    Problems problems;
    auto step = fromRecord(id, entry, problems);
    // Logged whether or not a step came out, so an entry that is no record leaves a line as well.
    if (!problems.empty()) {
        std::string line = "tutorial step " + id + ": ignored ";
        for (size_t i = 0; i < problems.size(); ++i) {
            line += (i ? "; " : "") + problems[i];
        }
        engine::logLine(line);
    }
    return step;
}

// Only an entry that is no record gives nothing. A bad title, circle, rect or hand is left out
// alone and the rest of the step survives, so a step may come back with empty lists.
std::optional<TutorialStep> TutorialStep::fromRecord(const std::string& id, const Record& entry,
                                                     std::vector<std::string>& problems)
{
    if (!entry.is_object()) {
        problems.push_back("the step is no record");
        return std::nullopt;
    }
    TutorialStep step;
    step.id = id;
    step.data = entry;

    const Record& titles = listField(entry, "titles", "titles", problems);
    for (size_t i = 0; i < titles.size(); ++i) {
        // The index is the one in the script, not in step.titles: if titles[0] is dropped, the
        // next problem still says titles[1].
        const std::string where = "titles[" + std::to_string(i) + "]";
        const Record& title = titles[i];
        const Record* text = engine::findField(title, "text");
        if (!text || !text->is_string()) {
            problems.push_back(where + " has no text key");
            continue;
        }
        TutorialTitle item;
        item.text = text->get<std::string>();
        // A title without a position is kept at the default point and is no problem.
        if (const Record* pos = engine::findField(title, "pos")) {
            item.pos = readPoint(*pos, where + ".pos", problems);
        }
        step.titles.push_back(std::move(item));
    }

    const Record& circles = listField(entry, "circles", "circles", problems);
    for (size_t i = 0; i < circles.size(); ++i) {
        const std::string where = "circles[" + std::to_string(i) + "]";
        const Record* coord = engine::findField(circles[i], "coord");
        if (!coord || !coord->is_object()) {
            problems.push_back(where + " has no coord");
            continue;
        }
        TutorialCircle circle;
        circle.coord = readPoint(*coord, where + ".coord", problems);
        // The radius sits inside "coord" beside x and y, while callbackKey belongs to the circle
        // record itself.
        circle.r = readLength(*coord, "r", where + ".coord", problems);
        circle.callbackKey = engine::getString(circles[i], "callbackKey");
        step.circles.push_back(std::move(circle));
    }

    const Record& rects = listField(entry, "rects", "rects", problems);
    for (size_t i = 0; i < rects.size(); ++i) {
        const std::string where = "rects[" + std::to_string(i) + "]";
        const Record* coord = engine::findField(rects[i], "coord");
        TutorialRect rect;
        rect.fullscreen = engine::getBool(rects[i], "fullscreen");
        if (coord && coord->is_object()) {
            rect.coord = readPoint(*coord, where + ".coord", problems);
            rect.w = readLength(*coord, "w", where + ".coord", problems);
            rect.h = readLength(*coord, "h", where + ".coord", problems);
        } else if (!rect.fullscreen) {
            problems.push_back(where + " has no coord");
            continue;
        }
        rect.callbackKey = engine::getString(rects[i], "callbackKey");
        step.rects.push_back(std::move(rect));
    }

    if (const Record* hand = engine::findField(entry, "hand"); hand && !hand->is_null()) {
        const Record* first = engine::findField(*hand, "pos_1");
        // Only pos_1 is required. If it is present but no record, the hand is kept at the default
        // point and readPoint reports the problem.
        if (!first) {
            problems.push_back("hand has no pos_1");
        } else {
            TutorialHand h;
            h.pos_1 = readPoint(*first, "hand.pos_1", problems);
            // pos_2 and pos_3 are read independently, so the hand may have the third point without
            // the second.
            if (const Record* second = engine::findField(*hand, "pos_2")) {
                h.pos_2 = readPoint(*second, "hand.pos_2", problems);
            }
            if (const Record* third = engine::findField(*hand, "pos_3")) {
                h.pos_3 = readPoint(*third, "hand.pos_3", problems);
            }
            h.tapanimation = engine::getBool(*hand, "tapanimation");
            h.delay = readNumber(*hand, "delay", 0, "hand", problems);
            h.customSpeed = readNumber(*hand, "customSpeed", 1000, "hand", problems);
            step.hand = std::move(h);
        }
    }
    return step;
}
