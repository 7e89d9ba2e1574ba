#pragma once
// The headless test driver: a fresh engine on the headless backend, advanced frame by frame on the virtual clock
// (1000/60 ms a frame), with taps, drags, typing, keys, and what the screen shows.

#include <engine/headless.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

class TestDriver {
public:
    // Resets the engine and installs a started headless backend.
    TestDriver();
    // Resets the engine again, forgets every registered module and removes the backend.
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    HeadlessBackend& backend() { return *backend_; }
    HeadlessNative& native() { return backend_->native(); }

    void frames(int n = 1);
    // Runs frames until the virtual clock has moved on by at least ms.
    void advanceMs(double ms);
    double timeMs() const;

    // A shown object of that name (itself and every ancestor visible), or nullptr.
    DisplayObject* find(const std::string& name) const;
    // Presses and releases at the centre of the shown object's bounds (two frames); false when it is not shown.
    bool tap(const std::string& name);
    void tapAt(float x, float y);
    // A touch from one point to another in `steps` moves, one frame each, then released.
    void drag(float x0, float y0, float x1, float y1, int steps = 5);
    // Single phases, each followed by a frame.
    void touch(TouchPhase phase, float x, float y, int id = 0);

    // The strings of every shown text object in draw order (text fields included).
    std::vector<std::string> shownTexts() const;
    // True when some shown text contains the piece.
    bool isShown(const std::string& piece) const;

    // Answers the oldest open alert with a 1-based button and runs a frame so its callback runs.
    bool answerAlert(int button);
    const AlertRecord* openAlert() const { return backend_->native().openAlert(); }

    // Taps the text field of that name, types the text and (when asked) presses enter; false when not shown.
    bool typeInto(const std::string& name, const std::string& text, bool submit = true);
    void pressKey(const std::string& keyName);

    const std::vector<std::string>& openedUrls() const { return backend_->native().openedUrls(); }
    bool quitRequested() const { return backend_->native().quitRequested(); }

private:
    std::shared_ptr<HeadlessBackend> backend_;
};

} // namespace engine::testing
