/*
 * Animates numeric properties and fill effect parameters of display objects over time. start turns
 * the parameters into a record on a shared list; step, given the current time, waits out each
 * record's delay, captures its start values if needed, applies the eased progress and runs the
 * callbacks until the iterations are used up. Records hold their object weakly, and step ends them
 * without callbacks once it is gone or removed. Cancelling or completing only marks a record as
 * finished; compact erases the marked ones when no step is running.
 */
#include <engine/frame_clock.hpp>
#include <engine/transition.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Sets how far the back curves overshoot: with this value inBack dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
// frame times are fractions of a ms: a time that lands on a frame counts as reached
constexpr double kEpsilon = 1e-6;

float inQuad(float t)
{
    return t * t;
}
float outQuad(float t)
{
    return t * (2 - t);
}
float inQuart(float t)
{
    return t * t * t * t;
}
float outQuart(float t)
{
    const float u = 1 - t;
    return 1 - u * u * u * u;
}
float inExpo(float t)
{
    // The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
    // outExpo pins its end to 1 for the same reason.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float outExpo(float t)
{
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float inBack(float t)
{
    return t * t * ((kBack + 1) * t - kBack);
}
float outBack(float t)
{
    const float u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}

} // namespace

// Takes names with or without the "easing." prefix. Matching is case-sensitive, and an unknown
// name gives linear.
Easing easingFromName(const std::string& raw)
{
    static const std::pair<const char*, Easing> names[] = {
        {"linear", Easing::linear},       {"inQuad", Easing::inQuad},         {"outQuad", Easing::outQuad},
        {"inOutQuad", Easing::inOutQuad}, {"outInQuad", Easing::outInQuad},   {"inSine", Easing::inSine},
        {"outSine", Easing::outSine},     {"inOutSine", Easing::inOutSine},   {"inQuart", Easing::inQuart},
        {"outQuart", Easing::outQuart},   {"inOutQuart", Easing::inOutQuart}, {"inExpo", Easing::inExpo},
        {"outExpo", Easing::outExpo},     {"inOutExpo", Easing::inOutExpo},   {"inBack", Easing::inBack},
        {"outBack", Easing::outBack},     {"inOutBack", Easing::inOutBack},
    };
    std::string name = raw;
    if (name.rfind("easing.", 0) == 0) {
        name = name.substr(7);
    }
    for (const auto& [n, e] : names) {
        if (name == n) {
            return e;
        }
    }
    return Easing::linear;
}

float ease(Easing easing, float t)
{
    // Only the input is limited to 0..1; the back curves still return values outside that range.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (easing) {
    case Easing::linear:
        return t;
    case Easing::inQuad:
        return inQuad(t);
    case Easing::outQuad:
        return outQuad(t);
    case Easing::inOutQuad:
        // Both halves meet at 0.5: 2 * 0.25 on the left, 1 - 2 * 0.25 on the right.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Easing::outInQuad:
        // Each half runs a full curve at double speed and half height: t = 0.25 gives outQuad(0.5)
        // * 0.5 = 0.375.
        return t < 0.5f ? outQuad(2 * t) * 0.5f : 0.5f + inQuad(2 * t - 1) * 0.5f;
    case Easing::inSine:
        return t >= 1 ? 1 : 1 - std::cos(t * kPi * 0.5f);
    case Easing::outSine:
        return std::sin(t * kPi * 0.5f);
    case Easing::inOutSine:
        return t >= 1 ? 1 : -(std::cos(kPi * t) - 1) * 0.5f;
    case Easing::inQuart:
        return inQuart(t);
    case Easing::outQuart:
        return outQuart(t);
    case Easing::inOutQuart:
        return t < 0.5f ? 8 * inQuart(t) : 1 - 8 * inQuart(1 - t);
    case Easing::inExpo:
        return inExpo(t);
    case Easing::outExpo:
        return outExpo(t);
    case Easing::inOutExpo:
        if (t <= 0 || t >= 1) {
            return t;
        }
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) * 0.5f : (2 - std::pow(2.0f, -20 * t + 10)) * 0.5f;
    case Easing::inBack:
        return inBack(t);
    case Easing::outBack:
        return outBack(t);
    case Easing::inOutBack: {
        // The larger factor makes up for the halved height of each part, so the overshoot stays at
        // about 0.1.
        const float s = kBack * 1.525f;
        if (t < 0.5f) {
            const float u = 2 * t;
            return u * u * ((s + 1) * u - s) * 0.5f;
        }
        const float u = 2 * t - 2;
        return (u * u * ((s + 1) * u + s) + 2) * 0.5f;
    }
    }
    return t;
}

