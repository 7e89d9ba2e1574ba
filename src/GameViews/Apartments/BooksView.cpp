/*
 * Shows a book as a list of chapter tiles beside a scrolling page. Creation builds the model
 * first, then the window with both panes, fills the list with rows that carry only an index, and
 * selects the first chapter. The list calls back to have a row drawn; a tile's button leads to
 * selectChapter, which recolours the names drawn so far and rebuilds the page. The selected index
 * is shared by both paths, so a tile drawn later still gets the right colour. Closing gives the
 * panels back to the opener before the window and the overlay go.
 */
#include "GameViews/Apartments/BooksView.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <algorithm>

namespace {

constexpr float kTileWidth = 250;
// The panel is 10 lower than the 160 of a row, which leaves 5 above and below it and 10 between
// the panels of neighbouring rows.
constexpr float kTilePanelHeight = 150;
constexpr float kNameWidth = 240;
constexpr float kLabelSize = 20;
constexpr float kNameSize = 30;
constexpr float kPagePadding = 30;

// A framed panel that takes no touch of its own.
gameui::WindowPtr framedPanel(engine::Group* group, float width, float height, float x, float y)
{
    return gameui::createDefaultWindow({.width = width,
                                        .height = height,
                                        .x = x,
                                        .y = y,
                                        .group = group,
                                        .type = "info",
                                        .close = false,
                                        .ignoreTouch = true});
}

} // namespace

// The order matters: the model must exist before the list is filled, and the list and the pane
// before a chapter is selected.
void BooksView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    model_ = std::make_unique<BooksViewModel>(params_.record);

    const auto width = static_cast<float>(0.85 * screenW);
    const auto height = static_cast<float>(0.85 * screenH);
    std::weak_ptr<BooksView> weak = std::static_pointer_cast<BooksView>(shared_from_this());
    bookWindow = gameui::createScreenWindow(view.get(), width, height, "books", [weak] {
        if (const auto self = weak.lock()) {
            self->closeView();
        }
    });

    // Both panes below the close cross, as high as the window less 110.
    const float paneHeight = height - 110;
    // Content coordinates run from the window's centre. With a height of 600 the panes are 490
    // high and reach from -230 to 260, so 70 stay free above them and 40 below.
    const float top = -height / 2 + 70;
    const float left = -width / 2 + 30;
    engine::Group* content = bookWindow->content.get();
    chapterList = engine::newTableView(content, left + kListWidth / 2, top + paneHeight / 2, kListWidth, paneHeight);
    chapterList->name = "chapterList";
    // Set before fillList, so the handler is in place when the first row needs drawing. It holds a
    // weak pointer because the list belongs to this view: a shared one would form a cycle and the
    // view would never be freed.
    chapterList->onRowRender = [weak](engine::TableRow& row) {
        if (const auto self = weak.lock()) {
            self->renderTile(row);
        }
    };

    const float paneLeft = left + kListWidth + kPaneGap;
    // The page takes what the list leaves, up to a margin of 30 on the right. With a width of
    // 1000, left is -470, paneLeft -205 and paneWidth 675.
    const float paneWidth = width / 2 - 30 - paneLeft;
    framedPanel(content, paneWidth, paneHeight, paneLeft + paneWidth / 2, top + paneHeight / 2);
    pagePane = engine::newScrollView(content, paneLeft + paneWidth / 2, top + paneHeight / 2, paneWidth, paneHeight);
    pagePane->name = "pagePane";
    pagePane->horizontalScrollDisabled = true;
    pagePane->setVerticalScrollBar(true);
    pagePane->verticalScrollBar()->setFillColor(static_cast<float>(pColor.wcaption[0]),
                                                static_cast<float>(pColor.wcaption[1]),
                                                static_cast<float>(pColor.wcaption[2]), 0.8f);

    fillList();
    // With no chapters this does nothing: selected_ stays empty and the page blank.
    selectChapter(0);
    bookWindow->show({.animate = "fade"});
}

void BooksView::configurePanels()
{
    // The reader's key has no panel row: the panels stay as the opener left them, and the back key asks to
    // leave the game.
    window = bookWindow;
    configurePanelsAs(kPath);
}

// Rows hold just their place in the model's list; renderTile looks the chapter up again. The old
// names are dropped together with the rows they were drawn in.
void BooksView::fillList()
{
    chapterList->deleteAllRows();
    chapterNames.clear();
    for (size_t i = 0; i < model_->objects().size(); ++i) {
        chapterList->insertRow(kTileHeight, Record{{"index", i}});
    }
    chapterList->scrollToPosition(0, 0);
}

