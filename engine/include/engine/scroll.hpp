#pragma once
// Scrolling views: a clipped box whose content group follows the finger, and table views of rows on top of it.
// A button inside hands a dragged touch over with takeOver(); the view then scrolls with it.

#include <engine/display.hpp>
#include <engine/record.hpp>
#include <engine/transition.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ScrollView;

struct ScrollEvent {
    // "began", "moved", "ended" (the finger lifted; the content may glide on)
    std::string phase;
    float x = 0, y = 0;
    ScrollView* target = nullptr;
    // A "moved" event as the content reaches an end of what it can scroll, under the finger or gliding:
    // direction names that end, "top", "bottom", "left" or "right".
    bool limitReached = false;
    std::string direction;
};

// The box (width x height) is anchored like any object; the content's (0, 0) is the box's top-left corner.
// A fling glides on after the finger lifts and slows down; past an end the content stretches (half the finger's
// way) and springs back.
class ScrollView : public Container {
public:
    ScrollView();
    ~ScrollView() override;
    bool horizontalScrollDisabled = false;
    bool verticalScrollDisabled = false;
    // size of what scrolls; 0 takes the content's own extent
    float scrollWidth = 0, scrollHeight = 0;
    std::function<void(const ScrollEvent&)> listener;

    Group& content() { return *content_; }
    GroupPtr contentPtr() { return content_; }
    void insertContent(DisplayObjectPtr object) { content_->insert(std::move(object)); }
    // The content's offset: (0, 0) unscrolled, negative once scrolled right or down.
    Point getContentPosition() const { return {content_->x, content_->y}; }
    // Moves the content to the offset (clamped to what can scroll), at once or over timeMs.
    void scrollToPosition(float x, float y, double timeMs = 0);
    // The offsets the content can take: [minX, 0] x [minY, 0].
    float minX() const;
    float minY() const;
    // Call after changing width or height so the touch area follows.
    void layout();

    // An optional vertical bar along the right edge, over the content: its length is the share of the content
    // the box shows, its place how far the content is scrolled; hidden while everything fits.
    void setVerticalScrollBar(bool shown);
    // The bar, or nullptr while there is none; its fill may be recoloured.
    const std::shared_ptr<RoundedRect>& verticalScrollBar() const { return bar_; }
    // Places the bar for the content as it stands. The view's own moves call it; call it after changing the
    // content or scrollHeight from outside.
    void updateScrollBar();

    Point childOffset() const override;
    bool canTakeOver() const override { return true; }
    // Starts scrolling with a touch that began on something inside.
    void takeOver(const TouchEvent& event) override;

    // ids of the touch being followed, -1 when none
    int trackedTouch() const { return tracked_; }
    // True while the content glides after a fling or springs back from an end.
    bool isGliding() const { return glide_ != 0 || transition::isActive(scrolling_); }

protected:
    explicit ScrollView(ObjectKind kind);
    bool handleTouch(const TouchEvent& event);
    void follow(const TouchEvent& event);
    // Follows this touch from now on, the content moving by its distance from (refX, refY).
    void grab(const TouchEvent& event, float refX, float refY);
    void notify(const char* phase, const TouchEvent& event);
    // Where the content would be on an axis with its ends stretched: past an end it moves half the way.
    float stretched(float position, float minimum) const;
    void sample(double timeMs);
    void release(const TouchEvent& event);
    void glideStep(double nowMs);
    void stopGlide();
    void springBack();
    void noticeLimits(const TouchEvent& event);

    GroupPtr content_;
    std::shared_ptr<Rect> background_;
    std::shared_ptr<RoundedRect> bar_;
    Transition scrolling_;
    int tracked_ = -1;
    float refX_ = 0, refY_ = 0, startX_ = 0, startY_ = 0;
    // The content's recent positions under the finger (time, x, y), for the speed of a fling.
    struct Sample {
        double time;
        float x, y;
    };
    std::vector<Sample> samples_;
    // The per-frame listener of a glide (0: none), its speed in units per ms and the time of its last step.
    uint64_t glide_ = 0;
    float vx_ = 0, vy_ = 0;
    double glideTime_ = 0;
    // The ends the content is at or past, so each reach is told once.
    bool atTop_ = true, atBottom_ = false, atLeft_ = true, atRight_ = false;
};

class TableView;

struct TableRow {
    size_t index = 0;
    float height = 0;
    Record params;
    // the row's group, at the row's place in the content; onRowRender draws into it
    GroupPtr view;
};

struct TableRowEvent {
    // "press", "release", "tap", "cancelled"
    std::string phase;
    TableRow* row = nullptr;
    TableView* target = nullptr;
};

class TableView : public ScrollView {
public:
    TableView();
    std::function<void(TableRow&)> onRowRender;
    std::function<void(const TableRowEvent&)> onRowTouch;

    // Adds a row at the end and renders it.
    TableRow& insertRow(float height, Record params = Record::object());
    void deleteRow(size_t index);
    void deleteAllRows();
    size_t numRows() const { return rows_.size(); }
    TableRow* row(size_t index) { return index < rows_.size() ? rows_[index].get() : nullptr; }
    // Renders every row again.
    void reloadData();
    // Scrolls so that the row is at the top (as far as the content allows).
    void scrollToIndex(size_t index, double timeMs = 0);

private:
    void place();
    bool rowTouch(TableRow& row, const TouchEvent& event);
    std::vector<std::unique_ptr<TableRow>> rows_;
};

std::shared_ptr<ScrollView> newScrollView(Group* parent, float x, float y, float width, float height);
std::shared_ptr<TableView> newTableView(Group* parent, float x, float y, float width, float height);

} // namespace engine