namespace {

// Indexes Rec::ch. The order must match the given array in start, field needs a case for each
// entry, and kPropCount must stay last.
enum Prop { pX, pY, pXScale, pYScale, pAlpha, pRotation, pWidth, pHeight, kPropCount };

struct Channel {
    bool on = false;
    float from = 0, to = 0;
};

struct EffectChannel {
    std::string name;
    float from = 0, to = 0;
};

struct Rec {
    uint64_t id = 0;
    std::weak_ptr<DisplayObject> object;
    // Compared but not dereferenced: it still identifies the object after the weak reference has
    // expired, as when cancel is called during its destruction.
    const DisplayObject* raw = nullptr;
    Channel ch[kPropCount];
    std::vector<EffectChannel> effect;
    // the "to" values are read when the transition starts; a "from" has them already
    bool captureOnStart = true;
    // When the current iteration begins, with the delay included. Repeats and resumes move it
    // forward.
    double begin = 0;
    double time = 500;
    int iterations = 1;
    int done = 0;
    Easing easing = Easing::linear;
    // Zero updates the values in each frame.
    double stepsPerSecond = 0;
    float positionStep = 0;
    std::string tag;
    // Stays set across repeats, so the start values are captured once and onStart runs once.
    bool started = false;
    bool paused = false;
    bool finished = false;
    double pausedAt = 0;
    std::function<void(DisplayObject&)> onStart, onComplete, onRepeat, onCancel;
    std::function<void(DisplayObject&, float)> onStep;
};

struct TransitionState {
    uint64_t nextId = 1;
    // Held by pointer, so a Rec& stays valid when a callback starts a transition and the vector
    // grows.
    std::vector<std::unique_ptr<Rec>> recs;
    // Above zero while step runs, which keeps compact from erasing records that step still walks
    // over.
    int stepping = 0;
};

TransitionState& st()
{
    // Never destroyed: objects torn down among the statics at exit still unregister here.
    static TransitionState& s = *new TransitionState();
    return s;
}

float* field(DisplayObject& o, int p)
{
    switch (p) {
    case pX:
        return &o.x;
    case pY:
        return &o.y;
    case pXScale:
        return &o.xScale;
    case pYScale:
        return &o.yScale;
    case pAlpha:
        return &o.alpha;
    case pRotation:
        return &o.rotation;
    case pWidth:
        return &o.width;
    case pHeight:
        return &o.height;
    default:
        return nullptr;
    }
}

// A parameter that is missing or has no values reads as 0.
float effectValue(const DisplayObject& o, const std::string& name)
{
    auto it = o.fill.effectParams.find(name);
    return it == o.fill.effectParams.end() || it->second.empty() ? 0.0f : it->second[0];
}

void setEffectValue(DisplayObject& o, const std::string& name, float v)
{
    auto& vec = o.fill.effectParams[name];
    if (vec.empty()) {
        vec.push_back(v);
    } else {
        vec[0] = v;
    }
}

// Writes the values for progress f, which can lie outside 0..1 with the back curves.
void applyAt(Rec& r, DisplayObject& o, float f)
{
    for (int p = 0; p < kPropCount; ++p) {
        if (!r.ch[p].on) {
            continue;
        }
        const Channel& c = r.ch[p];
        // Rounds the distance travelled, not the position itself: from 3 to 13 with a step of 4, f
        // = 0.5 gives 3 + round(1.25) * 4 = 7. Progress 1 skips the rounding, which would end at
        // 15 instead of 13.
        if (r.positionStep > 0 && (p == pX || p == pY) && f != 1.0f) {
            *field(o, p) = c.from + std::round((c.to - c.from) * f / r.positionStep) * r.positionStep;
        } else {
            *field(o, p) = c.from + (c.to - c.from) * f;
        }
    }
    for (auto& e : r.effect) {
        setEffectValue(o, e.name, e.from + (e.to - e.from) * f);
    }
}

void compact()
{
    TransitionState& s = st();
    if (s.stepping == 0) {
        std::erase_if(s.recs, [](const auto& r) { return r->finished; });
    }
}

void callProtected(const std::function<void(DisplayObject&)>& fn, DisplayObject& o, const char* what)
{
    if (fn) {
        runtime::protectedCall(what, [&] { fn(o); });
    }
}

void callStep(Rec& r, DisplayObject& o, float eased)
{
    if (r.onStep) {
        runtime::protectedCall("transition onStep", [&] { r.onStep(o, eased); });
    }
}

void cancelRec(Rec& r)
{
    if (r.finished) {
        return;
    }
    // Set before the callback, so an onCancel that cancels the same transition again returns at
    // the check above.
    r.finished = true;
    if (auto o = r.object.lock()) {
        callProtected(r.onCancel, *o, "transition onCancel");
    }
}

Transition start(const DisplayObjectPtr& object, TransitionParams&& params, bool from)
{
    if (!object) {
        return {};
    }
    auto r = std::make_unique<Rec>();
    r->id = st().nextId++;
    r->object = object;
    r->raw = object.get();
    // In the order of Prop, since the loop below pairs the two by index.
    const std::optional<float>* given[kPropCount] = {&params.x,     &params.y,        &params.xScale, &params.yScale,
                                                     &params.alpha, &params.rotation, &params.width,  &params.height};
    for (int p = 0; p < kPropCount; ++p) {
        if (*given[p]) {
            r->ch[p].on = true;
            r->ch[p].to = **given[p];
        }
    }
    for (auto& [name, value] : params.effect) {
        r->effect.push_back({name, 0, value});
    }
    // Done during the call, even when a delay follows: an object at alpha 1 given alpha 0 turns to
    // 0 right away, and its channel then runs from 0 to 1.
    if (from) {
        // jump to the given values now and travel back to the current ones
        r->captureOnStart = false;
        for (int p = 0; p < kPropCount; ++p) {
            if (r->ch[p].on) {
                float* f = field(*object, p);
                r->ch[p].from = r->ch[p].to;
                r->ch[p].to = *f;
                *f = r->ch[p].from;
            }
        }
        for (auto& e : r->effect) {
            e.from = e.to;
            e.to = effectValue(*object, e.name);
            setEffectValue(*object, e.name, e.from);
        }
    }
    r->begin = runtime::timeMs() + std::max(0.0, params.delay);
    r->time = std::max(0.0, params.time);
    r->iterations = params.iterations;
    r->easing = params.transition;
    r->stepsPerSecond = std::max(0.0, params.stepsPerSecond);
    // An infinite step would make applyAt multiply 0 by infinity and write NaN into the position.
    r->positionStep = std::isfinite(params.positionStep) ? std::max(0.0f, params.positionStep) : 0.0f;
    r->tag = std::move(params.tag);
    r->onStart = std::move(params.onStart);
    r->onComplete = std::move(params.onComplete);
    r->onRepeat = std::move(params.onRepeat);
    r->onCancel = std::move(params.onCancel);
    r->onStep = std::move(params.onStep);
    const Transition handle{r->id};
    st().recs.push_back(std::move(r));
    return handle;
}

template <class Pred, class Fn> void forEach(Pred&& pred, Fn&& fn)
{
    auto& recs = st().recs;
    // Goes by index and rereads the size, because an onCancel may append transitions; a range loop
    // would be left with invalid iterators.
    for (size_t i = 0; i < recs.size(); ++i) {
        Rec& r = *recs[i];
        if (!r.finished && pred(r)) {
            fn(r);
        }
    }
}

void pauseRec(Rec& r)
{
    if (!r.paused) {
        r.paused = true;
        r.pausedAt = runtime::timeMs();
    }
}

void resumeRec(Rec& r)
{
    if (r.paused) {
        r.paused = false;
        // Shifts the beginning by the length of the pause, so progress or a remaining delay
        // continues where it stopped: begun at 100, paused at 300 and resumed at 500 gives 300,
        // still 200 ms in.
        r.begin += runtime::timeMs() - r.pausedAt;
    }
}

} // namespace

