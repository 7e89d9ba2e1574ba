/*
 * Builds and animates two panels inside the group held by GLOBALS. Resource values arrive as
 * targets through setResourceElement, and a per-frame listener rolls each counter toward them, so
 * the numbers move only while that listener is registered. The side panel keeps the record it was
 * last asked to show and builds its row from it; a row of another type has to slide out completely
 * before the next is built. Badges are drawn from stored notifications, which outlive the row.
 */
#include "Utils/gameui/Panels.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/log.hpp>

#include <cmath>

namespace gameui {

namespace {

constexpr double kSlideMs = 500;
constexpr float kElementStep = 180;
constexpr float kTextSize = 22.4f;

// A half goes up, so 2.5 gives 3 and -2.5 gives -2. Whole targets let the counters land on them
// exactly.
double roundHalfUp(double value)
{
    return std::floor(value + 0.5);
}

// 3.3 % of what is left, by at least one whole unit.
double rollStep(double shown, double target)
{
    // Rounding away from zero keeps the step whole and never 0 while something is left: 100 to go
    // gives 3.3 and moves 4, 10 to go gives 0.33 and moves 1. Between whole numbers the step
    // cannot pass the target, so the rolling in update ends.
    const double step = 0.033 * (target - shown);
    return step > 0 ? std::ceil(step) : std::floor(step);
}

struct SideEntry {
    const char* key;
    const char* captionKey;
    const char* icon;
    bool right;
};

// Only keys listed here become buttons. An empty captionKey leaves out the caption, and right pins
// the button near the right edge.
constexpr SideEntry kSideCatalogue[] = {{"menu", "menu", "", false}, {"shop", "", "icon-shop", true}};

const SideEntry* sideEntry(const std::string& key)
{
    for (const SideEntry& entry : kSideCatalogue) {
        if (key == entry.key) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr float kSideButtonHeight = 76.8f;

} // namespace

// Changes the targets only; the shown numbers follow on later frames. Resetting inc gives a ring
// already turning its full speed again without starting its turn over.
void ResourceElement::set(const ResourceElementParams& params)
{
    inc = 10;
    targetValue = roundHalfUp(params.value);
    targetMax = roundHalfUp(params.max);
    animated = params.animated;
}

void ResourceElement::showValue()
{
    valueText->setText(engine::numberToText(value));
    // The maximum starts where the value's text ends, so it has to move whenever that width
    // changes, as from 99 to 100. Science has no maximum text.
    if (maxText) {
        maxText->x = valueText->x + valueText->contentBounds().width();
    }
}

void ResourceElement::showMax()
{
    if (maxText) {
        maxText->setText("/" + engine::numberToText(max));
    }
}

void ResourceElement::update()
{
    if (value != targetValue) {
        if (animated) {
            value += rollStep(value, targetValue);
            if (spin == 0) {
                spin = 1;
            }
        } else {
            value = targetValue;
        }
        showValue();
    }
    if (max != targetMax) {
        max = animated ? max + rollStep(max, targetMax) : targetMax;
        showMax();
        showValue();
    }
    // From 10, steps shrinking by 2 % a frame can add up to 500, so a fresh turn passes 360 after
    // about 63 frames and the next frame puts it to rest. Switching animated off rests it at once.
    if (animated && spin > 0 && spin < 360) {
        spin += inc;
        inc *= 0.98;
    } else {
        spin = 0;
    }
    // The spin's tail creeps on by ever smaller steps for seconds; drawn in quarter degrees (a tenth of a pixel
    // at the rim) the ring stops being drawn anew once it stands still to the eye.
    ring->rotation = static_cast<float>(std::round(spin * 4) / 4);
}

ResourcePanelViewPtr createResourcePanel(const ResourcePanelParams& params)
{
    auto panel = std::make_shared<ResourcePanelView>();
    panel->bar = createDefaultWideWindow(
        {.height = 105, .y = static_cast<float>(originY) + 21, .group = panel.get(), .close = false});
    panel->counters = engine::newGroup(panel.get());
    // With the default x0 the originX terms cancel, and the first slot begins 450 left of the
    // middle of screenW, half of five slots of 180.
    panel->counters->x = static_cast<float>((screenW - 2 * originX - 990) / 2 + 45);
    const float x0 = params.x.value_or(static_cast<float>(originX));
    const float y0 = params.y.value_or(static_cast<float>(originY) + 24.5f);
    static const char* const order[] = {"energy", "food", "metals", "bombs", "science"};
    float i = 0;
    for (const char* name : order) {
        const float x = x0 + kElementStep * i;
        // Counted before the check, so a skipped resource leaves its slot empty and the others
        // keep their places.
        i += 1;
        const ResourceType* type = ResourceTypes::type("features", name);
        if (!type || !type->resourcePanelView) {
            engine::logLine(std::string("resource panel: no panel view for \"") + name + "\"");
            continue;
        }
        auto element = std::make_unique<ResourceElement>();
        element->name = name;
        element->group = engine::newGroup(panel->counters.get());
        engine::Group* g = element->group.get();
        element->ring = ui::createImageRect({.image = interfaceImage("res-panel-bg-lc"),
                                             .width = 43.4f,
                                             .height = 43.4f,
                                             .group = g,
                                             .x = x + 55.5f,
                                             .y = y0 + 1});
        element->icon = ui::createImageRect({.image = interfaceImage(type->resourcePanelView->icon),
                                             .width = 44.8f,
                                             .height = 44.8f,
                                             .group = g,
                                             .x = x + 55,
                                             .y = y0 + 2});
        element->valueText = ui::createText({.text = "0",
                                             .x = x + 84,
                                             .y = y0,
                                             .size = kTextSize,
                                             .font = pFont.textFont,
                                             .color = pColor.white,
                                             .align = {0, 0.5f},
                                             .group = g});
        if (element->name != "science") {
            element->maxText = ui::createText({.text = "/0",
                                               .y = y0,
                                               .size = kTextSize,
                                               .font = pFont.textFont,
                                               .color = pColor.green,
                                               .align = {0, 0.5f},
                                               .group = g});
        }
        element->showValue();
        // The panel owns the group that holds this handler, so a strong pointer here would keep
        // the panel alive for good.
        std::weak_ptr<ResourcePanelView> weak = panel;
        g->onTouch = [weak, key = element->name](const engine::TouchEvent& event) {
            const auto self = weak.lock();
            if (self && event.phase == engine::TouchPhase::ended && self->param) {
                self->param(key);
            }
            return false;
        };
        panel->elements.push_back(std::move(element));
    }
    // Starts at its shown height and merely invisible, so the first show makes it appear in place;
    // only after a hide does show have a distance to slide.
    panel->isVisible = false;
    panel->y = 0;
    if (params.group) {
        params.group->insert(panel);
    }
    return panel;
}

ResourceElement* ResourcePanelView::element(const std::string& name)
{
    for (const auto& element : elements) {
        if (element->name == name) {
            return element.get();
        }
    }
    return nullptr;
}

void ResourcePanelView::show(std::function<void(const std::string&)> onpress)
{
    // Set before the early return, so calling show on a panel already up swaps the press handler
    // without a new slide.
    param = std::move(onpress);
    isVisible = true;
    if (isShowed) {
        return;
    }
    isShowed = true;
    engine::transition::cancel(slide_);
    engine::TransitionParams t;
    t.y = 0;
    t.time = kSlideMs;
    t.transition = engine::Easing::outBack;
    slide_ = transitionTo(shared_from_this(), t);
}

void ResourcePanelView::hide()
{
    isShowed = false;
    // The panel stays visible and keeps its handler; only its place changes. Cancelling the
    // running slide keeps two transitions from pulling y to different heights.
    engine::transition::cancel(slide_);
    engine::TransitionParams t;
    t.y = -84;
    t.time = kSlideMs;
    t.transition = engine::Easing::inBack;
    slide_ = transitionTo(shared_from_this(), t);
}

void ResourcePanelView::setResourceElement(const ResourceElementParams& params)
{
    if (ResourceElement* counter = element(params.name)) {
        counter->set(params);
    }
}

void ResourcePanelView::updateCounters()
{
    for (const auto& element : elements) {
        element->update();
    }
}

void ResourcePanelView::addAllEventsListeners()
{
    // An id of 0 stands for no listener. A second listener would update the counters twice a frame
    // and roll them at double speed.
    if (frameListener_) {
        return;
    }
    std::weak_ptr<ResourcePanelView> weak = std::static_pointer_cast<ResourcePanelView>(shared_from_this());
    frameListener_ = engine::runtime::addEnterFrame([weak](const engine::FrameEvent&) {
        if (const auto self = weak.lock()) {
            self->updateCounters();
        }
    });
}

void ResourcePanelView::removeAllEventsListeners()
{
    engine::runtime::removeListener(frameListener_);
    frameListener_ = 0;
}

SidePanelViewPtr createSidePanel()
{
    auto panel = std::make_shared<SidePanelView>();
    GLOBALS.group->insert(panel);
    return panel;
}

bool SidePanelView::isSliding() const
{
    return engine::transition::isActive(slide_);
}

void SidePanelView::show(const SideMenuShowParams& params)
{
    // Kept before any return: the buttons read onpress from this record when pressed, so even a
    // show of the same type, which builds nothing, changes what a press calls.
    param = params;
    // Has to come first: while the row slides out, isShowed and buttonsType still describe it, and
    // the check below would return and let the wanted row vanish.
    if (hiding_) {
        // the row sliding out comes back (of the kept record's type) once it is gone
        showAfterHide_ = true;
        return;
    }
    if (isShowed && buttonsType == params.buttonsType) {
        return;
    }
    if (window) {
        hide({});
        // Set after the hide, since hide itself clears the flag.
        showAfterHide_ = true;
        return;
    }
    buildRow();
}

void SidePanelView::buildRow()
{
    interaction = true;
    buttons.clear();
    badges.clear();
    buttonsType = param.buttonsType;
    window = engine::newGroup(this);
    std::weak_ptr<SidePanelView> weak = std::static_pointer_cast<SidePanelView>(shared_from_this());
    int placed = 0;
    for (const SideMenuButton& entry : param.buttons) {
        const SideEntry* known = sideEntry(entry.key);
        if (!known) {
            continue;
        }
        OvalButtonParams b;
        if (*known->captionKey) {
            b.caption = {
                .text = LOC(known->captionKey), .color = pColor.darkbrown, .font = pFont.titleFont, .size = 24};
        }
        b.icon = known->icon;
        b.align = {0.5f, 0};
        b.y = 15;
        // Left slots lie 106 apart: 80, then 186. A button on the right counts in placed too, so
        // menu listed after shop sits at 186; an unknown key takes no slot.
        b.x = known->right ? static_cast<float>(screenW) - 80 : 80.0f + 106.0f * static_cast<float>(placed);
        b.group = window.get();
        b.onpress = [weak, key = entry.key, option = entry.buttonOption](ui::Button*) {
            const auto self = weak.lock();
            if (!self || !self->interaction) {
                return;
            }
            if (self->param.onpress) {
                // A copy, because the handler may call show, which replaces param and with it the
                // function being run.
                const auto onpress = self->param.onpress;
                onpress(option);
            }
            self->notifications[key] = {};
            self->drawBadge(key);
        };
        ui::ButtonPtr button = createSidePanelOvalButton(b);
        button->name = "sidemenu." + entry.key;
        buttons[entry.key] = button;
        ++placed;
        // Needs the button in the map already, as drawBadge looks it up there; this brings back a
        // badge stored before the row existed.
        drawBadge(entry.key);
    }
    window->y = static_cast<float>(originY) - 100;
    isShowed = true;
    engine::TransitionParams t;
    t.y = static_cast<float>(originY) - 5;
    t.time = kSlideMs;
    t.transition = engine::Easing::outBack;
    slide_ = transitionTo(window, t);
}

void SidePanelView::hide(std::function<void()> done)
{
    interaction = false;
    // A show still waiting for the row to go is taken back by the later hide.
    showAfterHide_ = false;
    if (!isShowed) {
        return;
    }
    if (done) {
        // Queued, so a second hide during the slide starts the slide again but loses no earlier
        // callback.
        hideDone_.push_back(std::move(done));
    }
    engine::transition::cancel(slide_);
    hiding_ = true;
    std::weak_ptr<SidePanelView> weak = std::static_pointer_cast<SidePanelView>(shared_from_this());
    engine::TransitionParams t;
    t.y = static_cast<float>(originY) - 100;
    t.time = kSlideMs;
    t.transition = engine::Easing::inBack;
    t.onComplete = [weak](engine::DisplayObject&) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // State is reset before the callbacks, so one that calls show builds its row at once, and
        // the show below then finds that type up and builds nothing.
        self->hiding_ = false;
        self->isShowed = false;
        if (self->window) {
            self->window->removeSelf();
        }
        self->window = nullptr;
        self->buttons.clear();
        self->badges.clear();
        self->buttonsType.clear();
        // Moved out first, so the loop runs over a list of its own, whatever a callback does to
        // the panel.
        auto done = std::move(self->hideDone_);
        self->hideDone_.clear();
        for (const auto& fn : done) {
            fn();
        }
        if (self->showAfterHide_) {
            self->showAfterHide_ = false;
            self->show(self->param);
        }
    };
    slide_ = transitionTo(window, t);
}

void SidePanelView::notifyButtons(const std::vector<std::string>& keys, bool show, std::any event)
{
    for (const std::string& key : keys) {
        notifications[key] = {show, event};
        drawBadge(key);
    }
}

void SidePanelView::notifyButtonWithEvent(const std::vector<std::string>& keys, const std::shared_ptr<GameEvent>& event)
{
    // No badges while a video is recorded.
    notifyButtons(keys, event && !engine::getBool(event->data(), "checked") && !GLOBALS.videoMode, event);
}

void SidePanelView::drawBadge(const std::string& key)
{
    const auto button = buttons.find(key);
    if (!window || button == buttons.end()) {
        return;
    }
    // The old badge goes in every case, so repeated calls never stack two, and a cleared
    // notification removes it.
    if (const auto old = badges.find(key); old != badges.end()) {
        old->second->removeSelf();
        badges.erase(old);
    }
    const auto note = notifications.find(key);
    if (note == notifications.end() || !note->second.show) {
        return;
    }
    // On the button's upper right, measured from its centre (the button hangs from its top edge).
    auto badge = engine::newGroup(window.get());
    badge->name = "badge." + key;
    badge->x = button->second->x + 35;
    badge->y = button->second->y + kSideButtonHeight / 2 - 15;
    ui::createImageRect({.image = interfaceImage("buttons/c-red"), .width = 48, .height = 48, .group = badge.get()});
    ui::createText({.text = "!", .size = 28, .font = pFont.textFont, .color = pColor.main, .group = badge.get()});
    badges[key] = badge;
}

// GLOBALS.group has to exist by now. The listener runs while the panel is still invisible, so
// values set before the first show already roll.
void createPanels()
{
    auto panel = createResourcePanel({.group = GLOBALS.group.get()});
    GLOBALS.panel = panel;
    GLOBALS.sidemenu = createSidePanel();
    panel->addAllEventsListeners();
}

} // namespace gameui
