/*
 * Holds the tree of display objects and works out where each object is, what it covers, and in
 * which order objects are drawn or touched. A group shares ownership of its children, while a
 * child points back with a plain parent_, so insert, remove, removeAll and the destructor keep
 * both sides and the removed flag in step. A child is placed by its localMatrix inside the
 * parent's frame moved by the parent's childOffset; worldMatrix, walk and hitCollect each apply
 * that chain and must agree. The factories fill in an object before placing it under its parent.
 */
#include <engine/display.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/text.hpp>

#include "internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Bounds emptyBounds()
{
    // The box starts inside out, so the first point added sets all four sides and isEmpty holds
    // until then.
    const float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, -inf, -inf};
}

bool isEmpty(const Bounds& b)
{
    // A box of zero width or height is not empty, so a single point still counts.
    return b.xMin > b.xMax || b.yMin > b.yMax;
}

void addPoint(Bounds& b, Point p)
{
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
}

Bounds transformBounds(const Matrix& m, const Bounds& b)
{
    Bounds out = emptyBounds();
    // The infinities of an empty box must not reach the matrix, where infinity times zero gives
    // NaN.
    if (isEmpty(b)) {
        return out;
    }
    // All four corners are needed, since under rotation any of them can become the outermost one.
    addPoint(out, m.apply(b.xMin, b.yMin));
    addPoint(out, m.apply(b.xMax, b.yMin));
    addPoint(out, m.apply(b.xMin, b.yMax));
    addPoint(out, m.apply(b.xMax, b.yMax));
    return out;
}

Bounds anchoredBox(float w, float h, float ax, float ay)
{
    // The anchor is the share of the box lying before the origin: width 100 with ax 0.5 spans -50
    // to 50, with ax 0 it spans 0 to 100.
    return {-ax * w, -ay * h, (1 - ax) * w, (1 - ay) * h};
}

} // namespace

Matrix Matrix::inverse() const
{
    const float det = a * d - b * c;
    // A zero scale flattens the plane and has no inverse; the zero matrix sends every point to (0,
    // 0).
    if (det == 0) {
        return {0, 0, 0, 0, 0, 0};
    }
    const float inv = 1.0f / det;
    Matrix m;
    m.a = d * inv;
    m.b = -b * inv;
    m.c = -c * inv;
    m.d = a * inv;
    // Uses the new a to d, so those must be set first. With scale 2 and tx 10, m.a is 0.5 and m.tx
    // is -5, which takes 30 back to 10.
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    return m;
}

BlendMode blendModeFromName(const std::string& name)
{
    if (name == "add") {
        return BlendMode::add;
    }
    if (name == "multiply") {
        return BlendMode::multiply;
    }
    if (name == "screen") {
        return BlendMode::screen;
    }
    // Two names share one mode, so "dstOut" comes back from blendModeName as "erase".
    if (name == "erase" || name == "dstOut") {
        return BlendMode::erase;
    }
    return BlendMode::normal;
}

const char* blendModeName(BlendMode mode)
{
    switch (mode) {
    case BlendMode::add:
        return "add";
    case BlendMode::multiply:
        return "multiply";
    case BlendMode::screen:
        return "screen";
    case BlendMode::erase:
        return "erase";
    case BlendMode::normal:
        break;
    }
    return "normal";
}

const char* touchPhaseName(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::began:
        return "began";
    case TouchPhase::moved:
        return "moved";
    case TouchPhase::ended:
        return "ended";
    case TouchPhase::cancelled:
        return "cancelled";
    }
    return "began";
}

TextAlign textAlignFromName(const std::string& name)
{
    if (name == "center") {
        return TextAlign::center;
    }
    if (name == "right") {
        return TextAlign::right;
    }
    return TextAlign::left;
}

// ---- DisplayObject ----

DisplayObject::~DisplayObject() = default;

