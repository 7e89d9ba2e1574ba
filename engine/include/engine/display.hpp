#pragma once
// The display tree: groups of display objects drawn in order, with their geometry, fills and touch listeners.
// Content coordinates have y pointing down; rotation is in degrees clockwise; objects are anchored at their
// centre unless told otherwise. A parent group holds its children; everything else should hold them weakly.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct Point {
    float x = 0, y = 0;
};

// An axis-aligned box; empty when xMin > xMax.
struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    bool contains(float x, float y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // this * other: other is applied first.
    Matrix operator*(const Matrix& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Matrix inverse() const;
    static Matrix translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

enum class BlendMode { normal, add, multiply, screen, erase };

// "normal", "add", "multiply", "screen", "erase"; anything else reads as normal.
BlendMode blendModeFromName(const std::string& name);
const char* blendModeName(BlendMode mode);

struct Gradient {
    enum class Type { linear, radial };
    Type type = Type::linear;
    Color color1;
    Color color2;
    // linear: the direction color1 -> color2, "down", "up", "left" or "right"
    std::string direction = "down";
    // radial: centre in fractions of the object's box, radii in fractions of its larger side
    float centerX = 0.5f, centerY = 0.5f, innerRadius = 0.0f, outerRadius = 0.5f;
};

// What fills (or strokes) an object.
struct Paint {
    enum class Kind { none, color, gradient, image, composite, effect };
    Kind kind = Kind::color;
    Color color;
    Gradient gradient;
    // image, composite and effect: the image path (relative to the resource folder); composite: also image2
    std::string image;
    std::string image2;
    // effect: "<category>.custom.<name>" of a defined effect (effect.hpp), drawn over `image` when one is set
    std::string effect;
    // effect parameters by uniform name (1 to 4 numbers each); transitions can animate the first number
    std::map<std::string, std::vector<float>> effectParams;

    static Paint none() { return Paint{Kind::none, {}, {}, {}, {}, {}, {}}; }
    static Paint solid(Color c) { return Paint{Kind::color, c, {}, {}, {}, {}, {}}; }
    static Paint gradientFill(const Gradient& g) { return Paint{Kind::gradient, {}, g, {}, {}, {}, {}}; }
    static Paint imageFill(const std::string& path) { return Paint{Kind::image, {}, {}, path, {}, {}, {}}; }
    static Paint compositeFill(const std::string& path1, const std::string& path2)
    {
        return Paint{Kind::composite, {}, {}, path1, path2, {}, {}};
    }
    static Paint effectFill(const std::string& name, const std::string& imagePath = {})
    {
        return Paint{Kind::effect, {}, {}, imagePath, {}, name, {}};
    }
};

// An image mask: white shows, black hides, and nothing shows outside the mask image. Placed relative to the
// object's centre (a group's origin), one content unit per pixel of the file, times xScale and yScale. A mask
// inside a masked group takes the group's place for what it covers.
struct Mask {
    std::string image;
    int imageWidth = 0, imageHeight = 0;
    float x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
};

enum class ObjectKind {
    group,
    container,
    snapshot,
    scrollView,
    rect,
    roundedRect,
    circle,
    image,
    text,
    mesh,
    line,
    textField
};

enum class TouchPhase { began, moved, ended, cancelled };
const char* touchPhaseName(TouchPhase phase);

class DisplayObject;
class Group;

struct TouchEvent {
    TouchPhase phase = TouchPhase::began;
    float x = 0, y = 0;
    float xStart = 0, yStart = 0;
    int id = 0;
    // the object whose listener is being called
    DisplayObject* target = nullptr;
};

// Answers true to consume the touch.
using TouchListener = std::function<bool(const TouchEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(ObjectKind kind) : kind_(kind) {}
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    ObjectKind kind() const { return kind_; }
    bool isGroup() const
    {
        return kind_ == ObjectKind::group || kind_ == ObjectKind::container || kind_ == ObjectKind::snapshot ||
               kind_ == ObjectKind::scrollView;
    }

    float x = 0, y = 0;
    float xScale = 1, yScale = 1;
    float rotation = 0;
    float alpha = 1;
    bool isVisible = true;
    // receives touches even while invisible
    bool isHitTestable = false;
    float anchorX = 0.5f, anchorY = 0.5f;
    // the box of rects, images, containers, snapshots, scroll views and text fields (texts set their own)
    float width = 0, height = 0;
    Paint fill;
    Paint stroke = Paint::none();
    float strokeWidth = 0;
    BlendMode blendMode = BlendMode::normal;
    // multiplies the fill (the colour of an image)
    Color tint;
    std::optional<Mask> mask;
    // found by the test driver and by findByName
    std::string name;
    TouchListener onTouch;

    Group* parent() const { return parent_; }
    // True once removed from its group (or when an ancestor was).
    bool isRemoved() const { return removed_; }

    // An image (or a mesh with an image fill) keeps its picture and takes the colour as its tint; anything else
    // is filled with it.
    void setFillColor(float r, float g, float b, float a = 1)
    {
        if (kind_ == ObjectKind::image || (kind_ == ObjectKind::mesh && fill.kind == Paint::Kind::image)) {
            tint = {r, g, b, a};
        } else {
            fill = Paint::solid({r, g, b, a});
        }
    }
    void setStrokeColor(float r, float g, float b, float a = 1) { stroke = Paint::solid({r, g, b, a}); }
    // Sets one effect parameter of the fill.
    void setEffectParam(const std::string& param, float value) { fill.effectParams[param] = {value}; }
    void setEffectParam(const std::string& param, std::vector<float> value)
    {
        fill.effectParams[param] = std::move(value);
    }
    // False (and no mask) when the image cannot be found.
    bool setMask(const std::string& imagePath);
    void scale(float sx, float sy)
    {
        xScale *= sx;
        yScale *= sy;
    }
    void translate(float dx, float dy)
    {
        x += dx;
        y += dy;
    }

    void toFront();
    void toBack();
    // Takes the object out of its group; its transitions end on the next frame.
    void removeSelf();

    // The transform from the object's own frame (origin at x, y) to its parent's frame.
    Matrix localMatrix() const;
    // The transform from the object's own frame to content coordinates (through every ancestor).
    Matrix worldMatrix() const;
    Point localToContent(float lx, float ly) const;
    Point contentToLocal(float cx, float cy) const;
    // The box of what the object draws, in content coordinates.
    Bounds contentBounds() const;
    // The box of what the object draws, in its own frame.
    virtual Bounds localBounds() const;
    // True when the point of the object's own frame is inside what it draws (groups: never themselves).
    virtual bool containsLocal(float lx, float ly) const;

    // Whether some ancestor up to `levels` up is a scroll view or table view that can take a touch over.
    Group* findTakeOverAncestor(int levels = 5) const;

protected:
    friend class Group;
    void setRemovedRecursive(bool removed);

    ObjectKind kind_;
    Group* parent_ = nullptr;
    bool removed_ = false;
    uint32_t hitStamp_ = 0;
    friend struct HitWalker;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    Group() : DisplayObject(ObjectKind::group) {}
    explicit Group(ObjectKind kind) : DisplayObject(kind) {}
    ~Group() override;

    // Places the children's box so that its anchor point lies at the group's origin.
    bool anchorChildren = false;

    // Appends on top (taking the child out of its old group first).
    void insert(DisplayObjectPtr child);
    // Inserts at a 0-based index (clamped) counted from the bottom.
    void insert(size_t index, DisplayObjectPtr child);
    // Removes the child; false when it is not ours.
    bool remove(DisplayObject* child);
    void removeAll();
    size_t numChildren() const { return children_.size(); }
    const DisplayObjectPtr& child(size_t index) const { return children_[index]; }
    const std::vector<DisplayObjectPtr>& children() const { return children_; }
    // 0-based index of the child, or -1.
    int indexOf(const DisplayObject* child) const;
    // The first object of this name below the group (depth first, this group included), or nullptr.
    DisplayObject* findByName(const std::string& name);

    // The box of the children in the group's own frame (empty box at 0, 0 without children).
    Bounds localBounds() const override;
    bool containsLocal(float, float) const override { return false; }
    // Where the children's frame sits in the group's frame (anchorChildren, containers, snapshots).
    virtual Point childOffset() const;
    // Clipping box in the group's own frame, for containers and scroll views.
    virtual std::optional<Bounds> clipBounds() const { return std::nullopt; }

    // Scroll and table views take over a touch that began on a button inside them.
    virtual bool canTakeOver() const { return false; }
    virtual void takeOver(const TouchEvent&) {}

protected:
    friend class DisplayObject;
    std::vector<DisplayObjectPtr> children_;
    Bounds childrenBounds() const;
};

using GroupPtr = std::shared_ptr<Group>;

// A group that clips what it draws to its width and height, the box anchored at its anchor.
class Container : public Group {
public:
    Container() : Group(ObjectKind::container) { anchorChildren = true; }
    Bounds localBounds() const override;
    bool containsLocal(float lx, float ly) const override;
    Point childOffset() const override;
    std::optional<Bounds> clipBounds() const override;

protected:
    explicit Container(ObjectKind kind) : Group(kind) { anchorChildren = true; }
};

// Draws its group into an off-screen canvas of width x height, shown as an image. The renderer redraws the
// canvas when `invalidated` is set and clears the flag. After invalidateCanvas() the children of `canvas` are
// drawn over what the canvas already holds (an "erase" blend cuts holes), and the renderer then moves them into
// `group` (commitCanvas()), so a later full redraw draws them again. The picture keeps the canvas's own pixels
// (width x height at the display scale) until it is invalidated.
class Snapshot : public Group {
public:
    Snapshot();
    GroupPtr group;
    GroupPtr canvas;
    Color clearColor{0, 0, 0, 0};
    bool invalidated = true;
    bool canvasInvalidated = false;
    void invalidate() { invalidated = true; }
    void invalidateCanvas() { canvasInvalidated = true; }
    void commitCanvas();
    Bounds localBounds() const override;
    bool containsLocal(float lx, float ly) const override;
    Point childOffset() const override;
};

class Rect : public DisplayObject {
public:
    Rect() : DisplayObject(ObjectKind::rect) {}

protected:
    explicit Rect(ObjectKind kind) : DisplayObject(kind) {}
};

class RoundedRect : public Rect {
public:
    RoundedRect() : Rect(ObjectKind::roundedRect) {}
    float cornerRadius = 0;
};

class Circle : public DisplayObject {
public:
    Circle() : DisplayObject(ObjectKind::circle) {}
    float radius() const { return width * 0.5f; }
    void setRadius(float r) { width = height = 2 * r; }
    bool containsLocal(float lx, float ly) const override;
};

class ImageRect : public Rect {
public:
    ImageRect() : Rect(ObjectKind::image) {}
    // relative to the resource folder
    std::string path;
    // the size of the image file in pixels
    int imageWidth = 0, imageHeight = 0;
};

enum class TextAlign { left, center, right };
TextAlign textAlignFromName(const std::string& name);

class Text : public DisplayObject {
public:
    Text();
    const std::string& text() const { return text_; }
    const std::string& font() const { return font_; }
    float fontSize() const { return fontSize_; }
    float wrapWidth() const { return wrapWidth_; }
    TextAlign align() const { return align_; }
    void setText(const std::string& text);
    // A font file name in <res>/fonts/ ("DejaVuSans.ttf"; ".ttf" may be left out).
    void setFont(const std::string& font);
    void setFontSize(float size);
    // 0 keeps the text on one line (line breaks still break it).
    void setWrapWidth(float width);
    void setAlign(TextAlign align);
    // the lines as laid out, with their widths
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<float>& lineWidths() const { return lineWidths_; }
    float lineHeight() const { return lineHeight_; }
    // grows on every change, for the renderer's cache
    uint64_t revision() const { return revision_; }

private:
    void relayout();
    std::string text_;
    std::string font_ = "DejaVuSans.ttf";
    float fontSize_ = 18;
    float wrapWidth_ = 0;
    TextAlign align_ = TextAlign::left;
    std::vector<std::string> lines_;
    std::vector<float> lineWidths_;
    float lineHeight_ = 0;
    uint64_t revision_ = 0;
};

// Triangles in the object's own frame (no anchor offset); indices are 0-based. Replace the vectors' contents
// and call update(): the renderer rebuilds its buffers while geometryDirty is set and clears it.
class Mesh : public DisplayObject {
public:
    Mesh() : DisplayObject(ObjectKind::mesh) {}
    // x, y pairs
    std::vector<float> vertices;
    // u, v pairs in 0..1, one per vertex
    std::vector<float> uvs;
    std::vector<uint32_t> indices;
    bool geometryDirty = true;
    void update() { geometryDirty = true; }
    // The image's colours are already multiplied by its alpha (atlas pages marked pma): they are drawn as they are.
    bool premultipliedImage = false;
    // A second tint (a skeleton slot's dark colour): the image's dark parts take it, its light parts the tint.
    std::optional<Color> darkTint;
    // Where the mesh must stand for its vertices to show where they were computed: the vertices are drawn in
    // the mesh's own frame as they are (not centred), so this is always (0, 0).
    Point vertexOffset() const { return {0, 0}; }
    Bounds localBounds() const override;
    bool containsLocal(float lx, float ly) const override;
};

// A polyline in the object's own frame, drawn with stroke and strokeWidth.
class Line : public DisplayObject {
public:
    Line() : DisplayObject(ObjectKind::line) { strokeWidth = 1; }
    std::vector<Point> points;
    void append(float px, float py) { points.push_back({px, py}); }
    Bounds localBounds() const override;
};

// The logical content area and where the visible screen lies in it (letterbox margins give negative origins).
struct ContentArea {
    float width = 1334, height = 750;
    float originX = 0, originY = 0;
    float actualWidth = 1334, actualHeight = 750;
};
ContentArea& contentArea();
// Said by the game once it has laid itself out for the visible area as it is now (keep false forgets it): a
// window that later takes another shape then shows that whole area, with bars where the shapes differ, instead
// of cutting off what lies near its edges.
void keepContentArea(bool keep = true);
// The visible area the game laid itself out for, or null when it said none.
const ContentArea* keptContentArea();

// The root of everything drawn.
Group& displayRoot();
GroupPtr displayRootPtr();

std::shared_ptr<Group> newGroup(Group* parent = nullptr);
std::shared_ptr<Container> newContainer(Group* parent, float width, float height);
std::shared_ptr<Snapshot> newSnapshot(Group* parent, float width, float height);
std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float width, float height);
std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, float x, float y, float width, float height,
                                            float cornerRadius);
