/*
 * Stands in front of another Audio that a std::async task builds, and answers calls itself until
 * that one arrives. Every public call looks at inner_ first: once it is set the call passes
 * straight through, before that it changes the kept state (placeholders_, waiting_, volumes_,
 * reserved_). update() polls the future each frame and waitUntilOpen() blocks on it; both end in
 * takeOver(), which replays the kept state into the opened audio. Taking the result empties the
 * future, so the handover happens once.
 */
#include "DeferredAudio.hpp"

#include <engine/files.hpp>

#include <chrono>
#include <utility>

namespace engine::sdl {

namespace {

// Channels run from 1 to this number; 0 from play() means that nothing was started.
constexpr int kChannels = SilentAudio::channelCount;

} // namespace

DeferredAudio::DeferredAudio(Opener open) : opening_(std::async(std::launch::async, std::move(open))) {}

DeferredAudio::~DeferredAudio()
{
    if (opening_.valid()) {
        opening_.wait();
    }
    // The kept plays never started: their callbacks are dropped with them, as the opened audio drops its own.
    waiting_.clear();
}

void DeferredAudio::waitUntilOpen()
{
    // get() leaves opening_ invalid, so a later call here or in update() finds nothing more to
    // take.
    if (!inner_ && opening_.valid()) {
        takeOver(opening_.get());
    }
}

SoundPtr DeferredAudio::loadSound(const std::string& path)
{
    return inner_ ? inner_->loadSound(path) : load(path, false);
}

SoundPtr DeferredAudio::loadStream(const std::string& path)
{
    return inner_ ? inner_->loadStream(path) : load(path, true);
}

SoundPtr DeferredAudio::load(const std::string& path, bool stream)
{
    // A missing file gives null at once, so the caller learns of it without waiting for the
    // device.
    if (path.empty() || !fileExists(resourceDir() / path)) {
        return nullptr;
    }
    auto sound = std::make_shared<Placeholder>(path, stream);
    placeholders_.push_back(sound);
    return sound;
}

SoundPtr DeferredAudio::realSound(const SoundPtr& sound)
{
    if (auto* placeholder = dynamic_cast<Placeholder*>(sound.get())) {
        // Null when the real load failed at the handover; play() then answers 0.
        return placeholder->real;
    }
    return sound;
}

int DeferredAudio::play(const SoundPtr& sound, const PlayOptions& options)
{
    if (inner_) {
        const SoundPtr real = realSound(sound);
        return real ? inner_->play(real, options) : 0;
    }
    if (!sound || options.channel > kChannels) {
        return 0;
    }
    int channel = options.channel;
    // Channel 0 or less takes the lowest free one above the reserved: with 2 reserved and 3 held,
    // the play gets 4. A channel asked for by number may be a reserved one.
    for (int c = reserved_ + 1; channel <= 0 && c <= kChannels; ++c) {
        if (waiting_.count(c) == 0) {
            channel = c;
        }
    }
    if (channel <= 0) {
        return 0;
    }
    // A play on a held channel replaces the one kept there, whose callback hears false.
    endWaiting(channel);
    waiting_[channel] = Waiting{sound, options};
    return channel;
}

void DeferredAudio::endWaiting(int channel)
{
    auto it = waiting_.find(channel);
    if (it == waiting_.end()) {
        return;
    }
    // The entry is gone before its callback runs, as the callback may call play() or stop() and
    // change waiting_.
    auto callback = std::move(it->second.options.onComplete);
    waiting_.erase(it);
    if (callback) {
        callback(false);
    }
}

void DeferredAudio::stop(int channel)
{
    if (inner_) {
        inner_->stop(channel);
        return;
    }
    if (channel != 0) {
        endWaiting(channel);
        return;
    }
    // Looks up the first entry anew each round, since a callback may have changed the map
    // meanwhile.
    while (!waiting_.empty()) {
        endWaiting(waiting_.begin()->first);
    }
}

void DeferredAudio::fadeOut(int channel, int ms)
{
    if (inner_) {
        inner_->fadeOut(channel, ms);
        return;
    }
    // Nothing is heard yet, so there is nothing to fade.
    stop(channel);
}

void DeferredAudio::setVolume(float volume, int channel)
{
    if (inner_) {
        inner_->setVolume(volume, channel);
    } else if (channel >= 0 && channel <= kChannels) {
        volumes_[channel] = std::clamp(volume, 0.0f, 1.0f);
    }
}

float DeferredAudio::volume(int channel) const
{
    if (inner_) {
        return inner_->volume(channel);
    }
    if (channel < 0 || channel > kChannels) {
        return 0.0f;
    }
    auto it = volumes_.find(channel);
    return it == volumes_.end() ? 1.0f : it->second;
}

void DeferredAudio::reserveChannels(int count)
{
    if (inner_) {
        inner_->reserveChannels(count);
    } else {
        reserved_ = std::clamp(count, 0, kChannels);
    }
}

bool DeferredAudio::isChannelPlaying(int channel) const
{
    return inner_ ? inner_->isChannelPlaying(channel) : waiting_.count(channel) != 0;
}

void DeferredAudio::update()
{
    // A wait of zero seconds asks without blocking the frame.
    if (!inner_ && opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        takeOver(opening_.get());
    }
    if (inner_) {
        inner_->update();
    }
}

void DeferredAudio::takeOver(std::shared_ptr<Audio> opened)
{
    // Set before anything is replayed, so a callback that plays a sound below reaches the opened
    // audio and not waiting_. Without an opened audio a silent one takes the place.
    inner_ = opened ? std::move(opened) : std::make_shared<SilentAudio>();
    inner_->reserveChannels(reserved_);
    for (const auto& [channel, volume] : volumes_) {
        inner_->setVolume(volume, channel);
    }
    volumes_.clear();
    for (const auto& weak : placeholders_) {
        // Sounds released in the meantime are not loaded; a kept play holds its own sound alive.
        if (const auto placeholder = weak.lock()) {
            placeholder->real = placeholder->isStream() ? inner_->loadStream(placeholder->name())
                                                        : inner_->loadSound(placeholder->name());
        }
    }
    placeholders_.clear();
    std::map<int, Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [channel, entry] : waiting) {
        PlayOptions options = std::move(entry.options);
        // The channel the game was told stays the one it plays on.
        options.channel = channel;
        const SoundPtr real = realSound(entry.sound);
        if (!real || inner_->play(real, options) == 0) {
            if (options.onComplete) {
                options.onComplete(false);
            }
        }
    }
}

} // namespace engine::sdl
