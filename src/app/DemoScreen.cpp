/*
 * Fills a new group with fixed samples of shapes, blend modes, pictures, texts and a text field,
 * then adds feedback for touches and keys. Objects are drawn in the order they are inserted, which
 * the blend samples and the texts on their panel rely on. The background lies behind the rest and
 * answers touches with rings. Its handler and the key listener share the status text, and both
 * hold it weakly so that neither keeps it alive.
 */
#include "app/DemoScreen.hpp"

#include <engine/runtime.hpp>
#include <engine/textfield.hpp>
#include <engine/transition.hpp>

#include <cstdio>

namespace demo {

using namespace engine;

namespace {

void label(Group& group, const std::string& text, float x, float y)
{
    TextOptions options;
    options.text = text;
    options.x = x;
    options.y = y;
    options.fontSize = 16;
    options.font = "DejaVuSansCondensed.ttf";
    auto t = newText(&group, options);
    // Colour components are fractions of 1. The f suffix matters: 207 / 255 in integers would be
    // 0.
    t->setFillColor(207 / 255.0f, 204 / 255.0f, 167 / 255.0f);
}

} // namespace

GroupPtr buildDemoScreen(Group& parent, const std::string& picture)
{
    GroupPtr screen = newGroup(&parent);
    screen->name = "demoScreen";
    // A rectangle is placed by its centre, hence origin plus half the size below. With originX -50
    // and actualWidth 1434 the centre is at -50 + 717 = 667 and the background spans -50 to 1384.
    const ContentArea& area = contentArea();

    // The background reaches into the letterbox margins.
    auto background = newRect(screen.get(), area.originX + area.actualWidth / 2, area.originY + area.actualHeight / 2,
                              area.actualWidth, area.actualHeight);
    background->setFillColor(20 / 255.0f, 24 / 255.0f, 48 / 255.0f);
    background->name = "background";

    TextOptions title;
    title.text = "Vorlune";
    title.x = 667;
    title.y = 50;
    title.font = "DejaVuSans-Bold.ttf";
    title.fontSize = 40;
    auto titleText = newText(screen.get(), title);
    titleText->setFillColor(177 / 255.0f, 225 / 255.0f, 95 / 255.0f);

    // Shapes.
    auto opaque = newRect(screen.get(), opaqueRectAt.x, opaqueRectAt.y, 120, 90);
    // Position and colour come from the header's constants, so a pixel check and the drawing
    // change together.
    opaque->setFillColor(opaqueRectColor.r, opaqueRectColor.g, opaqueRectColor.b);
    opaque->name = "opaqueRect";
    label(*screen, "rect", opaqueRectAt.x, 260);

    auto rounded = newRoundedRect(screen.get(), 310, 190, 120, 90, 20);
    rounded->setFillColor(65 / 255.0f, 120 / 255.0f, 35 / 255.0f);
    rounded->setStrokeColor(247 / 255.0f, 244 / 255.0f, 207 / 255.0f);
    rounded->strokeWidth = 4;
    rounded->name = "roundedRect";
    label(*screen, "rounded rect", 310, 260);

    // Blend modes over a black panel.
    auto blendPanel = newRect(screen.get(), 600, 190, 260, 110);
    // Adding to black leaves a circle's own colour, so the sums given in the header hold only
    // while this panel is black and inserted before the circles.
    blendPanel->setFillColor(panelColor.r, panelColor.g, panelColor.b);
    auto red = newCircle(screen.get(), 500, 190, 40);
    red->setFillColor(0.8f, 0, 0);
    red->blendMode = BlendMode::add;
    // With radius 40 the red circle spans x 460 to 540 and the green one 500 to 580. They overlap
    // from 500 to 540, around additiveOverlapAt at 520, while additiveRedOnlyAt at 478 lies left
    // of the green circle. Moving either circle means checking both points.
    auto green = newCircle(screen.get(), 540, 190, 40);
    green->setFillColor(0, 0.8f, 0);
    green->blendMode = BlendMode::add;
    green->name = "addBlend";
    // The grey gives the next two blend modes something to work on. Multiplying 0.5 by (1, 0.5,
    // 0.5) gives (0.5, 0.25, 0.25), whereas over the black panel the product stays black. Screen
    // lightens instead: red 0.263 over 0.5 becomes 1 - 0.737 * 0.5, about 0.63.
    auto gray = newRect(screen.get(), 680, 190, 80, 90);
    gray->setFillColor(0.5f, 0.5f, 0.5f);
    auto multiply = newCircle(screen.get(), 650, 190, 35);
    multiply->setFillColor(1.0f, 0.5f, 0.5f);
    multiply->blendMode = BlendMode::multiply;
    auto screenBlend = newCircle(screen.get(), 700, 190, 30);
    screenBlend->setFillColor(67 / 255.0f, 169 / 255.0f, 240 / 255.0f);
    screenBlend->blendMode = BlendMode::screen;
    label(*screen, "add / multiply / screen", 600, 260);

    auto circle = newCircle(screen.get(), 850, 190, 45);
    circle->setFillColor(67 / 255.0f, 169 / 255.0f, 240 / 255.0f);
    circle->setStrokeColor(1, 1, 1);
    circle->strokeWidth = 3;
    circle->name = "circle";
    label(*screen, "circle", 850, 260);

    auto line = newLine(screen.get(), {{915, 230}, {945, 150}, {975, 230}, {1005, 150}});
    line->setStrokeColor(1, 64 / 255.0f, 32 / 255.0f);
    line->strokeWidth = 4;
    label(*screen, "line", 960, 260);

    // Pictures: plain and tinted.
    if (!picture.empty()) {
        // Each sample checks its own pointer, since an image that cannot be found gives none.
        if (auto plain = newImageRect(screen.get(), picture, 60, 60)) {
            plain->x = tintedImageAt.x - 85;
            plain->y = 190;
        }
        if (auto tinted = newImageRect(screen.get(), picture, 90, 90)) {
            // The tinted picture spans x 1115 to 1205. The plain one ends at 1105, and the faded
            // one, widened by its rotation to about 77, starts near 1217, so the three stay apart.
            tinted->x = tintedImageAt.x;
            tinted->y = tintedImageAt.y;
            tinted->tint = Color{1.0f, 0.5f, 0.25f, 1.0f};
            tinted->name = "tintedImage";
        }
        if (auto faded = newImageRect(screen.get(), picture, 60, 60)) {
            faded->x = tintedImageAt.x + 95;
            faded->y = 190;
            faded->alpha = 0.4f;
            faded->rotation = 20;
        }
        // Depends only on the path being non-empty, so the label also appears when the picture
        // could not be found.
        label(*screen, "images", tintedImageAt.x, 260);
    }

    // Texts on a black panel: one line, wrapped lines, alignments, Cyrillic and umlauts.
    auto textPanel = newRect(screen.get(), 667, 480, 1240, 330);
    // The panel spans x 47 to 1287 and y 315 to 645; the text samples below have to stay inside
    // it.
    textPanel->setFillColor(panelColor.r, panelColor.g, panelColor.b);
    TextOptions run;
    run.text = "The quick brown fox jumps over the lazy dog";
    run.x = textRunBox.xMin;
    run.y = textRunBox.yMin;
    run.fontSize = 30;
    auto runText = newText(screen.get(), run);
    // With both anchors at 0 the position is the top left corner, so the line starts exactly at
    // the corner of textRunBox.
    runText->anchorX = 0;
    runText->anchorY = 0;
    runText->setFillColor(247 / 255.0f, 244 / 255.0f, 207 / 255.0f);
    runText->name = "textRun";

    TextOptions wrapped;
    wrapped.text = "Съешь же ещё этих мягких французских булок, да выпей чаю. Falsches Üben von Xylophonmusik "
                   "quält jeden größeren Zwerg.";
    wrapped.x = 360;
    wrapped.y = 520;
    // A width makes the text wrap. Centred on 360, the 560 wide block spans 80 to 640, the same
    // left and right edges as textRunBox.
    wrapped.width = 560;
    wrapped.fontSize = 22;
    wrapped.align = TextAlign::left;
    auto wrappedText = newText(screen.get(), wrapped);
    wrappedText->setFillColor(1, 1, 1);

    const char* aligns[] = {"left", "center", "right"};
    for (int i = 0; i < 3; ++i) {
        TextOptions aligned;
        aligned.text = std::string("aligned ") + aligns[i] + "\nsecond line";
        aligned.x = 1040;
        // The rows are centred on y 420, 500 and 580.
        aligned.y = 420 + 80.0f * static_cast<float>(i);
        aligned.width = 300;
        aligned.fontSize = 20;
        aligned.align = textAlignFromName(aligns[i]);
        auto alignedText = newText(screen.get(), aligned);
        alignedText->setFillColor(177 / 255.0f, 225 / 255.0f, 95 / 255.0f);
        // Created after the text because it takes the height the text came out with. The frame
        // shows the box in which the lines are aligned.
        auto frame = newRect(screen.get(), aligned.x, aligned.y, 300, alignedText->height);
        // The frame lies over the text, so a fill would hide it.
        frame->fill = Paint::none();
        frame->setStrokeColor(1, 1, 1, 0.3f);
        frame->strokeWidth = 1;
    }

    // A text field: tap it and type.
    auto field = newTextField(screen.get(), 200, 700, 300, 36);
    field->placeholder = "tap and type";
    field->fontSize = 20;
    field->setStrokeColor(177 / 255.0f, 225 / 255.0f, 95 / 255.0f);
    field->strokeWidth = 2;
    field->name = "textField";

    // Touches leave a fading ring; keys show their name.
    TextOptions statusOptions;
    statusOptions.text = "touch the screen or press a key (Escape: window, F11: full screen)";
    statusOptions.x = 820;
    statusOptions.y = 700;
    statusOptions.fontSize = 18;
    std::shared_ptr<Text> status = newText(screen.get(), statusOptions);
    status->setFillColor(207 / 255.0f, 204 / 255.0f, 167 / 255.0f);
    status->name = "status";
    // The background belongs to the screen and stores the touch handler, so a strong pointer to
    // the screen in it would form a cycle. The key listener is held by the runtime and would keep
    // the status text alive after the screen is gone.
    std::weak_ptr<Group> weakScreen = screen;
    std::weak_ptr<Text> weakStatus = status;
    background->onTouch = [weakScreen, weakStatus](const TouchEvent& event) {
        auto group = weakScreen.lock();
        if (!group) {
            return false;
        }
        // Moves count too, so a drag leaves a trail of rings; the other phases only update the
        // status text.
        if (event.phase == TouchPhase::began || event.phase == TouchPhase::moved) {
            // The event's position is used unchanged as a position in the group, which fits as
            // long as the screen is neither moved nor scaled.
            auto ring = newCircle(group.get(), event.x, event.y, 24);
            ring->fill = Paint::none();
            ring->setStrokeColor(1, 1, 0);
            ring->strokeWidth = 3;
            TransitionParams fade;
            fade.alpha = 0.0f;
            fade.xScale = 2.0f;
            fade.yScale = 2.0f;
            fade.time = 600;
            // Without the removal, invisible rings would pile up in the group with every touch.
            fade.onComplete = [](DisplayObject& object) { object.removeSelf(); };
            transition::to(ring, fade);
        }
        if (auto s = weakStatus.lock()) {
            char buffer[96];
            // A text longer than the buffer is cut off, not written past its end.
            std::snprintf(buffer, sizeof buffer, "touch %s at %.0f, %.0f", touchPhaseName(event.phase), event.x,
                          event.y);
            s->setText(buffer);
        }
        return true;
    };
    runtime::addKeyListener([weakStatus](const KeyEvent& event) {
        if (auto s = weakStatus.lock()) {
            s->setText("key " + event.keyName + (event.phase == KeyPhase::down ? " down" : " up"));
        }
        // False leaves the key to the other listeners, such as those that act on Escape and F11.
        return false;
    });
    return screen;
}

} // namespace demo
