/*
 * Builds the tutorial mask from back to front: a dark snapshot with erased holes, transparent
 * buttons over the holes, the titles, then a group holding the hand. Holes whose key has a target
 * are kept in followed, and a frame listener lays shape, button and hand group on the target again
 * as it moves. The hand runs on tagged transitions whose last one reports the arrival. Touches on
 * the mask itself are passed to the topmost button beneath them. Closing has to stop the listener
 * and the tagged moves, since both outlive a single call.
 */
#include "Utils/gameui/ManualScreen.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/ui.hpp"

#include <engine/transition.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace gameui {

namespace {

// Serves both as the mask's fade time and as the hand's extra delay, so that the hand sets off
// once the mask is fully visible.
constexpr double kFadeMs = 300;
const SkeletonAnimationType kTap{"animation", std::nullopt};

// A tap area: the transparent kit button of that box (centred at x, y) reporting `key`.
ui::ButtonPtr addTapArea(ManualScreen& mask, float x, float y, float w, float h, const std::string& key,
                         const std::function<void(const std::string&)>& callback)
{
    ui::ButtonParams button;
    button.image_default = ui::kNullImage;
    button.width = w;
    button.height = h;
    button.x = x;
    button.y = y;
    button.group = &mask;
    // The callback and key are copied into the button, so it does not depend on the params record
    // after addManualScreen returns. An empty callback leaves the area swallowing taps without
    // reporting them.
    button.onpress = [callback, key](ui::Button*) {
        if (callback) {
            callback(key);
        }
    };
    ui::ButtonPtr area = ui::createButton(std::move(button));
    area->name = "manual." + key;
    return area;
}

// An erasing shape of the dark layer.
void erase(const std::shared_ptr<engine::DisplayObject>& shape)
{
    // With erase blending the shape's alpha decides how much darkness is taken away; 1 clears it
    // completely, while the colour does not show.
    shape->setFillColor(0, 0, 0, 1);
    shape->blendMode = engine::BlendMode::erase;
}

struct Place {
    float x = 0, y = 0;
};

Place resolve(const TutorialPoint& point, const TutorialScreen& screen)
{
    return {static_cast<float>(point.resolveX(screen)), static_cast<float>(point.resolveY(screen))};
}

// A target's box in the mask's frame while it shows (it and every ancestor visible, on the display).
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

// Gives nothing for a target that is hidden, detached or without a size, and the hole then falls
// back to the step's numbers. The walk climbs to the topmost ancestor, which must be the display
// root: a visible object in a detached group would otherwise still pass.
std::optional<Box> shownBox(const engine::DisplayObject& target, const ManualScreen& mask)
{
    const engine::DisplayObject* at = &target;
    for (; at->parent() != nullptr; at = at->parent()) {
        if (!at->isVisible) {
            return std::nullopt;
        }
    }
    if (at != &engine::displayRoot()) {
        return std::nullopt;
    }
    const engine::Bounds bounds = target.contentBounds();
    // Written as a negated comparison so that a NaN size is refused as well as zero and negative
    // ones.
    if (!(bounds.width() > 0) || !(bounds.height() > 0)) {
        return std::nullopt;
    }
    // Only the centre is converted to the mask's frame. Width and height stay in content units,
    // which fit as long as neither the mask nor its parents are scaled.
    const engine::Point centre = mask.contentToLocal((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2);
    return Box{centre.x, centre.y, bounds.width(), bounds.height()};
}

// Remembers a hole that has a target, to lay it on the target now and on every frame.
void follow(ManualScreen& mask, const std::map<std::string, std::weak_ptr<engine::DisplayObject>>& targets,
            const std::string& key, bool circle, Place at, float w, float h, engine::DisplayObjectPtr shape,
            engine::DisplayObjectPtr tapArea)
{
    // A hole without an entry under its key is not stored and stays where the step put it.
    const auto target = targets.find(key);
    if (target == targets.end()) {
        return;
    }
    ManualScreen::FollowedHole hole;
    hole.target = target->second;
    hole.shape = std::move(shape);
    hole.tapArea = std::move(tapArea);
    hole.circle = circle;
    // The base sizes are divisors in followTargets; the floor of 1 keeps a hole of zero size from
    // causing a division by zero.
    hole.baseW = std::max(w, 1.f);
    hole.baseH = std::max(h, 1.f);
    hole.bookX = at.x;
    hole.bookY = at.y;
    mask.followed.push_back(std::move(hole));
}

// Plays the tap once at the hand's place, or in a loop after a move.
void playTap(const SkeletonObjectPtr& hand, bool loop)
{
    if (hand) {
        hand->setAnimationByType(kTap, loop);
    }
}

// Places the hand at pos_1 and sends it on to pos_2 and pos_3 where the step has them. Whichever
// stop is the last one calls arrived, and a step with no move or no skeleton reports through a
// zero-time transition, so the caller always gets the mask back before the report.
void startHand(ManualScreen& mask, const TutorialHand& spec, bool fadesIn, const TutorialScreen& screen,
               const std::function<void()>& arrived)
{
    mask.hand = loadSpineObject(Record{{"fileName", "GameResources/animations/cursor/"},
                                       {"atlasFile", "cursor.atlas"},
                                       {"jsonFile", "cursor.json"},
                                       {"spineVersion", "3.8"}});
    // Reports the arrival on the next frame, through the display object's own transition.
    const auto arriveLater = [&mask, &arrived](const engine::DisplayObjectPtr& object) {
        // The references captured here are good only while startHand runs, which is the only time
        // this lambda is called. The transition outlives that, so it takes its own copy of
        // arrived.
        if (!arrived) {
            return;
        }
        engine::TransitionParams rest;
        rest.time = 0;
        // Sharing the tag of the moves lets closeManualScreen cancel a pending arrival too.
        rest.tag = mask.moveTag;
        rest.onComplete = [arrived](engine::DisplayObject&) { arrived(); };
        engine::transition::to(object, std::move(rest));
    };
    if (!mask.hand) {
        // Without the hand's skeleton the step still goes on.
        arriveLater(mask.shared_from_this());
        return;
    }
    const auto& group = mask.hand->group();
    group->scale(0.5f, 0.5f);
    const Place start = resolve(spec.pos_1, screen);
    group->x = start.x;
    group->y = start.y;
    group->name = "manual.hand";
    // The hand goes into handFrame, not straight into the mask: its transitions move it inside the
    // frame while followTargets shifts the frame, so the two never write the same coordinates.
    mask.handFrame->insert(group);
    playTap(mask.hand, false);
    mask.hand->addEventListeners();
    if (!spec.pos_2) {
        // The hand rests where it starts: it has arrived as soon as the mask is up.
        arriveLater(group);
        return;
    }
    // Added to the step's own delay: with a delay of 200 and a fading mask the hand leaves after
    // 500 ms.
    const double wait = fadesIn ? kFadeMs : 0;
    // The transitions hold the hand weakly, so a pending move does not keep a closed mask's hand
    // alive; playTap accepts the null pointer that lock then gives.
    std::weak_ptr<SkeletonObject> weakHand = mask.hand;
    const bool taps = spec.tapanimation;
    const std::optional<Place> third = spec.pos_3 ? std::optional<Place>(resolve(*spec.pos_3, screen)) : std::nullopt;
    const std::string tag = mask.moveTag;

    engine::TransitionParams first;
    const Place second = resolve(*spec.pos_2, screen);
    first.x = second.x;
    first.y = second.y;
    first.time = spec.customSpeed;
    first.delay = spec.delay + wait;
    first.transition = engine::Easing::inOutQuad;
    first.tag = tag;
    // Everything needed later is captured by value, with pos_3 already resolved, because spec and
    // screen may be gone when the first move ends.
    first.onComplete = [weakHand, taps, third, wait, tag, arrived](engine::DisplayObject& object) {
        if (taps) {
            playTap(weakHand.lock(), true);
        }
        if (!third) {
            if (arrived) {
                arrived();
            }
            return;
        }
        // The second leg takes a fixed 1000 ms; customSpeed and the step's delay apply to the
        // first leg only. A tap loop started at pos_2 is already playing during it.
        engine::TransitionParams next;
        next.x = third->x;
        next.y = third->y;
        next.time = 1000;
        next.delay = wait;
        next.transition = engine::Easing::inOutQuad;
        next.tag = tag;
        next.onComplete = [weakHand, taps, arrived](engine::DisplayObject&) {
            if (taps) {
                playTap(weakHand.lock(), true);
            }
            if (arrived) {
                arrived();
            }
        };
        engine::transition::to(object.shared_from_this(), std::move(next));
    };
    engine::transition::to(group, std::move(first));
}

// Numbers the masks so that each has its own move tag; closing one mask then leaves the hand of
// another moving.
uint64_t& maskCounter()
{
    static uint64_t counter = 0;
    return counter;
}

} // namespace

// Copies only what the script knows. The group, callback, onComplete and targets stay empty until
// the screen fills them in.
ManualScreenParams ManualScreenParams::fromStep(const TutorialStep& step)
{
    ManualScreenParams params;
    params.titles = step.titles;
    params.circles = step.circles;
    params.rects = step.rects;
    params.hand = step.hand;
    params.grouptransparentscreen = engine::getBool(step.data, "grouptransparentscreen");
    params.groupalphaanimation = engine::getBool(step.data, "groupalphaanimation");
    return params;
}

TutorialScreen tutorialScreen()
{
    return TutorialScreen{screenW, screenH, originX, originY};
}

// The order of insertion matters throughout: later children lie on top, both when drawn and when
// onTouch looks for a tap area. All positions are relative to the screen centre, where the mask's
// own origin is put.
ManualScreenPtr addManualScreen(const ManualScreenParams& params)
{
    const TutorialScreen screen = tutorialScreen();
    auto mask = std::make_shared<ManualScreen>();
    mask->name = "manualScreen";
    mask->moveTag = "manualScreen.hand." + std::to_string(++maskCounter());
    mask->x = static_cast<float>(centerX);
    mask->y = static_cast<float>(centerY);
    if (params.group != nullptr) {
        params.group->insert(mask);
    }
    // The origin's offset is added on both sides to cover the strips outside the content area: a
    // width of 960 with originX at -40 gives 1040.
    const float fullW = static_cast<float>(screenW + 2 * std::fabs(originX));
    const float fullH = static_cast<float>(screenH + 2 * std::fabs(originY));

    if (!params.grouptransparentscreen) {
        // Goes in first, so that it lies beneath the hole areas and gets only the taps that miss
        // them.
        addTapArea(*mask, 0, 0, fullW, fullH, "null", params.callback);
        auto dark = engine::newSnapshot(mask.get(), fullW, fullH);
        dark->name = "manual.dark";
        mask->dark = dark;
        // The darkness must be in the snapshot before the holes, since an erasing shape clears
        // only what was drawn before it.
        engine::newRect(dark->group.get(), 0, 0, fullW, fullH)->setFillColor(0, 0, 0, 0.5f);
        for (const TutorialCircle& circle : params.circles) {
            const Place at = resolve(circle.coord, screen);
            const float r = static_cast<float>(circle.r.resolve(screen));
            auto shape = engine::newCircle(dark->group.get(), at.x, at.y, r);
            erase(shape);
            auto area = addTapArea(*mask, at.x, at.y, 2 * r, 2 * r, circle.callbackKey, params.callback);
            // The base size is the diameter, the same as the tap area's, so a scale of 1 means the
            // circle as the step describes it.
            follow(*mask, params.targets, circle.callbackKey, true, at, 2 * r, 2 * r, shape, area);
        }
        for (const TutorialRect& rect : params.rects) {
            const Place at = resolve(rect.coord, screen);
            const float w = static_cast<float>(rect.w.resolve(screen));
            const float h = static_cast<float>(rect.h.resolve(screen));
            // An entry without a box (a full-screen one) has a size of 0.
            if (w > 0 && h > 0) {
                auto shape = engine::newRect(dark->group.get(), at.x, at.y, w, h);
                erase(shape);
                auto area = addTapArea(*mask, at.x, at.y, w, h, rect.callbackKey, params.callback);
                follow(*mask, params.targets, rect.callbackKey, false, at, w, h, shape, area);
            }
            // Clears the whole darkness and lays a tap area over all areas made so far; entries
            // later in the list still get theirs on top of it.
            if (rect.fullscreen) {
                erase(engine::newRect(dark->group.get(), 0, 0, fullW, fullH));
                addTapArea(*mask, 0, 0, fullW, fullH, rect.callbackKey, params.callback);
            }
        }
        dark->invalidate();
    }

    for (const TutorialTitle& title : params.titles) {
        const Place at = resolve(title.pos, screen);
        ui::TextParams text;
        text.text = LOC(title.text);
        text.x = at.x;
        text.y = at.y;
        text.size = 30;
        text.color = pColor.darkyellow;
        text.text_align = "center";
        text.group = mask.get();
        ui::createText(text);
    }

    // Made after the titles so that the hand is drawn over them, and made even without a hand.
    mask->handFrame = engine::newGroup(mask.get());
    mask->handFrame->name = "manual.handFrame";
    if (params.hand) {
        startHand(*mask, *params.hand, params.groupalphaanimation, screen, params.onComplete);
    }
    // The hand and the titles lie over the holes: a touch on them goes to the tap area beneath, also where a
    // modal layer under the mask would swallow it first.
    std::weak_ptr<ManualScreen> weakMask = mask;
    // The mask owns this handler, so a strong pointer in it would form a cycle and the mask would
    // never be freed.
    mask->onTouch = [weakMask](const engine::TouchEvent& event) {
        const std::shared_ptr<ManualScreen> held = weakMask.lock();
        if (!held) {
            return false;
        }
        // Runs from the last child to the first, so where areas overlap the topmost one gets the
        // touch. In a transparent mask there are no areas and the touch is left unhandled.
        for (size_t i = held->numChildren(); i-- > 0;) {
            auto* area = dynamic_cast<ui::Button*>(held->child(i).get());
            if (!area || area->name.rfind("manual.", 0) != 0) {
                continue;
            }
            // The test uses the bounding box, so the corners around a circular hole count as part
            // of it.
            const engine::Bounds box = area->contentBounds();
            if (event.x >= box.xMin && event.x <= box.xMax && event.y >= box.yMin && event.y <= box.yMax) {
                // The button's callback may close the mask and drop its children; this reference
                // keeps the button alive until touch returns.
                const auto keep = area->shared_from_this();
                return area->touch(event);
            }
        }
        return false;
    };

    if (!mask->followed.empty()) {
        // The first pass runs at once, so the mask does not show a frame with the holes at the
        // step's numbers.
        mask->followTargets();
        std::weak_ptr<ManualScreen> weakMask = mask;
        mask->frameListener = engine::runtime::addEnterFrame([weakMask](const engine::FrameEvent&) {
            if (const auto shown = weakMask.lock()) {
                shown->followTargets();
            }
        });
    }

    if (params.groupalphaanimation) {
        mask->alpha = 0;
        engine::TransitionParams fade;
        fade.alpha = 1;
        fade.time = kFadeMs;
        engine::transition::to(mask, std::move(fade));
    }
    return mask;
}

// Covers a mask that is dropped without closeManualScreen; its listener would otherwise stay
// registered.
ManualScreen::~ManualScreen()
{
    engine::runtime::removeListener(frameListener);
}

void ManualScreen::followTargets()
{
    bool moved = false;
    bool handPlaced = false;
    for (FollowedHole& hole : followed) {
        const auto target = hole.target.lock();
        const std::optional<Box> box = target ? shownBox(*target, *this) : std::nullopt;
        // The fallback has the base size, so a target that disappears brings its hole back to the
        // step's place at a scale of 1.
        Box at{hole.bookX, hole.bookY, hole.baseW, hole.baseH};
        if (box) {
            at = *box;
            if (hole.circle) {
                // A circle takes the longer side to cover the whole target: for a target of 80 by
                // 50 a circle made at 100 gets a scale of 0.8 both ways.
                at.w = at.h = std::max(box->w, box->h);
            }
        }
        const float xScale = at.w / hole.baseW;
        const float yScale = at.h / hole.baseH;
        for (const engine::DisplayObjectPtr& part : {hole.shape, hole.tapArea}) {
            // Compares before writing so that the snapshot is redrawn only in frames where
            // something has moved.
            if (part->x != at.x || part->y != at.y || part->xScale != xScale || part->yScale != yScale) {
                part->x = at.x;
                part->y = at.y;
                part->xScale = xScale;
                part->yScale = yScale;
                moved = true;
            }
        }
        // Only the first hole in the list steers the hand. If the step says x 100 and the target
        // is at 130, the frame shifts by 30; with its target hidden the shift is 0.
        if (!handPlaced && handFrame) {
            handFrame->x = at.x - hole.bookX;
            handFrame->y = at.y - hole.bookY;
            handPlaced = true;
        }
    }
    if (moved && dark) {
        dark->invalidate();
    }
}

// The listener goes first so that no frame works on a mask being taken apart. The hand's own
// listeners are removed before its group, and the tagged moves are cancelled before the children
// are dropped.
void ManualScreen::closeManualScreen()
{
    engine::runtime::removeListener(frameListener);
    frameListener = 0;
    followed.clear();
    dark.reset();
    handFrame.reset();
    if (hand) {
        hand->removeEventListeners();
        hand->group()->removeSelf();
        hand.reset();
    }
    engine::transition::cancel(moveTag);
    removeSelf();
    removeAll();
}

} // namespace gameui