std::shared_ptr<Circle> newCircle(Group* parent, float x, float y, float radius);
// nullptr (with a console line) when the image cannot be found.
std::shared_ptr<ImageRect> newImageRect(Group* parent, const std::string& path, float width, float height);

struct TextOptions {
    std::string text;
    float x = 0, y = 0;
    std::string font = "DejaVuSans.ttf";
    float fontSize = 18;
    float width = 0;
    TextAlign align = TextAlign::left;
};
std::shared_ptr<Text> newText(Group* parent, const TextOptions& options);
std::shared_ptr<Mesh> newMesh(Group* parent, std::vector<float> vertices, std::vector<float> uvs,
                              std::vector<uint32_t> indices);
std::shared_ptr<Line> newLine(Group* parent, std::vector<Point> points);

// The size of an image in the resource folder, from the image size service; nullopt when it is missing.
std::optional<std::pair<int, int>> imageSize(const std::string& path);
// Answers the pixel size of an image below the resource folder; nullopt when it cannot be read.
using ImageSizeService = std::function<std::optional<std::pair<int, int>>(const std::string& path)>;
// The service the display tree asks (the backend installs its own); without one, the file's header is read.
void setImageSizeService(ImageSizeService service);
// Reads the pixel size from a PNG (or JPEG) file's header; nullopt when the file is missing or unreadable.
std::optional<std::pair<int, int>> readImageFileSize(const std::string& absolutePath);

// What the renderer sees of each drawn object while walking the tree.
struct DrawState {
    Matrix world;
    float alpha = 1;
};

class DrawVisitor {
public:
    virtual ~DrawVisitor() = default;
    // Every visible leaf object (and each snapshot, whose group the visitor may draw itself).
    virtual void draw(const DisplayObject& object, const DrawState& state) = 0;
    // A container or scroll view starts clipping to `clip` (in the group's own frame, `state.world`).
    virtual void pushClip(const Group& group, const Bounds& clip, const DrawState& state) = 0;
    virtual void popClip() = 0;
    // A group with a mask: its mask covers what its children draw until popMask (leaves carry their own).
    virtual void pushMask(const DisplayObject&, const DrawState&) {}
    virtual void popMask() {}
};

// Walks the visible tree from `root` in draw order (bottom first). Snapshots are handed to draw() whole, their
// children are not walked.
void walkDraw(const DisplayObject& root, DrawVisitor& visitor, const DrawState& base = {});

// The topmost object under the content point that takes touches (visible or hit-testable), or nullptr.
DisplayObject* hitTest(Group& root, float x, float y);

} // namespace engine
