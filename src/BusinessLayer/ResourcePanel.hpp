#pragma once
// What the game model asks of the resource panel; the interface kit draws it, tests record the calls.

#include <functional>
#include <string>

struct ResourceElementParams {
    std::string name;
    double value = 0;
    double max = 0;
    bool animated = false;
};

class ResourcePanel {
public:
    virtual ~ResourcePanel() = default;

    // Shown value and capacity of the counter of one main resource.
    virtual void setResourceElement(const ResourceElementParams& params) = 0;
    // Slides the panel in; a touch on a counter calls onpress with its resource name.
    virtual void show(std::function<void(const std::string&)> onpress) { (void)onpress; }
    virtual void hide() {}
    virtual void showFade(bool flag) { (void)flag; }
    // Starts the per-frame updates of the counters.
    virtual void addAllEventsListeners() {}
};
