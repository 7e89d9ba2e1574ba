#pragma once
// The shop for its tests, pictures and benchmark: the shop registered, opened over the planet the way its side
// button opens it, its tiles found by name, and the build's resource folder seen through links with data files
// of a test's own in place of the shipped ones.

#include "support/DisplaySearch.hpp"
#include "support/PlanetGame.hpp"
#include "support/ScopedEnv.hpp"

#include "GameViews/Shop/ShopDetailView.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/files.hpp>
#include <engine/registry.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace shopgame {

using engine::Record;

inline void registerShop()
{
    engine::modules::registerModule(ShopDetailView::kPath, [] { return std::make_shared<ShopDetailView>(); });
}

// The open shop, or nullptr.
inline std::shared_ptr<ShopDetailView> openShop()
{
    if (!engine::modules::isLoaded(ShopDetailView::kPath)) {
        return nullptr;
    }
    auto shop = engine::modules::load<ShopDetailView>(ShopDetailView::kPath);
    return shop && shop->isOpen() ? shop : nullptr;
}

// Opens the shop from a screen as its side button does, with a handler of the test's own when given.
inline std::shared_ptr<ShopDetailView> openFrom(gameui::ScreenBase& opener, Record record = Record::object(),
                                                gameui::ViewResultHandler handler = {})
{
    gameui::ShowViewParams params = gameui::showViewParamsOf(PanelsConfig::defaults().sidePanelButtons.at("shop"));
    if (!record.empty()) {
        params.data.record = std::move(record);
    }
    params.nextViewCallBack = std::move(handler);
    opener.gameModelShowView(std::move(params));
    return openShop();
}

// The page kinds of the listed entries, in column order.
inline std::vector<std::string> entryKinds(const ShopDetailView& shop)
{
    std::vector<std::string> kinds;
    for (const ShopTilePtr& tile : shop.view_2->tiles) {
        kinds.push_back(tile->category);
    }
    return kinds;
}

// The 1-based row of the selected tile of a column, 0 for none.
inline size_t selectedRow(const ShopColumn& column)
{
    for (const ShopTilePtr& tile : column.tiles) {
        if (tile->selected()) {
            return tile->row + 1;
        }
    }
    return 0;
}

// The build's resource folder through links, but for the data files a test writes itself (or removes).
class MirroredResources {
public:
    explicit MirroredResources(const std::set<std::string>& ownFiles)
    {
        const std::filesystem::path real = engine::resourceDir();
        // Outside the documents folder, which the game helpers empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-shop-res-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        mirror(real, root_, ownFiles, "");
        env_.emplace("VORLUNE_RES_DIR", root_.c_str());
    }
    ~MirroredResources()
    {
        env_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    MirroredResources(const MirroredResources&) = delete;
    MirroredResources& operator=(const MirroredResources&) = delete;

    void write(const std::string& rel, const Record& record) const
    {
        std::filesystem::create_directories((root_ / rel).parent_path());
        ASSERT_TRUE(writeObjectFile(root_ / rel, record, false).ok) << rel;
    }
    void writeText(const std::string& rel, const std::string& text) const
    {
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }

private:
    // Links every entry of `from` into `to`, going into the folders that hold one of the own files.
    static void mirror(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::set<std::string>& own, const std::string& prefix)
    {
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::directory_iterator(from)) {
            const std::string rel = prefix + entry.path().filename().string();
            if (own.count(rel)) {
                continue;
            }
            bool holdsOwn = false;
            for (const std::string& file : own) {
                holdsOwn = holdsOwn || file.rfind(rel + "/", 0) == 0;
            }
            if (holdsOwn && entry.is_directory()) {
                mirror(entry.path(), to / entry.path().filename(), own, rel + "/");
            } else {
                std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
            }
        }
    }

    std::filesystem::path root_;
    std::optional<ScopedEnv> env_;
};

} // namespace shopgame
