#pragma once
// The headless backend: no window and no GPU. Input comes from a queue (the test driver fills it), frames run
// as fast as asked on the virtual clock, and the wall clock reads an epoch (fixed for tests, the launch time for
// the game) plus the virtual seconds.

#include <engine/backend.hpp>
#include <engine/touch.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AlertRecord {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool answered = false;
};

// Native services that remember what the game asked for.
class HeadlessNative : public NativeServices {
public:
    void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)> onButton) override;
    bool openUrl(const std::string& url) override;
    void exitApp() override { quit_ = true; }
    void setWindowMode(WindowMode mode) override { mode_ = mode; }
    WindowMode windowMode() const override { return mode_; }
    void setKeepScreenAwake(bool awake) override { awake_ = awake; }
    void setBusyIndicator(bool visible) override { busy_ = visible; }

    const std::vector<AlertRecord>& alerts() const { return alerts_; }
    // The oldest alert not answered yet, or nullptr.
    const AlertRecord* openAlert() const;
    // Answers the oldest open alert with a 1-based button (0: dismissed); its callback runs on the next frame.
    bool answerAlert(int button);
    const std::vector<std::string>& openedUrls() const { return urls_; }
    // From now on addresses beginning so are refused (openUrl answers false), as a device without the program.
    void refuseUrlsStartingWith(std::string prefix) { refusedPrefixes_.push_back(std::move(prefix)); }
    const std::vector<std::string>& refusedUrls() const { return refused_; }
    bool quitRequested() const { return quit_; }
    bool keepScreenAwake() const { return awake_; }
    bool busyIndicator() const { return busy_; }
    // Runs the callbacks of answered alerts (the backend does it each frame).
    void deliverAnswers();

private:
    std::vector<AlertRecord> alerts_;
    std::vector<std::function<void(int)>> callbacks_;
    std::deque<std::pair<size_t, int>> answers_;
    std::vector<std::string> urls_;
    std::vector<std::string> refusedPrefixes_;
    std::vector<std::string> refused_;
    WindowMode mode_ = WindowMode::windowed;
    bool quit_ = false;
    bool awake_ = false;
    bool busy_ = false;
};

class HeadlessBackend : public Backend {
public:
    // 2026-01-01 00:00:00 UTC: the wall clock's start unless the configuration gives another
    static constexpr int64_t kEpochSeconds = 1767225600;

    HeadlessBackend();
    std::string name() const override { return "headless"; }
    bool start(const BackendConfig& config) override;
    void pollInput() override;
    void present(const Group& root) override;
    void waitForNextFrame() override {}
    std::optional<std::pair<int, int>> imageSize(const std::string& path) override;
    std::shared_ptr<NativeServices> nativeServices() override { return native_; }
    bool quitRequested() const override { return native_->quitRequested(); }
    void shutdown() override;

    HeadlessNative& native() { return *native_; }
    // Input for the next frame, in content coordinates.
    void queueTouch(TouchPhase phase, float x, float y, int id = 0);
    void queueKey(const std::string& keyName, KeyPhase phase);
    void queueText(const std::string& utf8);
    void queueSystemEvent(const std::string& type);
    // Objects drawn by the last frame.
    size_t drawnCount() const { return drawn_; }

private:
    std::shared_ptr<HeadlessNative> native_;
    std::deque<InputEvent> queue_;
    size_t drawn_ = 0;
};

std::shared_ptr<HeadlessBackend> makeHeadlessBackend();

} // namespace engine
