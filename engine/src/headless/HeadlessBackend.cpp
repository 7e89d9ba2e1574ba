/*
 * Runs the engine without a screen: it records alerts and URLs, counts draw calls instead of
 * drawing, and takes its input from a queue. The queue methods only store events; pollInput first
 * delivers the alert answers and then feeds the events in the order they were queued. start puts
 * the wall clock on the frame count, and shutdown undoes this.
 */
#include <engine/audio.hpp>
#include <engine/clock.hpp>
#include <engine/files.hpp>
#include <engine/headless.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>

namespace engine {

// alerts_ and callbacks_ grow in step, so one index finds both the record and its callback.
// Answered alerts stay in the list, which keeps the indexes in answers_ valid.
void HeadlessNative::showAlert(const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttons, std::function<void(int)> onButton)
{
    logLine("alert: " + title + ": " + message);
    alerts_.push_back({title, message, buttons, false});
    callbacks_.push_back(std::move(onButton));
}

bool HeadlessNative::openUrl(const std::string& url)
{
    for (const std::string& prefix : refusedPrefixes_) {
        // True when the URL starts with the prefix; an empty prefix would refuse every URL.
        if (url.compare(0, prefix.size(), prefix) == 0) {
            refused_.push_back(url);
            return false;
        }
    }
    urls_.push_back(url);
    return true;
}

const AlertRecord* HeadlessNative::openAlert() const
{
    for (const auto& a : alerts_) {
        if (!a.answered) {
            return &a;
        }
    }
    return nullptr;
}

// Answers the oldest open alert. Its callback does not run here but in deliverAnswers, at the next
// poll.
bool HeadlessNative::answerAlert(int button)
{
    for (size_t i = 0; i < alerts_.size(); ++i) {
        if (!alerts_[i].answered) {
            // The number of buttons is itself accepted: with two buttons 0, 1 and 2 pass, while -1
            // and 3 are refused and leave the alert open.
            if (button < 0 || button > static_cast<int>(alerts_[i].buttons.size())) {
                return false;
            }
            alerts_[i].answered = true;
            answers_.emplace_back(i, button);
            return true;
        }
    }
    return false;
}

void HeadlessNative::deliverAnswers()
{
    while (!answers_.empty()) {
        const auto [index, button] = answers_.front();
        answers_.pop_front();
        // The callback is moved out before it runs because it may show another alert, and growing
        // callbacks_ could move the stored functions. If it answers an alert, the loop delivers
        // that answer too.
        auto fn = std::move(callbacks_[index]);
        callbacks_[index] = nullptr;
        if (fn) {
            runtime::protectedCall("alert answer", [&] { fn(button); });
        }
    }
}

HeadlessBackend::HeadlessBackend() : native_(std::make_shared<HeadlessNative>()) {}

// The wall clock moves in whole seconds of 60 frames: frame 150 reads kEpochSeconds + 2.
bool HeadlessBackend::start(const BackendConfig&)
{
    ContentArea& area = contentArea();
    area = ContentArea{};
    // timed game events read the wall clock, so it runs on the frames too
    setWallClock([] { return kEpochSeconds + static_cast<int64_t>(runtime::frameCount() / 60); });
    // no sound card: a fresh silent audio, with nothing playing from an earlier run
    setAudio(nullptr);
    return true;
}

void HeadlessBackend::shutdown()
{
    resetWallClock();
    setAudio(nullptr);
}

void HeadlessBackend::pollInput()
{
    // Answers go first, so input queued by an alert's callback is still fed in this same poll.
    native_->deliverAnswers();
    // what arrives while these run waits for the next frame
    std::deque<InputEvent> now;
    now.swap(queue_);
    for (const InputEvent& in : now) {
        input::feed(in);
    }
}

namespace {

class CountingVisitor : public DrawVisitor {
public:
    size_t count = 0;
    void draw(const DisplayObject&, const DrawState&) override { ++count; }
    void pushClip(const Group&, const Bounds&, const DrawState&) override {}
    void popClip() override {}
};

} // namespace

void HeadlessBackend::present(const Group& root)
{
    CountingVisitor v;
    walkDraw(root, v);
    drawn_ = v.count;
}

std::optional<std::pair<int, int>> HeadlessBackend::imageSize(const std::string& path)
{
    return readImageFileSize((resourceDir() / path).string());
}

void HeadlessBackend::queueTouch(TouchPhase phase, float x, float y, int id)
{
    InputEvent in;
    in.kind = InputEvent::Kind::touch;
    in.touchPhase = phase;
    in.x = x;
    in.y = y;
    in.id = id;
    queue_.push_back(std::move(in));
}

void HeadlessBackend::queueKey(const std::string& keyName, KeyPhase phase)
{
    InputEvent in;
    in.kind = InputEvent::Kind::key;
    in.name = keyName;
    in.keyPhase = phase;
    queue_.push_back(std::move(in));
}

void HeadlessBackend::queueText(const std::string& utf8)
{
    InputEvent in;
    in.kind = InputEvent::Kind::text;
    in.name = utf8;
    queue_.push_back(std::move(in));
}

void HeadlessBackend::queueSystemEvent(const std::string& type)
{
    InputEvent in;
    in.kind = InputEvent::Kind::application;
    in.name = type;
    queue_.push_back(std::move(in));
}

std::shared_ptr<HeadlessBackend> makeHeadlessBackend()
{
    return std::make_shared<HeadlessBackend>();
}

} // namespace engine
