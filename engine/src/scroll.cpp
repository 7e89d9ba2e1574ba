/*
 * Scrolls a content group inside a box by finger, by fling or by transition, and stacks rows in it
 * for tables. The content's position runs from 0 at the start down to a negative minimum at the
 * far end. A touch goes through grab, follow and release; release starts a glide on the frame
 * listener or lets springBack return content that is past an end. Table rows take the touch first
 * and hand it to the scroll view through takeOver once it has become a drag.
 */
#include <engine/runtime.hpp>
#include <engine/scroll.hpp>
#include <engine/touch.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// a drag longer than this (on either axis) turns a row press into scrolling
constexpr float kDragLimit = 10;
// the finger's last moves within this time give a fling its speed
constexpr double kFlingWindowMs = 100;
// a glide keeps this share of its speed each ms, and far less past an end
constexpr double kGlideKeep = 0.997;
// Over a 16 ms frame the speed keeps about 95% within the limits, but only about 72% past an end.
constexpr double kPastEndKeep = 0.98;
// slower than this (units per ms) a glide stops
constexpr float kRestSpeed = 0.02f;
constexpr double kSpringBackMs = 250;
// the vertical bar: its width, its gap to the box's right edge and its shortest length
constexpr float kBarWidth = 6;
constexpr float kBarInset = 4;
constexpr float kBarMinLength = 30;

} // namespace

ScrollView::ScrollView() : ScrollView(ObjectKind::scrollView) {}

ScrollView::~ScrollView()
{
    // The frame callback holds a plain pointer to this view and uses it even when the weak pointer
    // has expired, so it must be gone before the view is.
    if (glide_ != 0) {
        runtime::removeListener(glide_);
    }
}

ScrollView::ScrollView(ObjectKind kind) : Container(kind)
{
    // an invisible backdrop so that empty parts of the box take touches too
    background_ = std::make_shared<Rect>();
    background_->alpha = 0;
    background_->isHitTestable = true;
    background_->anchorX = 0;
    background_->anchorY = 0;
    // Inserted before the content so that it lies beneath, and the content gets the touches first.
    insert(background_);
    content_ = std::make_shared<Group>();
    content_->name = "scrollContent";
    insert(content_);
    onTouch = [this](const TouchEvent& e) { return handleTouch(e); };
}

void ScrollView::layout()
{
    // The backdrop takes its size only here, so layout has to run after width or height changes,
    // or touches are caught in the old area.
    background_->width = width;
    background_->height = height;
    updateScrollBar();
}

void ScrollView::setVerticalScrollBar(bool shown)
{
    if (!shown) {
        if (bar_) {
            bar_->removeSelf();
            bar_.reset();
        }
        return;
    }
    // A null bar_ means the bar is off; asking for it twice keeps the existing one.
    if (!bar_) {
        bar_ = std::make_shared<RoundedRect>();
        bar_->name = "scrollBar";
        bar_->cornerRadius = kBarWidth / 2;
        bar_->anchorY = 0;
        bar_->setFillColor(1, 1, 1, 0.6f);
        // above the content, taking no touch of its own
        insert(bar_);
    }
    updateScrollBar();
}

void ScrollView::updateScrollBar()
{
    if (!bar_) {
        return;
    }
    // How far the content can travel. When everything fits, this is 0 and the bar is hidden, which
    // also avoids dividing by 0 below.
    const float reach = -minY();
    if (reach <= 0 || height <= 0) {
        bar_->isVisible = false;
        return;
    }
    const float extent = height + reach;
    // A box 200 high with 800 of content gives a bar of 200 * 200 / 800 = 50. The lower bound is
    // capped at the height because std::clamp needs its low bound to be no greater than its high
    // one, which matters for boxes under 30 high.
    const float length = std::clamp(height * height / extent, std::min(kBarMinLength, height), height);
    // Clamped because a drag or glide can carry the content past its ends while the bar stays in
    // the box. In the same example, content at -300 of a possible -600 gives 0.5 and puts the bar
    // at 0.5 * (200 - 50) = 75.
    const float share = std::clamp(-content_->y / reach, 0.0f, 1.0f);
    bar_->isVisible = true;
    bar_->width = kBarWidth;
    bar_->height = length;
    bar_->x = width - kBarInset - kBarWidth / 2;
    bar_->y = share * (height - length);
}

Point ScrollView::childOffset() const
{
    // Children are measured from the box's top left corner whatever its anchor: anchorX 0.5 with a
    // width of 200 gives -100.
    return {-anchorX * width, -anchorY * height};
}

float ScrollView::minX() const
{
    const Bounds b = content_->localBounds();
    // A scrollWidth of 0 or less means that the content's own right edge is used. An extent of 500
    // in a width of 200 gives -300; content narrower than the box gives 0. The result is never
    // positive, which the clamps up to 0 rely on.
    const float extent = scrollWidth > 0 ? scrollWidth : std::max(0.0f, b.xMax);
    return std::min(0.0f, width - extent);
}

