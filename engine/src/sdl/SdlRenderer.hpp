#pragma once
// Draws the display tree with OpenGL ES: the tree is walked into one draw list per frame, which is drawn only
// when it differs from the last one drawn (a still scene costs no GPU work).

#include "Damage.hpp"
#include "GlBatch.hpp"
#include "GlEffects.hpp"
#include "GlGradients.hpp"
#include "TextCache.hpp"
#include "Texture.hpp"

#include <engine/display.hpp>
#include <engine/textfield.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::sdl {

class RenderTarget;

class SdlRenderer : public DrawVisitor {
public:
    SdlRenderer();
    ~SdlRenderer() override;

    bool ok() const { return batch_.ok(); }
    const std::string& error() const { return batch_.error(); }

    // Builds the frame's draw list; pixelScale is how many target pixels a content unit covers.
    void build(const DisplayObject& root, float pixelScale);
    // The next build loads new images and texts only for `ms` milliseconds; the objects that would load one after
    // that are left out of that frame (the next build draws them, so that frame differs and is drawn).
    void limitLoadsOfNextBuild(double ms) { loadBudgetMs_ = ms; }
    // True when the list just built differs from the last one drawn.
    // An off-screen canvas redrawn since the last draw counts as a change too.
    bool changed() const { return offscreenChanged_ || (!builtDrawn_ && !(list_ == drawn_)); }
    // Clears the bound framebuffer to black and draws the built list over the content rectangle given; the
    // text cache does its housekeeping after it. Returns the draw calls made.
    int draw(float viewLeft, float viewTop, float viewW, float viewH);
    // Draws the built list again only inside the rectangles (cleared to black first), over what the bound
    // framebuffer holds from the last frame drawn.
    int drawInside(const std::vector<PixelRect>& rects, float viewLeft, float viewTop, float viewW, float viewH);
    // The content boxes where the frame just built differs from the last one drawn.
    std::vector<Bounds> damage();

    // The tree drawn into an offscreen target of width x height pixels over the content area at (0, 0), one pixel
    // per content unit. Leaves the window's frame untouched.
    bool renderTo(RenderTarget& target, const DisplayObject& root);

    TextureCache& textures() { return textures_; }
    // Lets go of the images no object of the tree under `root` shows, hidden ones included, but for a small
    // reserve of the ones drawn last; the subtrees under `hidden` count as showing nothing.
    void releaseUnusedImages(const DisplayObject& root, const std::vector<const DisplayObject*>& hidden = {});
    static constexpr size_t imageReserveBytes = 2u << 20;
    TextCache& texts() { return texts_; }
    size_t quadCount() const { return built().vertices().size() / 4; }
    size_t commandCount() const { return built().commands().size(); }

    void draw(const DisplayObject& object, const DrawState& state) override;
    void pushClip(const Group& group, const Bounds& clip, const DrawState& state) override;
    void popClip() override;
    void pushMask(const DisplayObject& object, const DrawState& state) override;
    void popMask() override;

private:
    void drawShape(const DisplayObject& object, const DrawState& state, float radius);
    void drawImage(const ImageRect& image, const DrawState& state);
    void drawText(const Text& text, const DrawState& state);
    void drawLine(const Line& line, const DrawState& state);
    void drawTextField(const TextField& field, const DrawState& state);
    void drawLeaf(const DisplayObject& object, const DrawState& state);
    void drawMesh(const Mesh& mesh, const DrawState& state);
    void drawSnapshot(const Snapshot& snapshot, const DrawState& state);
    // The boxes where a canvas changed (its own coordinates, centred) as content boxes where its snapshot lies.
    void noteCanvasDamage(const Snapshot& snapshot, const DrawState& state, const std::vector<Bounds>& boxes);
    // Starts the command of the object's custom effect; false when it has none or the effect cannot draw.
    bool beginEffect(const DisplayObject& object, const TexturePtr& ownTexture);
    bool drawEffectShape(const DisplayObject& object, const DrawState& state, const Shape& shape);
    // An effect drawn into a buffer of its own at a share of the resolution, and the buffer scaled onto the frame.
    bool drawEffectLayer(const DisplayObject& object, const DrawState& state, const Shape& shape, float resolution);
    double effectSeconds() const;
    float pixelsPerUnit(const Matrix& m) const;

    // Notes what the object put into the list since `mark` as one item of the frame.
    struct ListMark {
        size_t quads = 0, commands = 0, meshVertices = 0, meshIndices = 0;
    };
    ListMark mark() const;
    // The content box of every command of the built list, for drawing only what reaches into a rectangle.
    void boxCommands();
    // The list just drawn becomes the last one drawn, with its items; the text cache does its housekeeping.
    void endDraw();
    void noteItem(const DisplayObject& object, const ListMark& before);
    void addCommandState(Digest& digest, const DrawCommand& command) const;

    struct Canvas {
        std::weak_ptr<const DisplayObject> owner;
        std::unique_ptr<RenderTarget> target;
        float width = 0, height = 0;
        float scale = 0;
        // the items of its last redraw from its group alone, and the colour it was cleared to
        std::vector<DrawnItem> items;
        bool traced = false;
        Color clear;
    };
    struct Layer {
        std::weak_ptr<const DisplayObject> owner;
        std::unique_ptr<RenderTarget> target;
        uint64_t digest = 0;
    };
    struct MaskState {
        TexturePtr texture;
        MaskMatrix matrix{};
    };

    GlBatch batch_;
    TextureCache textures_;
    TextCache texts_;
    // The list built last; once drawn it is drawn_ (list_ then holds an older frame until the next build).
    const DrawList& built() const { return builtDrawn_ ? drawn_ : list_; }
    DrawList list_;
    DrawList drawn_;
    bool builtDrawn_ = false;
    std::unordered_map<std::string, std::string> fontFiles_;
    float pixelScale_ = 1.0f;
    EffectPrograms effects_;
    GradientCache gradients_;
    std::unordered_map<const Snapshot*, Canvas> canvases_;
    std::unordered_map<const DisplayObject*, Layer> layers_;
    // the clips open while walking (their quads, to unmark them) and the masks in force
    std::vector<std::array<Vertex, 4>> clipQuads_;
    std::vector<MaskState> masks_;
    bool offscreenChanged_ = false;
    // the items of the frame built and of the last frame drawn, and the open clips' boxes
    std::vector<DrawnItem> items_;
    std::vector<DrawnItem> drawnItems_;
    std::vector<Bounds> clipBoxes_;
    // above 0 while a snapshot's canvas is drawn: its objects are not items of the frame, but those drawn right
    // into an outermost canvas are items of that canvas
    int canvasDepth_ = 0;
    std::vector<DrawnItem>* canvasItems_ = nullptr;
    // Content boxes where canvases changed under their snapshots since the last frame drawn.
    std::vector<Bounds> canvasDamage_;
    DamageTracker tracker_;
    std::vector<std::array<float, 4>> commandBoxes_;
    // effect programs with a vertex kernel, which may draw anywhere
    std::unordered_set<unsigned> wanderingPrograms_;
    // True when an object whose picture or text is not `loaded` yet waits for the next frame.
    bool loadLater(bool loaded);
    bool loadedOne_ = false;
    std::optional<double> loadBudgetMs_;
    std::optional<std::chrono::steady_clock::time_point> loadDeadline_;
};

Blend toBlend(BlendMode mode);
Affine toAffine(const Matrix& m);

} // namespace engine::sdl