bool DisplayObject::setMask(const std::string& imagePath)
{
    const auto size = imageSize(imagePath);
    if (!size) {
        logLine("mask image not found: " + imagePath);
        // A failed call also drops the mask set before, so the object is left with none.
        mask.reset();
        return false;
    }
    Mask m;
    m.image = imagePath;
    m.imageWidth = size->first;
    m.imageHeight = size->second;
    mask = m;
    return true;
}

void DisplayObject::toFront()
{
    if (parent_ == nullptr) {
        return;
    }
    auto& list = parent_->children_;
    const int i = parent_->indexOf(this);
    if (i >= 0) {
        // Later children are drawn on top. With i = 1, A B C D becomes A C D B; the others keep
        // their order, and parent and removed flag are not touched.
        std::rotate(list.begin() + i, list.begin() + i + 1, list.end());
    }
}

void DisplayObject::toBack()
{
    if (parent_ == nullptr) {
        return;
    }
    auto& list = parent_->children_;
    const int i = parent_->indexOf(this);
    if (i >= 0) {
        // With i = 2, A B C D becomes C A B D.
        std::rotate(list.begin(), list.begin() + i, list.begin() + i + 1);
    }
}

void DisplayObject::removeSelf()
{
    if (parent_ != nullptr) {
        // The parent may hold the last reference, so this object can be gone when remove returns;
        // nothing may use it afterwards.
        parent_->remove(this);
    } else {
        setRemovedRecursive(true);
    }
}

void DisplayObject::setRemovedRecursive(bool removed)
{
    removed_ = removed;
    // The whole subtree is marked, so code holding a pointer to a deep child can tell it has left
    // the tree. Links inside the subtree stay as they are.
    if (isGroup()) {
        for (auto& c : static_cast<Group*>(this)->children_) {
            c->setRemovedRecursive(removed);
        }
    }
}

Matrix DisplayObject::localMatrix() const
{
    if (rotation == 0) {
        return {xScale, 0, 0, yScale, x, y};
    }
    const float r = rotation * kDegToRad;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    // Scales first, then rotates, then moves. At 90 degrees with xScale 2, the local point (1, 0)
    // lands at about (x, y + 2).
    return {cs * xScale, sn * xScale, -sn * yScale, cs * yScale, x, y};
}

Matrix DisplayObject::worldMatrix() const
{
    if (parent_ == nullptr) {
        return localMatrix();
    }
    const Point off = parent_->childOffset();
    // The rightmost matrix applies first: the object's own, then the parent's child offset, then
    // the parent's chain. Nothing is cached, so each call climbs to the top of the tree.
    return parent_->worldMatrix() * Matrix::translate(off.x, off.y) * localMatrix();
}

Point DisplayObject::localToContent(float lx, float ly) const
{
    return worldMatrix().apply(lx, ly);
}

Point DisplayObject::contentToLocal(float cx, float cy) const
{
    return worldMatrix().inverse().apply(cx, cy);
}

Bounds DisplayObject::contentBounds() const
{
    Bounds b = transformBounds(worldMatrix(), localBounds());
    // An empty local box is reported as a single point at the object's origin instead of as
    // infinities.
    if (isEmpty(b)) {
        const Point p = localToContent(0, 0);
        return {p.x, p.y, p.x, p.y};
    }
    return b;
}

Bounds DisplayObject::localBounds() const
{
    return anchoredBox(width, height, anchorX, anchorY);
}

bool DisplayObject::containsLocal(float lx, float ly) const
{
    return localBounds().contains(lx, ly);
}

Group* DisplayObject::findTakeOverAncestor(int levels) const
{
    Group* g = parent_;
    // levels counts ancestors from the direct parent: 1 asks only the parent, and 0 finds nothing.
    for (int i = 0; i < levels && g != nullptr; ++i, g = g->parent_) {
        if (g->canTakeOver()) {
            return g;
        }
    }
    return nullptr;
}

// ---- Group ----

