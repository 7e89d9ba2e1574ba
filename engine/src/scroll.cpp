#include <engine/runtime.hpp>
#include <engine/scroll.hpp>
#include <engine/touch.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// a drag longer than this (on either axis) turns a row press into scrolling
constexpr float kDragLimit = 10;

} // namespace

ScrollView::ScrollView() : ScrollView(ObjectKind::scrollView) {}

ScrollView::ScrollView(ObjectKind kind) : Container(kind)
{
    // an invisible backdrop so that empty parts of the box take touches too
    background_ = std::make_shared<Rect>();
    background_->alpha = 0;
    background_->isHitTestable = true;
    background_->anchorX = 0;
    background_->anchorY = 0;
    insert(background_);
    content_ = std::make_shared<Group>();
    content_->name = "scrollContent";
    insert(content_);
    onTouch = [this](const TouchEvent& e) { return handleTouch(e); };
}

void ScrollView::layout()
{
    background_->width = width;
    background_->height = height;
}

Point ScrollView::childOffset() const
{
    return {-anchorX * width, -anchorY * height};
}

float ScrollView::minX() const
{
    const Bounds b = content_->localBounds();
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
    transition::cancel(scrolling_);
    const float tx = horizontalScrollDisabled ? content_->x : std::clamp(px, minX(), 0.0f);
    const float ty = verticalScrollDisabled ? content_->y : std::clamp(py, minY(), 0.0f);
    if (timeMs <= 0) {
        content_->x = tx;
        content_->y = ty;
        return;
    }
    TransitionParams p;
    p.x = tx;
    p.y = ty;
    p.time = timeMs;
    p.transition = Easing::outQuad;
    scrolling_ = transition::to(content_, std::move(p));
}

void ScrollView::notify(const char* phase, const TouchEvent& event)
{
    if (listener) {
        const ScrollEvent ev{phase, event.x, event.y, this};
        auto fn = listener;
        runtime::protectedCall("scroll listener", [&] { fn(ev); });
    }
}

void ScrollView::grab(const TouchEvent& event, float refX, float refY)
{
    transition::cancel(scrolling_);
    tracked_ = event.id;
    refX_ = refX;
    refY_ = refY;
    startX_ = content_->x;
    startY_ = content_->y;
    input::setFocus(this, event.id);
    notify("began", event);
}

void ScrollView::takeOver(const TouchEvent& event)
{
    // as if the drag had started here: the content follows the whole way from the touch's start
    grab(event, event.xStart, event.yStart);
    follow(event);
}

void ScrollView::follow(const TouchEvent& event)
{
    if (!horizontalScrollDisabled) {
        content_->x = std::clamp(startX_ + (event.x - refX_), minX(), 0.0f);
    }
    if (!verticalScrollDisabled) {
        content_->y = std::clamp(startY_ + (event.y - refY_), minY(), 0.0f);
    }
    notify("moved", event);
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
        tracked_ = -1;
        input::setFocus(nullptr, event.id);
        notify("ended", event);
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
    TableRow* raw = r.get();
    r->view->onTouch = [this, raw](const TouchEvent& e) { return rowTouch(*raw, e); };
    content_->insert(r->view);
    rows_.push_back(std::move(r));
    place();
    if (onRowRender) {
        auto fn = onRowRender;
        runtime::protectedCall("row render", [&] { fn(*raw); });
    }
    return *raw;
}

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
}

void TableView::deleteRow(size_t index)
{
    if (index >= rows_.size()) {
        return;
    }
    rows_[index]->view->onTouch = nullptr;
    rows_[index]->view->removeSelf();
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    place();
    scrollToPosition(content_->x, content_->y);
}

void TableView::deleteAllRows()
{
    for (auto& r : rows_) {
        r->view->onTouch = nullptr;
        r->view->removeSelf();
    }
    rows_.clear();
    place();
    content_->y = 0;
}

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
        if (std::fabs(event.x - event.xStart) > kDragLimit || std::fabs(event.y - event.yStart) > kDragLimit) {
            emitRow("cancelled");
            takeOver(event);
        }
        return true;
    case TouchPhase::ended:
        input::setFocus(nullptr, event.id);
        emitRow("release");
        return true;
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
