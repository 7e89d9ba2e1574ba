/*
 * Turns result records into windows that appear, wait and close by themselves, while later
 * requests of the same kind wait their turn. A toast record goes into its kind's queue; if it is
 * alone there, its window is built and a timer started, and that timer hides the window, drops the
 * record and puts up the next one. The head stays in its queue until its hide begins, so a
 * non-empty queue means the chain is running and must not be started again. Banners follow the
 * same scheme, driven by transition callbacks instead of timers. The shared state sits in one
 * object, which a reset empties before a new run.
 */
#include "Utils/gameui/ResultPopups.hpp"

#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/files.hpp>
#include <engine/runtime.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include <algorithm>
#include <deque>
#include <memory>

namespace gameui {

namespace {

// Picks the queue, the layout and the time on screen: result and battleView share buildLine,
// resource goes to buildColumn. Banners have a path of their own and no value here.
enum class Toast { result, battleView, resource };

// The drift of a toast that flies away: where it started and when.
struct Drift {
    float x = 0, y = 0;
    // The clock time at which the motion begins, so the delay is already added. A hide before that
    // moment gives a negative elapsed time, which hideToast clamps to 0.
    double startMs = 0;
};
constexpr double kDriftDelayMs = 1000;
constexpr double kDriftMs = 2000;
// the one-line toasts: the room left and right of their items, their least height, the narrowest wrapped text
constexpr float kLineMargin = 30;
constexpr float kLineHeight = 80;
constexpr float kMinWrapWidth = 200;

// What is on screen for the head of a queue, so a reset can take it away.
struct Shown {
    // Doubles as the success flag of showHead: set means the head is up, empty means it had
    // nothing to show.
    WindowPtr window;
    // Stays at its default for the banner, whose timing comes from transitions.
    engine::Timer timer;
};

struct Queues {
    std::deque<ResultInfo> result, battleView, resource;
    std::deque<AchievementEntry> banners;
    Shown resultShown, battleViewShown, resourceShown, bannerShown;
    // Kept through resetResultQueues; listenForResultEvents removes these before it registers
    // again, so a second call does not make one event show twice.
    std::vector<engine::ListenerId> listeners;
};

Queues& queues()
{
    // Built on first use, so it does not depend on the initialization order of statics elsewhere.
    static Queues q;
    return q;
}

std::deque<ResultInfo>& queueOf(Toast kind)
{
    Queues& q = queues();
    return kind == Toast::result ? q.result : kind == Toast::battleView ? q.battleView : q.resource;
}

Shown& shownOf(Toast kind)
{
    Queues& q = queues();
    return kind == Toast::result ? q.resultShown : kind == Toast::battleView ? q.battleViewShown : q.resourceShown;
}

engine::Group& rootGroup()
{
    // Looked up at each call, so a group set in GLOBALS later is used by the next window.
    return GLOBALS.group ? *GLOBALS.group : engine::displayRoot();
}

// The record's group while it still stands on the stage; the root group otherwise.
engine::Group& groupOf(const std::shared_ptr<engine::Group>& group)
{
    return group && !group->isRemoved() ? *group : rootGroup();
}

std::optional<double> valueOf(const Resource& resource)
{
    // Empty when the value does not read as a number. Callers that only choose a layout take 0
    // instead; buildLine needs the difference, since it drops a true 0 but keeps a worded value.
    return engine::readNumber(resource.getValue());
}

bool hasIcon(const Resource& resource)
{
    const ResourceType* type = resource._resourceType;
    return type && type->infoView && !type->infoView->icon.empty();
}

// wrapped at `width` when one is given
ui::TextObjectPtr textItem(const std::string& text, engine::Group* group, std::optional<float> width = std::nullopt)
{
    ui::TextParams params;
    params.text = text;
    params.size = 28;
    params.font = pFont.textFont;
    // Anchored at the left, so x is where the text begins; both layouts place their items on that
    // basis.
    params.align = {0, 0.5f};
    params.width = width;
    params.group = group;
    return ui::createText(params);
}

PriceObjectPtr iconRow(const Resource& resource, engine::Group* group, bool hideGains)
{
    PriceObjectParams params;
    params.prices = {resource};
    params.w = 0;
    params.h = 40;
    params.group = group;
    params.priceViewOptions.priceViewParamsView = "infoView";
    params.priceViewOptions.priceTextColor = pColor.main;
    // Passes the choice to hide gains on to the price object, as lineAmount applies it to
    // resources without an icon.
    params.priceViewOptions.showQuestResourcesResult = hideGains;
    return createPriceObject(params);
}

// Moves what a group holds so its box starts at x = 0.
void startAtZero(engine::DisplayObject& object)
{
    const engine::Bounds box = object.localBounds();
    // Bounds with xMin above xMax hold no extent and are left alone. Otherwise a box from -20 to
    // 45 moves the object 20 to the right.
    if (box.xMin <= box.xMax) {
        object.x -= box.xMin;
    }
}

// The amount before a resource's title in a one-line toast.
std::string lineAmount(const Resource& resource, bool hideGains)
{
    const Record value = resource.getValue();
    if (value.is_null()) {
        return {};
    }
    const std::optional<double> number = engine::readNumber(value);
    // A value that is no number, such as a word, is shown as it stands and without a sign.
    if (!number) {
        return engine::asString(value);
    }
    // Hiding concerns gains alone: 5 gives "+5", or nothing with hideGains, while a loss is shown
    // in both cases.
    if (*number > 0) {
        return hideGains ? std::string() : "+" + engine::numberToText(*number);
    }
    return engine::numberToText(*number);
}

// Declared ahead because the calls form a ring: showHead, showToastNow, its timer, hideToast,
// leaveQueue and showHead again.
void hideToast(Toast kind, const WindowPtr& window, bool queued, const std::optional<Drift>& drift);

// With queued false the toast leaves the queue and its Shown entry untouched, so it may stand
// beside the queue's own toast.
void showToastNow(Toast kind, const ResultInfo& info, bool queued);

// Shows the queue's head; a head with nothing to show leaves at once for the next.
void showHead(Toast kind)
{
    std::deque<ResultInfo>& queue = queueOf(kind);
    while (!queue.empty()) {
        // A copy, so building the window does not depend on the queue's storage.
        const ResultInfo head = queue.front();
        showToastNow(kind, head, true);
        // Set by showToastNow when it built a window. The entry has to be empty before this loop,
        // or an old window would pass for the new one.
        if (shownOf(kind).window) {
            return;
        }
        queue.pop_front();
    }
}

void leaveQueue(Toast kind)
{
    std::deque<ResultInfo>& queue = queueOf(kind);
    if (!queue.empty()) {
        queue.pop_front();
    }
    // Must come before showHead, which reads the window left here as proof that the next head is
    // up.
    shownOf(kind) = {};
    showHead(kind);
}

// The one-line toasts: items side by side in a window of their width.
WindowPtr buildLine(const ResultInfo& info, bool battleView, engine::Group& group)
{
    const bool hideGains = !battleView && info.showQuestResourcesResult.value_or(false);
    auto items = engine::newGroup();
    // Each item with the width it takes in the line. These widths decide both the window's width
    // and where the next item starts, so a replaced item needs its entry replaced too.
    std::vector<std::pair<engine::DisplayObjectPtr, float>> built;
    if (info.title) {
        auto title = textItem(*info.title, items.get());
        built.emplace_back(title, title->textObject->width);
    }
    for (const Resource& resource : info.resources) {
        if (hasIcon(resource)) {
            // The row is shifted inside this slot, while the layout further down moves the slot,
            // so the two offsets do not disturb each other.
            auto slot = engine::newGroup(items.get());
            auto row = iconRow(resource, slot.get(), hideGains);
            // A loss such as -20 is not above 9 and stays narrow, as does a value that is no
            // number.
            const bool wide = battleView && valueOf(resource).value_or(0) > 9;
            startAtZero(*row);
            const float shift = wide ? 15.0f : 0.0f;
            // Added rather than assigned, because startAtZero may have left an offset in x that
            // must survive.
            row->x += shift;
            // 65 wide (80 when moved), or as wide as an amount too long for that, so nothing leaves the window.
            built.emplace_back(slot, std::max(65.0f + shift, row->localBounds().width() + shift));
            continue;
        }
        const std::optional<double> number = valueOf(resource);
        // Drops zero amounts among the text items; a resource with an icon has taken its slot
        // above even at 0.
        if (number && *number == 0) {
            continue;
        }
        auto text = textItem(lineAmount(resource, hideGains) + " " + resource.title(), items.get());
        built.emplace_back(text, text->textObject->width);
    }
    // The null result keeps Shown empty, which makes showHead pass on to the next record. It also
    // guards the size minus one below, which would wrap around for an empty list.
    if (built.empty()) {
        return nullptr;
    }
    const float gaps = 20 * static_cast<float>(built.size() - 1);
    // Two items of 100 and 65 give 60 for the margins, 20 for the gap and 165 for themselves: 245.
    float width = 2 * kLineMargin + gaps;
    for (const auto& item : built) {
        width += item.second;
    }
    // A line wider than the screen wraps its longest text, so nothing reaches the screen's edges.
    const float widest = static_cast<float>(screenW - 2 * std::min(originX, 0.0)) - 40;
    // The limit leaves 20 free at either side and counts a negative originX as extra room: a
    // screenW of 480 with originX at -44 allows 480 + 88 - 40 = 528.
    if (width > widest) {
        // Ranks texts above everything else and by width among themselves, because an icon slot
        // cannot wrap: a text of 80 wins over a slot of 120.
        auto longest = std::max_element(built.begin(), built.end(), [](const auto& a, const auto& b) {
            const bool aText = std::dynamic_pointer_cast<ui::TextObject>(a.first) != nullptr;
            const bool bText = std::dynamic_pointer_cast<ui::TextObject>(b.first) != nullptr;
            return aText != bText ? bText : a.second < b.second;
        });
        // Without any text in the line the cast gives null and the line keeps its width.
        if (auto text = std::dynamic_pointer_cast<ui::TextObject>(longest->first)) {
            // The text gives up just the excess, down to the minimum: a 500 wide text in a line of
            // 700 where 600 fit gets 400.
            const float room = std::max(kMinWrapWidth, longest->second - (width - widest));
            size_t index = 0;
            // Has no end check, relying on the text having been created as a child of items.
            while (items->child(index) != text) {
                ++index;
            }
            // Taken out before the insert, so that index is again the place where the replacement
            // belongs.
            text->removeSelf();
            // Created without a group, since insert then decides its position among the items.
            auto wrapped = textItem(text->getText(), nullptr, room);
            items->insert(index, wrapped);
            // Has to run before the entry is overwritten, as it needs the old width: 700 + 400 -
            // 500 = 600.
            width += room - longest->second;
            *longest = {wrapped, room};
        }
    }
    float height = kLineHeight;
    for (const auto& item : built) {
        // Measured after the wrap, since a text on several lines is taller. The 36 covers the
        // space above and below together, so an item 70 high makes the window 106 high.
        height = std::max(height, item.first->localBounds().height() + 36);
    }
    WindowParams params;
    params.width = width;
    params.height = height;
    params.x = info.xy ? static_cast<float>(info.xy->x) : static_cast<float>(centerX);
    params.y = info.xy ? static_cast<float>(info.xy->y) : 100.0f;
    params.group = &group;
    params.close = false;
    params.hide = true;
    params.ignoreTouch = true;
    WindowPtr window = createDefaultWindow(params);
    // the items stand on the window's middle line with equal margins left and right
    float left = -width / 2 + kLineMargin;
    // Content coordinates start at the window's middle. In the 245 wide line the items of 100 and
    // 65 begin at -92.5 and 27.5, and the last one ends at 92.5.
    for (const auto& [item, itemWidth] : built) {
        item->x += left;
        item->y = 0;
        left += itemWidth + 20;
    }
    window->content->insert(items);
    return window;
}

// The resource column: a title row, then one row per resource.
WindowPtr buildColumn(const ResultInfo& info)
{
    auto rows = engine::newGroup();
    // Serves as the number of the next row and, at the end, as the row count that sets the
    // window's height and position.
    int count = 0;
    // The window is 260 wide around 0, so the rows begin 20 inside its left edge at -130.
    const float rowStart = -110;
    if (info.title) {
        auto title = textItem(*info.title, rows.get());
        title->x = rowStart;
        ++count;
    }
    for (const Resource& resource : info.resources) {
        const float y = 40.0f * static_cast<float>(count);
        if (hasIcon(resource)) {
            auto slot = engine::newGroup(rows.get());
            auto row = iconRow(resource, slot.get(), false);
            startAtZero(*row);
            // An amount above 100 puts the slot at 0 instead of -16.
            slot->x = rowStart + (valueOf(resource).value_or(0) > 100 ? 110.0f : 94.0f);
            slot->y = y;
        } else {
            const std::optional<double> number = valueOf(resource);
            const Record value = resource.getValue();
            // Unlike the one-line toasts, a zero keeps its row here and gains are never hidden.
            const std::string amount = number && *number > 0 ? "+" + engine::numberToText(*number)
                                       : value.is_null()     ? std::string()
                                                             : engine::asString(value);
            auto text = textItem(amount + " " + resource.title(), rows.get());
            text->x = rowStart;
            text->y = y;
        }
        ++count;
    }
    if (count == 0) {
        return nullptr;
    }
    for (const auto& row : rows->children()) {
        // Icon slots are groups and fail the cast, so texts alone are squeezed, and horizontally:
        // one 380 wide gets an xScale of 0.5.
        if (auto text = std::dynamic_pointer_cast<ui::TextObject>(row); text && text->textObject->width > 190) {
            text->xScale = 190 / text->textObject->width;
        }
    }
    WindowParams params;
    params.width = 260;
    params.height = 40.0f * static_cast<float>(count) + 45;
    params.x = static_cast<float>(originX + 160);
    // Each row adds 20 to y and 20 to half the height, so the top edge of the centred window stays
    // at originY - 2.5 for any number of rows.
    params.y = static_cast<float>(originY + 20 + 20 * count);
    params.group = &rootGroup();
    params.close = false;
    params.hide = true;
    params.ignoreTouch = true;
    WindowPtr window = createDefaultWindow(params);
    // Rows from the top, 40 apart.
    rows->y = -params.height / 2 + 40;
    window->content->insert(rows);
    return window;
}

void showToastNow(Toast kind, const ResultInfo& given, bool queued)
{
    // A copy, because the resources are sorted below and the caller's record must keep its order.
    ResultInfo info = given;
    WindowPtr window;
    if (kind == Toast::resource) {
        // Higher ranks come first; stable, so resources of equal rank keep the order of the
        // record.
        std::stable_sort(info.resources.begin(), info.resources.end(), [](const Resource& a, const Resource& b) {
            return resourceRank(a.name()) > resourceRank(b.name());
        });
        window = buildColumn(info);
    } else {
        // The record's group counts for the lines only; the column goes to the root group.
        window = buildLine(info, kind == Toast::battleView, groupOf(info.group));
    }
    if (!window) {
        return;
    }
    if (queued) {
        shownOf(kind).window = window;
    }
    // Counted from the start of the entrance, so the 300 ms in which the column pops in are part
    // of it.
    double shownMs = 2000;
    std::optional<Drift> drift;
    if (kind == Toast::resource) {
        window->show(
            {.animate = "popfrom", .time = 300, .x = static_cast<float>(centerX), .y = static_cast<float>(centerY)});
    } else {
        window->show({.animate = "fade", .time = 100});
        if (kind == Toast::battleView) {
            shownMs = 3000;
        }
        if (info.showFlyAnimation.value_or(false)) {
            // Taken before the flight starts, as hideToast works out the position from this base.
            // The flight ends 3000 ms from now, just when a battle line is due to hide; a result
            // line is due at 2000.
            drift = Drift{window->x, window->y, engine::runtime::timeMs() + kDriftDelayMs};
            engine::TransitionParams fly;
            fly.x = window->x - 100;
            fly.y = window->y - 100;
            fly.xScale = 0.7f;
            fly.yScale = 0.7f;
            fly.time = kDriftMs;
            fly.delay = kDriftDelayMs;
            engine::transition::to(window, fly);
        }
    }
    // Held weakly, so the waiting timer does not keep a window alive that was removed in the
    // meantime.
    std::weak_ptr<Window> weak = window;
    const engine::Timer timer =
        engine::timer::performWithDelay(shownMs, [kind, weak, queued, drift](const engine::TimerEvent&) {
            if (const WindowPtr shown = weak.lock()) {
                hideToast(kind, shown, queued, drift);
            } else if (queued) {
                // The queue has to move on even if its window is gone, since enqueue starts
                // nothing while records are waiting.
                leaveQueue(kind);
            }
        });
    if (queued) {
        // Kept so that resetResultQueues can cancel it; firing after a reset, it would pop a
        // record of the new run.
        shownOf(kind).timer = timer;
    }
}

void hideToast(Toast kind, const WindowPtr& window, bool queued, const std::optional<Drift>& drift)
{
    // The hide cuts the drift short, where the drift stands at this moment (exactly at its end when it is due).
    engine::transition::cancel(window.get());
    // A result line hides at 2000 ms, 1000 into a drift of 2000: done is 0.5, x and y are 50 less
    // than at the start and the scale is 0.85.
    if (drift) {
        const float done =
            static_cast<float>(std::clamp((engine::runtime::timeMs() - drift->startMs) / kDriftMs, 0.0, 1.0));
        // The 100 here and the 0.3 below repeat the target of the flight in showToastNow, so both
        // places must change together.
        window->x = drift->x - 100 * done;
        window->y = drift->y - 100 * done;
        window->xScale = window->yScale = 1 - 0.3f * done;
    }
    std::weak_ptr<Window> weak = window;
    // Runs when the hide has finished; closing earlier would cut the animation off.
    auto close = [weak] {
        if (const WindowPtr shown = weak.lock()) {
            shown->closeWindow();
        }
    };
    if (kind == Toast::resource) {
        window->hide(
            {.animate = "popfrom", .time = 300, .x = static_cast<float>(originX), .y = 0.0f, .onComplete = close});
    } else {
        window->hide({.animate = "fade", .time = 100, .onComplete = close});
    }
    // Called while this window is still on its way out, so the next toast appears during the hide.
    if (queued) {
        leaveQueue(kind);
    }
}

void enqueue(Toast kind, const ResultInfo& info)
{
    // The resource column ignores showImmediately and waits its turn regardless.
    if (kind != Toast::resource && info.showImmediately.value_or(false)) {
        showToastNow(kind, info, false);
        return;
    }
    std::deque<ResultInfo>& queue = queueOf(kind);
    queue.push_back(info);
    // A size of 1 after the push means the queue was idle. With more records the running timer
    // will reach this one.
    if (queue.size() == 1) {
        showHead(kind);
    }
}

constexpr const char* kBannerIconFolder = "GameResources/interface/buttons/c-";
constexpr const char* kDefaultBannerIcon = "GameResources/interface/buttons/c-achievement@2x.png";

// Declared ahead because the banner's last callback goes through bannerDone back to here.
void showBanner();

void bannerDone()
{
    Queues& q = queues();
    if (!q.banners.empty()) {
        q.banners.pop_front();
    }
    q.bannerShown = {};
    showBanner();
}

void showBanner()
{
    Queues& q = queues();
    if (q.banners.empty()) {
        return;
    }
    const AchievementEntry& entry = q.banners.front();
    const float restY = static_cast<float>(originY + 45);
    const float awayY = static_cast<float>(originY - 200);
    WindowParams params;
    params.width = 1340;
    params.height = 100;
    params.x = static_cast<float>(centerX);
    params.y = restY;
    params.group = &rootGroup();
    params.close = false;
    params.ignoreTouch = true;
    WindowPtr window = createDefaultWindow(params);
    window->name = "achievementBanner";
    std::string text = entry.text;
    if (entry.value && !entry.value->is_null()) {
        // Joined without a separator, so a space between the two must come with the text.
        text += engine::asString(*entry.value);
    }
    ui::TextParams label;
    label.text = text;
    label.size = 32;
    label.font = pFont.textFont;
    // Moves the text right to make room for the 64 wide icon, which keeps the pair close to the
    // middle.
    label.x = 30;
    label.group = window->content.get();
    auto shown = ui::createText(label);
    const std::string icon = entry.icon ? kBannerIconFolder + *entry.icon + "@2x.png" : kDefaultBannerIcon;
    // A missing image file leaves the banner with its text alone.
    if (file_exists(engine::resourceDir() / icon)) {
        // The text is centred on 30. At 200 wide it begins at -70, and the icon centred at -102
        // ends exactly there.
        const float textLeft = 30 - shown->textObject->width / 2;
        ui::createImageRect(
            {.image = icon, .width = 64, .height = 64, .group = window->content.get(), .x = textLeft - 32});
    }
    q.bannerShown.window = window;

    // The window was created at its resting place and starts 245 above it, beyond the top of the
    // screen.
    window->y = awayY;
    window->alpha = 0;
    engine::TransitionParams in;
    in.y = restY;
    in.alpha = 1;
    in.time = 500;
    in.transition = engine::Easing::inOutQuad;
    // Chained so the exit is set up on arrival: 500 ms in, 3000 waiting and 500 out make 4000 per
    // banner.
    in.onComplete = [awayY](engine::DisplayObject& object) {
        playInterfaceSound("achievement");
        engine::TransitionParams out;
        out.y = awayY;
        out.time = 500;
        out.delay = 3000;
        out.transition = engine::Easing::outInQuad;
        out.onComplete = [](engine::DisplayObject& banner) {
            if (auto window = std::dynamic_pointer_cast<Window>(banner.shared_from_this())) {
                window->closeWindow();
            }
            // Called after the exit, so banners do not overlap the way a leaving toast and its
            // successor do.
            bannerDone();
        };
        engine::transition::to(object.shared_from_this(), out);
    };
    engine::transition::to(window, in);
}

} // namespace

void showBattleResult(const ResultInfo& info)
{
    enqueue(Toast::result, info);
}

void showBattleViewResult(const ResultInfo& info)
{
    enqueue(Toast::battleView, info);
}

void showResourceResult(const ResultInfo& info)
{
    enqueue(Toast::resource, info);
}

void showAchievement(const AchievementInfo& list)
{
    Queues& q = queues();
    // Read before the insert, because a list can add several entries at once and the resulting
    // size would not tell. An empty list on an idle queue ends in showBanner's first check.
    const bool idle = q.banners.empty();
    q.banners.insert(q.banners.end(), list.begin(), list.end());
    if (idle) {
        showBanner();
    }
}

ResultInfo resultInfoFromRecord(const engine::Record& record)
{
    ResultInfo info;
    // A missing or null title stays unset instead of becoming text, since the builders draw a
    // title whenever one is set.
    if (const Record* title = engine::findField(record, "title"); title && !title->is_null()) {
        info.title = engine::asString(*title);
    }
    for (const Record& entry : engine::getArray(record, "resources")) {
        const ResourceType* type =
            ResourceTypes::type(engine::getString(entry, "parentType"), engine::getString(entry, "name"));
        if (!type) {
            continue;
        }
        Record data = Record::object();
        if (const Record* value = engine::findField(entry, "value")) {
            data["value"] = *value;
        }
        info.resources.push_back(Resource::newWithData(type, data));
    }
    if (const Record* xy = engine::findField(record, "xy"); xy && xy->is_object()) {
        info.xy = ResultPosition{engine::getNumber(*xy, "x"), engine::getNumber(*xy, "y")};
    }
    for (const auto& [key, field] :
         {std::pair{"showImmediately", &info.showImmediately}, std::pair{"showFlyAnimation", &info.showFlyAnimation},
          std::pair{"showQuestResourcesResult", &info.showQuestResourcesResult}}) {
        // A key that is absent leaves its field unset; the code showing the toast reads that as
        // false.
        if (engine::hasField(record, key)) {
            *field = engine::getBool(record, key);
        }
    }
    return info;
}

AchievementInfo achievementInfoFromRecord(const engine::Record& record)
{
    AchievementInfo list;
    // Anything but an array gives an empty list, for which no banner is queued.
    if (!record.is_array()) {
        return list;
    }
    for (const Record& entry : record) {
        AchievementEntry banner;
        banner.text = engine::getString(entry, "text");
        if (const Record* value = engine::findField(entry, "value")) {
            banner.value = *value;
        }
        // An icon that is no string is ignored, and showBanner falls back to the default image.
        if (const Record* icon = engine::findField(entry, "icon"); icon && icon->is_string()) {
            banner.icon = icon->get<std::string>();
        }
        list.push_back(std::move(banner));
    }
    return list;
}

void listenForResultEvents()
{
    // a new run starts with empty queues: nothing queued by an earlier one waits for a timer that is gone
    resetResultQueues();
    Queues& q = queues();
    for (engine::ListenerId id : q.listeners) {
        engine::runtime::removeListener(id);
    }
    q.listeners.clear();
    auto result = [](const engine::runtime::NamedEvent& event) {
        // The pointer form of any_cast gives null for another type instead of throwing, so such
        // events are read from their record.
        if (const auto* info = std::any_cast<ResultInfo>(&event.data)) {
            return *info;
        }
        return resultInfoFromRecord(event.info);
    };
    q.listeners.push_back(engine::runtime::addNamedEventListener(
        "showBattleResult", [result](const engine::runtime::NamedEvent& event) { showBattleResult(result(event)); }));
    q.listeners.push_back(engine::runtime::addNamedEventListener(
        "showBattleViewResult",
        [result](const engine::runtime::NamedEvent& event) { showBattleViewResult(result(event)); }));
    q.listeners.push_back(engine::runtime::addNamedEventListener(
        "showResourceResult",
        [result](const engine::runtime::NamedEvent& event) { showResourceResult(result(event)); }));
    q.listeners.push_back(engine::runtime::addNamedEventListener("showQuestResourcesResult",
                                                                 [result](const engine::runtime::NamedEvent& event) {
                                                                     // A copy of the event's data, so the flag set next
                                                                     // stays out of what other listeners receive.
                                                                     ResultInfo info = result(event);
                                                                     info.showQuestResourcesResult = true;
                                                                     showBattleResult(info);
                                                                 }));
    q.listeners.push_back(
        engine::runtime::addNamedEventListener("showAchievement", [](const engine::runtime::NamedEvent& event) {
            if (const auto* list = std::any_cast<AchievementInfo>(&event.data)) {
                showAchievement(*list);
            } else {
                showAchievement(achievementInfoFromRecord(event.info));
            }
        }));
}

void resetResultQueues()
{
    Queues& q = queues();
    for (Shown* shown : {&q.resultShown, &q.battleViewShown, &q.resourceShown, &q.bannerShown}) {
        // Timers and transitions are stopped before the queues are emptied, because their
        // callbacks pop a head and would otherwise take one from the next run.
        engine::timer::cancel(shown->timer);
        if (shown->window) {
            engine::transition::cancel(shown->window.get());
            shown->window->removeSelf();
        }
        *shown = {};
    }
    q.result.clear();
    q.battleView.clear();
    q.resource.clear();
    q.banners.clear();
}

} // namespace gameui