Group::~Group()
{
    // Children can outlive the group through other shared pointers, so their link back to it must
    // be cleared here.
    for (auto& c : children_) {
        if (c->parent_ == this) {
            c->parent_ = nullptr;
            c->setRemovedRecursive(true);
        }
    }
}

void Group::insert(DisplayObjectPtr child)
{
    insert(children_.size(), std::move(child));
}

void Group::insert(size_t index, DisplayObjectPtr child)
{
    if (!child || child.get() == this) {
        return;
    }
    // a group never goes inside its own subtree
    for (const Group* g = this; g != nullptr; g = g->parent_) {
        // Such a loop would make the climb in worldMatrix endless and keep the groups alive
        // through each other.
        if (g == child.get()) {
            return;
        }
    }
    if (child->parent_ != nullptr) {
        Group* old = child->parent_;
        const int i = old->indexOf(child.get());
        if (i >= 0) {
            old->children_.erase(old->children_.begin() + i);
            // Taking the child out of this same list moves later places down by one. In A B C,
            // inserting A at 2 leaves B C with index 1 and gives B A C, still in front of C.
            if (old == this && static_cast<size_t>(i) < index) {
                --index;
            }
        }
    }
    child->parent_ = this;
    // The child takes over the group's own flag, so moving it into a live group clears a mark left
    // by an earlier removal. This must come before the std::move below empties the pointer.
    child->setRemovedRecursive(removed_);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

bool Group::remove(DisplayObject* child)
{
    const int i = indexOf(child);
    if (i < 0) {
        return false;
    }
    // keep it alive until it is fully detached
    DisplayObjectPtr keep = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    keep->parent_ = nullptr;
    keep->setRemovedRecursive(true);
    return true;
}

void Group::removeAll()
{
    std::vector<DisplayObjectPtr> old;
    // Swapped out first, so the group is already empty while its former children are being marked.
    old.swap(children_);
    for (auto& c : old) {
        c->parent_ = nullptr;
        c->setRemovedRecursive(true);
    }
}

int Group::indexOf(const DisplayObject* child) const
{
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

DisplayObject* Group::findByName(const std::string& wanted)
{
    // Searches depth first, starting with the group itself. A match deep inside the first child
    // wins over a match in a later sibling.
    if (name == wanted) {
        return this;
    }
    for (auto& c : children_) {
        if (c->name == wanted) {
            return c.get();
        }
        if (c->isGroup()) {
            if (DisplayObject* found = static_cast<Group*>(c.get())->findByName(wanted)) {
                return found;
            }
        }
    }
    return nullptr;
}

Bounds Group::childrenBounds() const
{
    Bounds b = emptyBounds();
    for (const auto& c : children_) {
        // Uses the local matrix, so the result is in the children's frame before childOffset is
        // added. Hidden children count as well.
        const Bounds cb = transformBounds(c->localMatrix(), c->localBounds());
        if (!isEmpty(cb)) {
            b.xMin = std::min(b.xMin, cb.xMin);
            b.yMin = std::min(b.yMin, cb.yMin);
            b.xMax = std::max(b.xMax, cb.xMax);
            b.yMax = std::max(b.yMax, cb.yMax);
        }
    }
    return b;
}

Bounds Group::localBounds() const
{
    Bounds b = childrenBounds();
    if (isEmpty(b)) {
        return {0, 0, 0, 0};
    }
    const Point off = childOffset();
    // The children are shown moved by childOffset, so the box has to move with them.
    return {b.xMin + off.x, b.yMin + off.y, b.xMax + off.x, b.yMax + off.y};
}

Point Group::childOffset() const
{
    if (!anchorChildren) {
        return {0, 0};
    }
    const Bounds b = childrenBounds();
    if (isEmpty(b)) {
        return {0, 0};
    }
    // Moves the children so that the anchor point of their common box falls on the group's origin.
    // With children from 10 to 110 and anchorX 0.5 the offset is -60, and the box becomes -50 to
    // 50.
    return {-(b.xMin + anchorX * b.width()), -(b.yMin + anchorY * b.height())};
}

// ---- Container ----

Bounds Container::localBounds() const
{
    // The box follows the set size alone; children that reach outside it do not widen it.
    return anchoredBox(width, height, anchorX, anchorY);
}

bool Container::containsLocal(float, float) const
{
    return false;
}

Point Container::childOffset() const
{
    if (!anchorChildren) {
        return {0, 0};
    }
    // Puts the children's origin at the centre of the box whatever the anchor: with width 200 and
    // anchorX 0 the box is 0 to 200 and the offset 100.
    return {(0.5f - anchorX) * width, (0.5f - anchorY) * height};
}

std::optional<Bounds> Container::clipBounds() const
{
    // Having a value here is what makes walk push a clip and hitCollect turn away points outside
    // the box.
    return anchoredBox(width, height, anchorX, anchorY);
}

// ---- Snapshot ----

Snapshot::Snapshot() : Group(ObjectKind::snapshot)
{
    group = std::make_shared<Group>();
    canvas = std::make_shared<Group>();
    // The order matters: group lies below canvas in the child list.
    insert(group);
    insert(canvas);
}

void Snapshot::commitCanvas()
{
    // This is a copy, because each insert takes the child out of canvas and would upset a loop
    // over the live list. The children keep their order and land on top of what group already
    // holds.
    const auto moved = canvas->children();
    for (const auto& c : moved) {
        group->insert(c);
    }
    canvasInvalidated = false;
}

Bounds Snapshot::localBounds() const
{
    return anchoredBox(width, height, anchorX, anchorY);
}

bool Snapshot::containsLocal(float lx, float ly) const
{
    return localBounds().contains(lx, ly);
}

Point Snapshot::childOffset() const
{
    return {(0.5f - anchorX) * width, (0.5f - anchorY) * height};
}

// ---- shapes ----

bool Circle::containsLocal(float lx, float ly) const
{
    // The centre comes from the box, since an anchor other than 0.5 moves it off the origin.
    // Points exactly on the edge count as inside.
    const Bounds b = localBounds();
    const float cx = (b.xMin + b.xMax) * 0.5f;
    const float cy = (b.yMin + b.yMax) * 0.5f;
    const float r = radius();
    const float dx = lx - cx;
    const float dy = ly - cy;
    return dx * dx + dy * dy <= r * r;
}

Bounds Mesh::localBounds() const
{
    Bounds b = emptyBounds();
    // Vertices are x, y pairs; an odd value left at the end is ignored.
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        addPoint(b, {vertices[i], vertices[i + 1]});
    }
    return isEmpty(b) ? Bounds{0, 0, 0, 0} : b;
}

bool Mesh::containsLocal(float lx, float ly) const
{
    // inside one of the triangles
    const size_t nv = vertices.size() / 2;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        // nv counts points, not floats. Skipping a triangle with an index past the end keeps the
        // reads below inside the vertex list.
        if (i0 >= nv || i1 >= nv || i2 >= nv) {
            continue;
        }
        const float x0 = vertices[i0 * 2], y0 = vertices[i0 * 2 + 1];
        const float x1 = vertices[i1 * 2], y1 = vertices[i1 * 2 + 1];
        const float x2 = vertices[i2 * 2], y2 = vertices[i2 * 2 + 1];
        // a triangle folded flat covers nothing
        if ((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0) == 0) {
            continue;
        }
        // Each value tells on which side of one edge the point lies. For (0,0), (4,0), (0,4) the
        // point (1,1) gives 4, 8, 4 and is inside; (5,5) gives mixed signs and is outside.
        // Accepting all positive or all negative makes the winding order irrelevant.
        const float d1 = (lx - x1) * (y0 - y1) - (x0 - x1) * (ly - y1);
        const float d2 = (lx - x2) * (y1 - y2) - (x1 - x2) * (ly - y2);
        const float d3 = (lx - x0) * (y2 - y0) - (x2 - x0) * (ly - y0);
        // written so that a point at infinity (under a zero scale) gives NaN and is outside
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) {
            return true;
        }
    }
    return false;
}

