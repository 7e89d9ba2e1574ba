#pragma once
// The main menu on offscreen GL: a fresh model with the interface texts of a language, and the menu and the
// comic registered, for the pictures of the menu and of what opens over it.
#include "ScreenFixture.hpp"

#include "GameModel/GameModel.hpp"
#include "GameViews/ComicsView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <filesystem>

namespace screentest {

class MenuScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        engine::runtime::setFrameClock(nullptr);
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
        setScreenMetrics({});
        language("en");
        GameModel::instance().applicationStart();
        engine::modules::registerModule(MenuScene::kPath, [] { return std::make_shared<MenuScene>(); });
        engine::modules::registerModule(ComicsView::kPath, [] { return std::make_shared<ComicsView>(); });
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
        language("en");
        ScreenTest::TearDown();
    }
    static void language(const std::string& code)
    {
        localesLanguage = code;
        loadLocales(code);
    }
    static void clearDocuments()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    void openScene(const char* path)
    {
        ASSERT_TRUE(engine::scenes::gotoScene(path));
        run(40);
    }
    // White text along the bottom centre, where the privacy link stands.
    int privacyPixels() const { return count(white(), 500, 700, 834, 745, 40); }
    static Rgba white()
    {
        const PaletteColor& c = pColor.white;
        return {static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5),
                static_cast<int>(c[2] * 255 + 0.5), 255};
    }
};

} // namespace screentest