void BooksView::renderTile(engine::TableRow& row)
{
    // A missing index gives -1, which becomes the largest size_t and so fails the range test
    // below.
    const auto index = static_cast<size_t>(engine::getInt(row.params, "index", -1));
    if (index >= model_->objects().size()) {
        return;
    }
    const BaseConversation& chapter = *model_->objects()[index];
    engine::Group* tile = row.view.get();
    const float cx = kTileWidth / 2;
    const float cy = kTileHeight / 2;
    framedPanel(tile, kTileWidth, kTilePanelHeight, cx, cy);

    // The label on a light tab at the top left, the name across the middle.
    const float labelX = 16;
    const float labelY = cy - kTilePanelHeight / 2 + 14;
    const std::string label = model_->chapterLabel(chapter);
    if (!label.empty()) {
        // The tab is made before the text, with a placeholder size, and gets its real size once
        // the text can be measured. A text 60 wide gives a tab 76 wide, starting 8 to the left of
        // it.
        auto tab = engine::newRoundedRect(tile, 0, 0, 10, 10, 6);
        auto text = ui::createText({.text = label,
                                    .x = labelX,
                                    .y = labelY,
                                    .size = kLabelSize,
                                    .font = pFont.textFont,
                                    .color = pColor.black,
                                    .align = {0, 0},
                                    .group = tile});
        tab->anchorX = 0;
        tab->anchorY = 0;
        tab->x = labelX - 8;
        tab->y = labelY - 4;
        tab->width = text->textObject->width + 16;
        tab->height = text->textObject->height + 8;
        const engine::Color c = ui::toColor(pColor.wcaption);
        tab->setFillColor(c.r, c.g, c.b, c.a);
    }
    // Comparing the optional with the index is false while nothing is selected, so the name then
    // has the normal colour.
    auto name = ui::createText({.text = ui::upper(model_->chapterName(chapter)),
                                .x = cx,
                                .y = cy + 12,
                                .size = kNameSize,
                                .font = pFont.textFont,
                                .color = selected_ == index ? pColor.yellow : pColor.main,
                                .group = tile});
    // A name that is too wide is shrunk by the same factor both ways, which keeps its proportions:
    // one 300 wide is scaled by 0.8 to fit 240. Shorter names are never enlarged.
    if (const float shown = name->textObject->width; shown > kNameWidth) {
        name->xScale = kNameWidth / shown;
        name->yScale = kNameWidth / shown;
    }
    // Makes room by index rather than by drawing order. If row 2 is drawn first, places 0 and 1
    // stay null until their rows are drawn, which is why selectChapter tests each entry.
    if (chapterNames.size() <= index) {
        chapterNames.resize(index + 1);
    }
    chapterNames[index] = name;

    std::weak_ptr<BooksView> weak = std::static_pointer_cast<BooksView>(shared_from_this());
    // The button covers the whole row, including the gaps around the panel, and the panel itself
    // ignores touches. The index is captured by value, since the row is only passed in for this
    // call.
    auto button = ui::createButton({.width = kTileWidth,
                                    .height = kTileHeight,
                                    .x = cx,
                                    .y = cy,
                                    .group = tile,
                                    .onpress = [weak, index](ui::Button*) {
                                        if (const auto self = weak.lock()) {
                                            self->selectChapter(index);
                                        }
                                    }});
    button->name = "chapter_" + chapter.id();
}

void BooksView::selectChapter(size_t index)
{
    if (index >= model_->objects().size()) {
        return;
    }
    // Stored before the recolouring, so rows drawn afterwards agree with those recoloured here.
    selected_ = index;
    for (size_t i = 0; i < chapterNames.size(); ++i) {
        if (chapterNames[i]) {
            chapterNames[i]->setTextColor(i == index ? pColor.yellow : pColor.main);
        }
    }
    showPage(*model_->objects()[index]);
}

// Rebuilds the pane from nothing. y is the running bottom edge: each part is placed below it and
// then adds its own height.
void BooksView::showPage(const BaseConversation& chapter)
{
    engine::Group& page = pagePane->content();
    page.removeAll();
    // The old objects have just left the pane, and a page without a picture or text must leave
    // these members null.
    pagePicture.reset();
    pageText.reset();
    const BookPage shown = model_->page(chapter);
    const float paneWidth = pagePane->width;
    float y = 0;
    if (!shown.picture.empty()) {
        const auto w = static_cast<float>(shown.pictureWidth);
        const auto h = static_cast<float>(shown.pictureHeight);
        // A picture 296 high is centred at 154 and ends at 302, so the text starts at 322. Without
        // a picture the text starts at 20.
        y = 6;
        pagePicture = ui::createImageRect(
            {.image = shown.picture, .width = w, .height = h, .group = &page, .x = paneWidth / 2, .y = y + h / 2});
        pagePicture->name = "pagePicture";
        y += h;
    }
    if (!shown.text.empty()) {
        y += 20;
        pageText = ui::createText({.text = shown.text,
                                   .x = kPagePadding,
                                   .y = y,
                                   .size = kTextSize,
                                   .font = pFont.textFont,
                                   .color = pColor.wcaption,
                                   .align = {0, 0},
                                   .width = paneWidth - 2 * kPagePadding,
                                   .group = &page});
        pageText->name = "pageText";
        y += pageText->textObject->height;
    }
    // The height depends on the measured text, so it is set last. Returning to the top then keeps
    // a new chapter from opening where the previous one was scrolled to.
    pagePane->scrollHeight = y + kPagePadding;
    pagePane->scrollToPosition(0, 0);
}

void BooksView::closeView()
{
    if (closing_ || !isOpen()) {
        return;
    }
    // Set before any other call, so that closing again from within one of them returns at once.
    closing_ = true;
    // Keeps the view alive through close(), even if that releases the last other reference.
    const auto keep = shared_from_this();
    if (const std::shared_ptr<gameui::ScreenBase> parent = params_.parentView.lock()) {
        parent->configurePanels();
    }
    model_->finishView();
    if (bookWindow) {
        bookWindow->closeWindow();
    }
    close();
}