Bounds Line::localBounds() const
{
    Bounds b = emptyBounds();
    for (const auto& p : points) {
        addPoint(b, p);
    }
    if (isEmpty(b)) {
        return {0, 0, 0, 0};
    }
    // Half of the stroke lies on each side of the line, so the box grows by that much all round.
    const float h = strokeWidth * 0.5f;
    return {b.xMin - h, b.yMin - h, b.xMax + h, b.yMax + h};
}

// ---- Text ----

Text::Text() : DisplayObject(ObjectKind::text)
{
    fill = Paint::solid({1, 1, 1, 1});
    // Gives even an untouched text its lines and size from the start.
    relayout();
}

void Text::setText(const std::string& t)
{
    // Setting the same value again skips the layout and leaves revision_ alone.
    if (t != text_) {
        text_ = t;
        relayout();
    }
}

void Text::setFont(const std::string& f)
{
    if (f != font_) {
        font_ = f;
        relayout();
    }
}

void Text::setFontSize(float size)
{
    if (size != fontSize_) {
        fontSize_ = size;
        relayout();
    }
}

void Text::setWrapWidth(float w)
{
    if (w != wrapWidth_) {
        wrapWidth_ = w;
        relayout();
    }
}

void Text::setAlign(TextAlign a)
{
    if (a != align_) {
        align_ = a;
        // Alignment is no input to the layout, so lines and size stay valid and only the revision
        // moves on.
        ++revision_;
    }
}

