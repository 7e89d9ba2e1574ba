#pragma once
// The book reader: a window over the current scene with the chapters of a book in a list on the left and the
// page of the chosen chapter, its picture and its text, in a scrolling pane on the right. It reads only shipped
// files and hands nothing back.

#include "GameViews/Apartments/BooksView/BooksViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Windows.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/scroll.hpp>

#include <memory>
#include <optional>
#include <vector>

class BooksView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.Apartments.BooksView";
    static constexpr float kTileHeight = 160;
    static constexpr float kListWidth = 250;
    static constexpr float kPaneGap = 15;
    static constexpr float kTextSize = 24;

    void create(const gameui::OverlayOptions& options) override;
    void configurePanels() override;

    // Shows the page of the chapter at that place of the list and marks its tile; out of range does nothing.
    void selectChapter(size_t index);
    // The cross: the opener's panels, the model, the window, the overlay.
    void closeView();

    const std::unique_ptr<BooksViewModel>& model() const { return model_; }
    std::optional<size_t> selected() const { return selected_; }

    gameui::WindowPtr bookWindow{};
    std::shared_ptr<engine::TableView> chapterList{};
    std::shared_ptr<engine::ScrollView> pagePane{};
    // the chapters' names, in list order
    std::vector<ui::TextObjectPtr> chapterNames{};
    // the shown page: its picture and its text, each nullptr when the page has none
    std::shared_ptr<engine::ImageRect> pagePicture{};
    ui::TextObjectPtr pageText{};

private:
    void fillList();
    void renderTile(engine::TableRow& row);
    void showPage(const BaseConversation& chapter);

    std::unique_ptr<BooksViewModel> model_;
    gameui::SceneParams params_{};
    std::optional<size_t> selected_{};
    bool closing_ = false;
};