namespace transition {

Transition to(const DisplayObjectPtr& object, TransitionParams params)
{
    return start(object, std::move(params), false);
}

Transition from(const DisplayObjectPtr& object, TransitionParams params)
{
    return start(object, std::move(params), true);
}

void cancel(Transition t)
{
    forEach([&](Rec& r) { return r.id == t.id; }, cancelRec);
    compact();
}

void cancel(const DisplayObject* object)
{
    // A null pointer matches nothing, since start makes no record without an object.
    forEach([&](Rec& r) { return r.raw == object; }, cancelRec);
    compact();
}

void cancel(const std::string& tag)
{
    forEach([&](Rec& r) { return r.tag == tag; }, cancelRec);
    compact();
}

void pause(Transition t)
{
    forEach([&](Rec& r) { return r.id == t.id; }, pauseRec);
}
void pause(const DisplayObject* object)
{
    forEach([&](Rec& r) { return r.raw == object; }, pauseRec);
}
void pause(const std::string& tag)
{
    forEach([&](Rec& r) { return r.tag == tag; }, pauseRec);
}
void resume(Transition t)
{
    forEach([&](Rec& r) { return r.id == t.id; }, resumeRec);
}
void resume(const DisplayObject* object)
{
    forEach([&](Rec& r) { return r.raw == object; }, resumeRec);
}
void resume(const std::string& tag)
{
    forEach([&](Rec& r) { return r.tag == tag; }, resumeRec);
}
void pauseAll()
{
    forEach([](Rec&) { return true; }, pauseRec);
}
void resumeAll()
{
    forEach([](Rec&) { return true; }, resumeRec);
}

void cancelAll()
{
    // quietly: this is the engine's reset
    for (auto& r : st().recs) {
        r->finished = true;
    }
    // When called from a callback of step, the records stay in place, marked as finished, until
    // step ends.
    compact();
}

// Paused transitions and those still waiting for their delay count as active.
bool isActive(Transition t)
{
    for (const auto& r : st().recs) {
        if (r->id == t.id) {
            return !r->finished;
        }
    }
    return false;
}

size_t count()
{
    size_t n = 0;
    for (const auto& r : st().recs) {
        n += r->finished ? 0 : 1;
    }
    return n;
}

void step(double now)
{
    TransitionState& s = st();
    // Raised for the whole loop, so indexes and r stay valid when callbacks cancel transitions.
    ++s.stepping;
    // transitions started by callbacks of this step wait for the next frame
    const size_t n = s.recs.size();
    for (size_t i = 0; i < n; ++i) {
        Rec& r = *s.recs[i];
        if (r.finished) {
            continue;
        }
        DisplayObjectPtr o = r.object.lock();
        if (!o || o->isRemoved()) {
            // the object went away: end without callbacks, paused or waiting for its delay as well
            r.finished = true;
            continue;
        }
        if (r.paused || now + kEpsilon < r.begin) {
            continue;
        }
        if (!r.started) {
            r.started = true;
            if (r.captureOnStart) {
                for (int p = 0; p < kPropCount; ++p) {
                    if (r.ch[p].on) {
                        r.ch[p].from = *field(*o, p);
                    }
                }
                for (auto& e : r.effect) {
                    e.from = effectValue(*o, e.name);
                }
            }
            callProtected(r.onStart, *o, "transition onStart");
            // onStart may have cancelled this transition; then no value is written.
            if (r.finished) {
                continue;
            }
        }
        double elapsed = now - r.begin;
        if (elapsed + kEpsilon < r.time) {
            // Slow transitions step on the clock's common ticks, so that all of them change in the same frames.
            if (r.stepsPerSecond > 0) {
                // With 10 steps per second a tick is 100 ms: begun at 130, time 250 falls back to
                // tick 200 and gives 70 ms elapsed. At 180 the last tick is 100, before the
                // beginning, so elapsed is held at 0.
                const double step = 1000.0 / r.stepsPerSecond;
                elapsed = std::max(0.0, std::floor((now + kEpsilon) / step) * step - r.begin);
            }
            const float eased = ease(r.easing, static_cast<float>(elapsed / r.time));
            applyAt(r, *o, eased);
            callStep(r, *o, eased);
            continue;
        }
        // Written with progress 1 whatever the easing or step rate, so a late frame still ends on
        // the target.
        applyAt(r, *o, 1.0f);
        callStep(r, *o, 1.0f);
        if (r.finished) {
            continue;
        }
        ++r.done;
        const bool forever = r.iterations <= 0;
        if (forever || r.done < r.iterations) {
            // Moves on by the duration rather than to now, so lateness carries over: a 500 ms
            // round begun at 0 and ended at 510 has its next round begin at 500. With no duration
            // it begins at now, giving one round per step.
            r.begin += r.time > 0 ? r.time : (now - r.begin);
            callProtected(r.onRepeat, *o, "transition onRepeat");
            // If onRepeat cancelled the transition, the object keeps its end values instead of
            // jumping back to the start.
            if (!r.finished) {
                applyAt(r, *o, 0.0f);
            }
            continue;
        }
        // Set before the callback, so isActive is false inside onComplete and a cancel made there
        // doesn't run onCancel.
        r.finished = true;
        callProtected(r.onComplete, *o, "transition onComplete");
    }
    --s.stepping;
    compact();
}

} // namespace transition

} // namespace engine