void Text::relayout()
{
    text::Layout l = text::layout(text_, font_, fontSize_, wrapWidth_);
    lines_ = std::move(l.lines);
    lineWidths_ = std::move(l.lineWidths);
    lineHeight_ = l.lineHeight;
    // A positive wrap width fixes the box width even when the lines are shorter; otherwise the box
    // takes the width of the layout.
    width = wrapWidth_ > 0 ? wrapWidth_ : l.width;
    height = l.height;
    ++revision_;
}

// ---- the root and the factories ----

ContentArea& contentArea()
{
    static ContentArea area;
    return area;
}

namespace {

std::optional<ContentArea>& keptArea()
{
    static std::optional<ContentArea> kept;
    return kept;
}

} // namespace

void keepContentArea(bool keep)
{
    if (keep) {
        // Stores a copy, so later changes to contentArea() do not reach the kept one. Keeping
        // again overwrites it.
        keptArea() = contentArea();
    } else {
        keptArea().reset();
    }
}

const ContentArea* keptContentArea()
{
    // Null means nothing is kept. The pointer leads into the stored copy and must not be used
    // after keepContentArea(false).
    return keptArea() ? &*keptArea() : nullptr;
}

GroupPtr displayRootPtr()
{
    static GroupPtr root = [] {
        auto g = std::make_shared<Group>();
        g->name = "root";
        return g;
    }();
    return root;
}

Group& displayRoot()
{
    return *displayRootPtr();
}

namespace {

template <class T> std::shared_ptr<T> place(Group* parent, std::shared_ptr<T> obj)
{
    // Without a parent the returned pointer is the only owner, and the object is gone once the
    // caller drops it.
    if (parent != nullptr) {
        parent->insert(obj);
    }
    return obj;
}

} // namespace

std::shared_ptr<Group> newGroup(Group* parent)
{
    return place(parent, std::make_shared<Group>());
}

std::shared_ptr<Container> newContainer(Group* parent, float width, float height)
{
    auto c = std::make_shared<Container>();
    c->width = width;
    c->height = height;
    return place(parent, c);
}