float ScrollView::minY() const
{
    const Bounds b = content_->localBounds();
    const float extent = scrollHeight > 0 ? scrollHeight : std::max(0.0f, b.yMax);
    return std::min(0.0f, height - extent);
}

void ScrollView::scrollToPosition(float px, float py, double timeMs)
{
    // Both the glide and an earlier transition are stopped first, so that nothing else moves the
    // content at the same time.
    stopGlide();
    transition::cancel(scrolling_);
    // A disabled axis keeps its present position, even if the caller asks for another.
    const float tx = horizontalScrollDisabled ? content_->x : std::clamp(px, minX(), 0.0f);
    const float ty = verticalScrollDisabled ? content_->y : std::clamp(py, minY(), 0.0f);
    if (timeMs <= 0) {
        content_->x = tx;
        content_->y = ty;
        updateScrollBar();
        return;
    }
    TransitionParams p;
    p.x = tx;
    p.y = ty;
    p.time = timeMs;
    p.transition = Easing::outQuad;
    if (bar_) {
        // The transition belongs to the content, so the step callback checks that the view still
        // exists before it touches the bar.
        std::weak_ptr<DisplayObject> weak = weak_from_this();
        p.onStep = [this, weak](DisplayObject&, float) {
            if (weak.lock()) {
                updateScrollBar();
            }
        };
    }
    scrolling_ = transition::to(content_, std::move(p));
}

void ScrollView::notify(const char* phase, const TouchEvent& event)
{
    if (listener) {
        const ScrollEvent ev{phase, event.x, event.y, this, false, {}};
        // The copy keeps the function alive while it runs, even if the handler replaces or clears
        // listener.
        auto fn = listener;
        runtime::protectedCall("scroll listener", [&] { fn(ev); });
    }
}

// Makes this touch the one that drives the content and remembers where both started. refX and refY
// are the finger position that counts as no movement. Moving the input focus here is also what
// takes the touch away from a table row.
void ScrollView::grab(const TouchEvent& event, float refX, float refY)
{
    stopGlide();
    transition::cancel(scrolling_);
    tracked_ = event.id;
    refX_ = refX;
    refY_ = refY;
    startX_ = content_->x;
    startY_ = content_->y;
    samples_.clear();
    sample(runtime::timeMs());
    input::setFocus(this, event.id);
    notify("began", event);
}

// Halves whatever lies beyond a limit, so the content gives way more slowly there: 40 past the
// start becomes 20, and with a minimum of -300 a position of -340 becomes -320.
float ScrollView::stretched(float position, float minimum) const
{
    if (position > 0) {
        return position / 2;
    }
    if (position < minimum) {
        return minimum + (position - minimum) / 2;
    }
    return position;
}

void ScrollView::sample(double timeMs)
{
    samples_.push_back({timeMs, content_->x, content_->y});
    // The sample just added is always kept, so after a call the list is never empty.
    std::erase_if(samples_, [&](const Sample& s) { return s.time < timeMs - kFlingWindowMs; });
}

void ScrollView::noticeLimits(const TouchEvent& event)
{
    auto tell = [&](bool reached, bool& known, const char* direction) {
        // Speaks once on reaching a limit and again only after the content has left it. Without
        // the remembered flag, content held at an end would send an event on every move. Axes on
        // which everything fits are skipped, since they sit at both limits at once.
        if (reached && !known) {
            if (listener) {
                ScrollEvent ev{"moved", event.x, event.y, this, true, direction};
                auto fn = listener;
                runtime::protectedCall("scroll listener", [&] { fn(ev); });
            }
        }
        known = reached;
    };
    if (!verticalScrollDisabled && minY() < 0) {
        tell(content_->y >= 0, atTop_, "top");
        tell(content_->y <= minY(), atBottom_, "bottom");
    }
    if (!horizontalScrollDisabled && minX() < 0) {
        tell(content_->x >= 0, atLeft_, "left");
        tell(content_->x <= minX(), atRight_, "right");
    }
}

