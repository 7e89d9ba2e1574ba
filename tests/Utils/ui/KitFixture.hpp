#pragma once
// A fresh headless engine with the build's shipped art, the styled kit installed and every interface sound
// recorded.

#include "Utils/Constants.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class KitTest : public testing::Test {
protected:
    void SetUp() override
    {
        driver = std::make_unique<engine::testing::TestDriver>();
        setScreenMetrics({});
        gameui::installKit();
        gameui::setSoundListener([this](const std::string& key) { sounds.push_back(key); });
    }
    void TearDown() override
    {
        gameui::setSoundListener({});
        ui::setButtonParamsFilter({});
        driver.reset();
    }

    engine::Group& root() { return engine::displayRoot(); }

    std::unique_ptr<engine::testing::TestDriver> driver;
    std::vector<std::string> sounds;
};

// The image rectangles of a group, depth first, in draw order.
inline void collectImages(const engine::DisplayObject& object, std::vector<const engine::ImageRect*>& out)
{
    if (object.kind() == engine::ObjectKind::image) {
        out.push_back(static_cast<const engine::ImageRect*>(&object));
    }
    if (object.isGroup()) {
        for (const auto& child : static_cast<const engine::Group&>(object).children()) {
            collectImages(*child, out);
        }
    }
}

inline std::vector<const engine::ImageRect*> imagesOf(const engine::DisplayObject& object)
{
    std::vector<const engine::ImageRect*> out;
    collectImages(object, out);
    return out;
}

// The file name of an interface image without its folder and "@2x.png".
inline std::string pieceName(const engine::ImageRect& image)
{
    std::string name = image.path.substr(image.path.rfind('/') + 1);
    return name.substr(0, name.find('@'));
}