std::shared_ptr<Snapshot> newSnapshot(Group* parent, float width, float height)
{
    auto s = std::make_shared<Snapshot>();
    s->width = width;
    s->height = height;
    return place(parent, s);
}

std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float width, float height)
{
    auto r = std::make_shared<Rect>();
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    return place(parent, r);
}

std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, float x, float y, float width, float height,
                                            float cornerRadius)
{
    auto r = std::make_shared<RoundedRect>();
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    r->cornerRadius = cornerRadius;
    return place(parent, r);
}

std::shared_ptr<Circle> newCircle(Group* parent, float x, float y, float radius)
{
    auto c = std::make_shared<Circle>();
    c->x = x;
    c->y = y;
    c->setRadius(radius);
    return place(parent, c);
}

std::shared_ptr<ImageRect> newImageRect(Group* parent, const std::string& path, float width, float height)
{
    const auto size = imageSize(path);
    if (!size) {
        logLine("image not found: " + path);
        // Nothing is made or inserted when the image is missing, so callers must test for null.
        return nullptr;
    }
    auto img = std::make_shared<ImageRect>();
    img->path = path;
    img->imageWidth = size->first;
    img->imageHeight = size->second;
    img->fill = Paint::imageFill(path);
    img->width = width;
    img->height = height;
    return place(parent, img);
}

std::shared_ptr<Text> newText(Group* parent, const TextOptions& options)
{
    auto t = std::make_shared<Text>();
    t->setFont(options.font);
    t->setFontSize(options.fontSize);
    t->setWrapWidth(options.width);
    t->setAlign(options.align);
    // Set last, so the given text is laid out once with font, size and width already in place.
    t->setText(options.text);
    t->x = options.x;
    t->y = options.y;
    return place(parent, t);
}

std::shared_ptr<Mesh> newMesh(Group* parent, std::vector<float> vertices, std::vector<float> uvs,
                              std::vector<uint32_t> indices)
{
    auto m = std::make_shared<Mesh>();
    m->vertices = std::move(vertices);
    m->uvs = std::move(uvs);
    m->indices = std::move(indices);
    return place(parent, m);
}

std::shared_ptr<Line> newLine(Group* parent, std::vector<Point> points)
{
    auto l = std::make_shared<Line>();
    l->points = std::move(points);
    l->stroke = Paint::solid({1, 1, 1, 1});
    return place(parent, l);
}

namespace {

ImageSizeService& imageSizeService()
{
    static ImageSizeService service;
    return service;
}

} // namespace

void setImageSizeService(ImageSizeService service)
{
    imageSizeService() = std::move(service);
}

std::optional<std::pair<int, int>> imageSize(const std::string& path)
{
    if (path.empty()) {
        return std::nullopt;
    }
    // An installed service has the final word: when it finds nothing, the file is not tried.
    // Installing an empty function brings back reading from the resource folder.
    if (const ImageSizeService& service = imageSizeService()) {
        return service(path);
    }
    return readImageFileSize((resourceDir() / path).string());
}

// ---- walking the tree ----