void ScrollView::release(const TouchEvent& event)
{
    const double now = runtime::timeMs();
    vx_ = 0;
    vy_ = 0;
    // A finger that rested before it lifted gives no fling.
    if (!samples_.empty() && now - samples_.back().time <= kFlingWindowMs / 2) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        // At least one frame long, so samples taken at the same moment don't divide by 0. A move
        // of 60 units in 80 ms gives a speed of 0.75 units per ms.
        const double span = std::max(last.time - first.time, runtime::kFrameMs);
        vx_ = horizontalScrollDisabled ? 0.0f : static_cast<float>((last.x - first.x) / span);
        vy_ = verticalScrollDisabled ? 0.0f : static_cast<float>((last.y - first.y) / span);
    }
    samples_.clear();
    // Sent before the speed is tested: a listener that calls scrollToPosition here sets the speed
    // to 0 through stopGlide, and no glide starts against it.
    notify("ended", event);
    if (std::hypot(vx_, vy_) < kRestSpeed) {
        springBack();
        return;
    }
    glideTime_ = now;
    std::weak_ptr<DisplayObject> weak = weak_from_this();
    // The glide also ends when the view has been removed from the display, as otherwise the
    // listener would go on moving content nobody sees.
    glide_ = runtime::addEnterFrame([this, weak](const FrameEvent& frame) {
        if (auto alive = weak.lock(); alive && !alive->isRemoved()) {
            glideStep(frame.time);
        } else {
            stopGlide();
        }
    });
}

void ScrollView::glideStep(double nowMs)
{
    const double dt = nowMs - glideTime_;
    glideTime_ = nowMs;
    if (dt <= 0) {
        return;
    }
    auto glideAxis = [&](float& position, float& speed, float minimum) {
        const bool pastEnd = position > 0 || position < minimum;
        // Raising to the power of dt makes the slowdown depend on elapsed time and not on the
        // frame rate. The position isn't clamped, so a glide may run past an end; the stronger
        // braking there soon stops it and springBack returns it.
        speed *= static_cast<float>(std::pow(pastEnd ? kPastEndKeep : kGlideKeep, dt));
        position += speed * static_cast<float>(dt);
    };
    if (!horizontalScrollDisabled) {
        glideAxis(content_->x, vx_, minX());
    }
    if (!verticalScrollDisabled) {
        glideAxis(content_->y, vy_, minY());
    }
    updateScrollBar();
    TouchEvent at;
    // The listener hears of a glide only through limits reached, with an event that carries no
    // finger position of its own.
    noticeLimits(at);
    if (std::hypot(vx_, vy_) < kRestSpeed) {
        stopGlide();
        springBack();
    }
}

void ScrollView::stopGlide()
{
    if (glide_ != 0) {
        runtime::removeListener(glide_);
        glide_ = 0;
    }
    vx_ = 0;
    vy_ = 0;
}

void ScrollView::springBack()
{
    const bool pastX = !horizontalScrollDisabled && (content_->x > 0 || content_->x < minX());
    const bool pastY = !verticalScrollDisabled && (content_->y > 0 || content_->y < minY());
    if (pastX || pastY) {
        // Passing the present position is enough, because scrollToPosition clamps it: an axis past
        // its end goes to the nearest limit, and one within its range stays put.
        scrollToPosition(content_->x, content_->y, kSpringBackMs);
    }
}

// Called when a row press has become a drag. If the finger went from y 100 to 112 before this, the
// content moves by those 12 units at once.
void ScrollView::takeOver(const TouchEvent& event)
{
    // as if the drag had started here: the content follows the whole way from the touch's start
    grab(event, event.xStart, event.yStart);
    follow(event);
}

void ScrollView::follow(const TouchEvent& event)
{
    if (!horizontalScrollDisabled) {
        // Worked out from the start of the drag and not added up move by move, so bringing the
        // finger back brings the content back and the stretch isn't applied twice in one drag.
        content_->x = stretched(startX_ + (event.x - refX_), minX());
    }
    if (!verticalScrollDisabled) {
        content_->y = stretched(startY_ + (event.y - refY_), minY());
    }
    sample(runtime::timeMs());
    updateScrollBar();
    notify("moved", event);
    noticeLimits(event);
}

bool ScrollView::handleTouch(const TouchEvent& event)
{
    switch (event.phase) {
    case TouchPhase::began:
        grab(event, event.x, event.y);
        return true;
    case TouchPhase::moved:
        if (tracked_ != event.id) {
            return false;
        }
        follow(event);
        return true;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        if (tracked_ != event.id) {
            return false;
        }
        // The touch is let go before release runs, so the "ended" listener finds the view free. A
        // cancelled touch takes the same way and may still fling.
        tracked_ = -1;
        input::setFocus(nullptr, event.id);
        release(event);
        return true;
    }
    return false;
}

// ---- TableView ----

TableView::TableView() : ScrollView(ObjectKind::scrollView)
{
    horizontalScrollDisabled = true;
}

