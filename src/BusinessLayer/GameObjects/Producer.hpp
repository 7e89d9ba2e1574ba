#pragma once
// What every producer on a planet's grid answers (the ship's bomb generator and the producing buildings): what
// it makes and up to how much, what waits to be collected, what is left of its store, and a hook for the view.

#include <engine/record.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a producer makes and up to how much: resource name `k`, cap `v`, and the generated amount at which the
// planet scene shows the collect bubble.
struct GenerateCapacity {
    std::string k;
    double v = 0;
    double bubbleValue = 0;

    bool operator==(const GenerateCapacity&) const = default;
};

class Producer {
public:
    virtual ~Producer() = default;

    // Nothing for a building that makes nothing.
    virtual std::optional<GenerateCapacity> maxGenerateCapacity() const = 0;
    virtual int64_t currentGeneratedValue() const = 0;
    virtual void setCurrentGeneratedValue(int64_t value) = 0;
    virtual int64_t currentStoreValue() const = 0;
    virtual void setCurrentStoreValue(int64_t value) = 0;

    // Calls the view hook, when a screen has set one, with an empty record.
    void notifyResourceUpdates() const
    {
        if (resourceUpdatesTimerCallback) {
            resourceUpdatesTimerCallback(engine::Record::object());
        }
    }

    // Set by the planet scene while it shows the producer; called after every change production makes. Not saved.
    std::function<void(const engine::Record&)> resourceUpdatesTimerCallback;
};