namespace {

void walk(const DisplayObject& o, DrawVisitor& visitor, const Matrix& parentFrame, float parentAlpha)
{
    // Hiding a group skips its whole subtree, before any mask or clip is pushed.
    if (!o.isVisible || o.alpha <= 0) {
        return;
    }
    DrawState state;
    state.world = parentFrame * o.localMatrix();
    // Alpha multiplies down the tree: 0.5 inside a group of 0.5 is drawn at 0.25.
    state.alpha = parentAlpha * o.alpha;
    // A snapshot is handed to the visitor as one object, and its inner groups are not walked here.
    if (!o.isGroup() || o.kind() == ObjectKind::snapshot) {
        visitor.draw(o, state);
        return;
    }
    const auto& g = static_cast<const Group&>(o);
    if (g.mask) {
        visitor.pushMask(g, state);
    }
    const auto clip = g.clipBounds();
    // The mask goes on before the clip and comes off after it, so pushes and pops nest like a
    // stack.
    if (clip) {
        visitor.pushClip(g, *clip, state);
    }
    const Point off = g.childOffset();
    const Matrix childFrame = (off.x == 0 && off.y == 0) ? state.world : state.world * Matrix::translate(off.x, off.y);
    // First child first, so later siblings cover earlier ones.
    for (const auto& c : g.children()) {
        walk(*c, visitor, childFrame, state.alpha);
    }
    if (clip) {
        visitor.popClip();
    }
    if (g.mask) {
        visitor.popMask();
    }
}

// The point in the object's own frame, given it in the parent's child frame.
inline Point toLocal(const DisplayObject& o, float px, float py)
{
    // Undoes localMatrix in reverse order: the move, then the rotation, then the scale.
    float dx = px - o.x;
    float dy = py - o.y;
    if (o.rotation != 0) {
        const float r = -o.rotation * kDegToRad;
        const float cs = std::cos(r);
        const float sn = std::sin(r);
        const float rx = cs * dx - sn * dy;
        const float ry = sn * dx + cs * dy;
        dx = rx;
        dy = ry;
    }
    // A zero scale gives infinity, which lies outside any finite box. A zero here, as
    // Matrix::inverse yields, could count as a hit on an object that covers no area.
    return {o.xScale != 0 ? dx / o.xScale : std::numeric_limits<float>::infinity(),
            o.yScale != 0 ? dy / o.yScale : std::numeric_limits<float>::infinity()};
}

inline bool takesHits(const DisplayObject& o)
{
    // isHitTestable lets a hidden object still take touches. For a group a false result shuts out
    // all its children too.
    return (o.isVisible && o.alpha > 0) || o.isHitTestable;
}

// Lists the objects under the point that take touches, topmost first; true when it stopped at the first one.
bool hitCollect(DisplayObject& o, float px, float py, std::vector<DisplayObject*>& out, bool firstOnly)
{
    if (!takesHits(o)) {
        return false;
    }
    const Point lp = toLocal(o, px, py);
    if (!o.isGroup() || o.kind() == ObjectKind::snapshot) {
        // Only plain objects and snapshots enter the list; other groups just pass the point on to
        // their children.
        if (o.containsLocal(lp.x, lp.y)) {
            out.push_back(&o);
            return firstOnly;
        }
        return false;
    }
    auto& g = static_cast<Group&>(o);
    if (const auto clip = g.clipBounds(); clip && !clip->contains(lp.x, lp.y)) {
        // Children cut off by the clip cannot be touched there, which matches what is drawn.
        return false;
    }
    const Point off = g.childOffset();
    const auto& kids = g.children();
    // Runs backwards because the last child is on top. The test before the decrement stops the
    // unsigned index at zero.
    for (size_t i = kids.size(); i-- > 0;) {
        if (hitCollect(*kids[i], lp.x - off.x, lp.y - off.y, out, firstOnly)) {
            return true;
        }
    }
    return false;
}

} // namespace

void detail::collectHits(Group& root, float x, float y, std::vector<DisplayObject*>& out)
{
    // The list is emptied first, so a caller can reuse one vector. It holds plain pointers that do
    // not keep the objects alive.
    out.clear();
    hitCollect(root, x, y, out, false);
}

void walkDraw(const DisplayObject& root, DrawVisitor& visitor, const DrawState& base)
{
    // The base state stands in for a parent, so a subtree can be drawn in another frame or with
    // extra transparency.
    walk(root, visitor, base.world, base.alpha);
}

DisplayObject* hitTest(Group& root, float x, float y)
{
    // the root's own transform applies too
    std::vector<DisplayObject*> hits;
    hitCollect(root, x, y, hits, true);
    return hits.empty() ? nullptr : hits.front();
}

} // namespace engine