TableRow& TableView::insertRow(float rowHeight, Record params)
{
    auto r = std::make_unique<TableRow>();
    r->index = rows_.size();
    r->height = rowHeight;
    r->params = std::move(params);
    r->view = std::make_shared<Group>();
    // The row is held by unique_ptr, so this pointer and the returned reference stay valid while
    // rows_ grows, until the row is deleted.
    TableRow* raw = r.get();
    r->view->onTouch = [this, raw](const TouchEvent& e) { return rowTouch(*raw, e); };
    content_->insert(r->view);
    rows_.push_back(std::move(r));
    // Comes before the render callback, so the callback finds the row already in its place.
    place();
    if (onRowRender) {
        auto fn = onRowRender;
        runtime::protectedCall("row render", [&] { fn(*raw); });
    }
    return *raw;
}

// Stacks the rows from the top and renumbers them: heights of 40, 60 and 40 give y 0, 40 and 100,
// and a scrollHeight of 140. It must run after rows are added or removed, since the index and the
// scroll range come from here. With no rows scrollHeight is 0, and minY goes by the content's
// bounds.
void TableView::place()
{
    float y = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->index = i;
        rows_[i]->view->x = 0;
        rows_[i]->view->y = y;
        y += rows_[i]->height;
    }
    scrollHeight = y;
    updateScrollBar();
}

void TableView::deleteRow(size_t index)
{
    if (index >= rows_.size()) {
        return;
    }
    // The handler points at the row, while the view may be held elsewhere and outlive it, so the
    // handler goes first.
    rows_[index]->view->onTouch = nullptr;
    rows_[index]->view->removeSelf();
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    place();
    // The list is now shorter, so the position is clamped again; otherwise the view could rest
    // past the new end.
    scrollToPosition(content_->x, content_->y);
}

void TableView::deleteAllRows()
{
    for (auto& r : rows_) {
        r->view->onTouch = nullptr;
        r->view->removeSelf();
    }
    rows_.clear();
    content_->y = 0;
    place();
}

// Empties and renders each row again but keeps its view, touch handler and place. The render
// callback must not insert or delete rows, because rows_ is being walked here.
void TableView::reloadData()
{
    for (auto& r : rows_) {
        r->view->removeAll();
        if (onRowRender) {
            auto fn = onRowRender;
            TableRow* raw = r.get();
            runtime::protectedCall("row render", [&] { fn(*raw); });
        }
    }
}

void TableView::scrollToIndex(size_t index, double timeMs)
{
    if (index >= rows_.size()) {
        return;
    }
    // Rows near the end can't reach the top. With ten rows of 40 in a box 200 high, index 8 asks
    // for -320 and is clamped to -200.
    scrollToPosition(content_->x, -rows_[index]->view->y, timeMs);
}

bool TableView::rowTouch(TableRow& row, const TouchEvent& event)
{
    auto emitRow = [&](const char* phase) {
        if (onRowTouch) {
            const TableRowEvent ev{phase, &row, this};
            auto fn = onRowTouch;
            runtime::protectedCall("row touch", [&] { fn(ev); });
        }
    };
    switch (event.phase) {
    case TouchPhase::began:
        input::setFocus(row.view.get(), event.id);
        emitRow("press");
        return true;
    case TouchPhase::moved:
        // Measured from the start of the touch, so slow drags count too. Exactly 10 units is still
        // a press.
        if (std::fabs(event.x - event.xStart) > kDragLimit || std::fabs(event.y - event.yStart) > kDragLimit) {
            emitRow("cancelled");
            // The focus passes to the scroll view here, so the row has its "cancelled" first and
            // later moves go to handleTouch.
            takeOver(event);
        }
        return true;
    case TouchPhase::ended: {
        input::setFocus(nullptr, event.id);
        // A finger lifted off the row lets go of it without choosing it.
        const Point at = row.view->contentToLocal(event.x, event.y);
        // The row's own origin is its top left corner, and its width is that of the table.
        const bool onRow = at.x >= 0 && at.x <= width && at.y >= 0 && at.y <= row.height;
        if (onRow) {
            emitRow("release");
            emitRow("tap");
        } else {
            emitRow("cancelled");
        }
        return true;
    }
    case TouchPhase::cancelled:
        input::setFocus(nullptr, event.id);
        emitRow("cancelled");
        return true;
    }
    return false;
}

namespace {

template <class T> std::shared_ptr<T> makeView(Group* parent, float x, float y, float w, float h)
{
    auto v = std::make_shared<T>();
    v->x = x;
    v->y = y;
    v->width = w;
    v->height = h;
    // Needs the size set above. A null parent leaves the view unattached, held only by the
    // returned pointer.
    v->layout();
    if (parent != nullptr) {
        parent->insert(v);
    }
    return v;
}

} // namespace

std::shared_ptr<ScrollView> newScrollView(Group* parent, float x, float y, float width, float height)
{
    return makeView<ScrollView>(parent, x, y, width, height);
}

std::shared_ptr<TableView> newTableView(Group* parent, float x, float y, float width, float height)
{
    return makeView<TableView>(parent, x, y, width, height);
}

} // namespace engine
