// Every screen of the game by module path, one line a screen, like the class registrations of the objects:
//     engine::modules::registerModule("GameViews.SpaceScene", screen<SpaceScene>);
#include "app/ScreenRegistry.hpp"

#include "GameViews/AlertView.hpp"
#include "GameViews/Apartments/BooksView.hpp"
#include "GameViews/Apartments/DiedView.hpp"
#include "GameViews/CitadelView.hpp"
#include "GameViews/ComicsView.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "GameViews/ConverterView.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/FactoryView.hpp"
#include "GameViews/NewGameView.hpp"
#include "GameViews/Options/OptionsSupport.hpp"
#include "GameViews/Options/OptionsView.hpp"
#include "GameViews/PlanetView.hpp"
#include "GameViews/PlitkaView.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/ShuttleLandingView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "GameViews/TempView.hpp"
#include "GameViews/VideoTempView.hpp"
#include "GameViews/menu.hpp"

#include <engine/registry.hpp>

#include <memory>

namespace {

// The factory of a screen module: a fresh instance each time the registry makes one.
template <class Screen> std::shared_ptr<engine::Module> screen()
{
    // make_shared builds the concrete screen, and the return turns it into a pointer to
    // engine::Module, so a class used here must derive from Module and be constructible without
    // arguments.
    return std::make_shared<Screen>();
}

} // namespace

// Fills the registry with factories only; no screen is built here. runApplication calls this
// before it starts either backend and before the entry script runs, so the module paths are known
// by the time a scene is opened by name. A new screen needs its include above and a line below.
void registerScreens()
{
    // Each key is the kPath of the same class that the factory makes. The two must stay paired: a
    // path next to another class's factory would still compile and open the wrong screen under
    // that name.
    engine::modules::registerModule(DialogView::kPath, screen<DialogView>);
    engine::modules::registerModule(MenuScene::kPath, screen<MenuScene>);
    engine::modules::registerModule(TempView::kPath, screen<TempView>);
    engine::modules::registerModule(ComicsView::kPath, screen<ComicsView>);
    engine::modules::registerModule(SpaceScene::kPath, screen<SpaceScene>);
    engine::modules::registerModule(ShuttleLandingView::kPath, screen<ShuttleLandingView>);
    engine::modules::registerModule(PlanetView::kPath, screen<PlanetView>);
    engine::modules::registerModule(ConfirmationView::kPath, screen<ConfirmationView>);
    engine::modules::registerModule(ConverterView::kPath, screen<ConverterView>);
    engine::modules::registerModule(PlitkaView::kPath, screen<PlitkaView>);
    engine::modules::registerModule(DiedView::kPath, screen<DiedView>);
    engine::modules::registerModule(NewGameView::kPath, screen<NewGameView>);
    engine::modules::registerModule(FactoryView::kPath, screen<FactoryView>);
    engine::modules::registerModule(CitadelView::kPath, screen<CitadelView>);
    engine::modules::registerModule(OptionsView::kPath, screen<OptionsView>);
    engine::modules::registerModule(OptionsSupport::kPath, screen<OptionsSupport>);
    engine::modules::registerModule(ShopDetailView::kPath, screen<ShopDetailView>);
    engine::modules::registerModule(BooksView::kPath, screen<BooksView>);
    engine::modules::registerModule(AlertView::kPath, screen<AlertView>);
    engine::modules::registerModule(VideoTempView::kPath, screen<VideoTempView>);
    // Without this call the registry would lack the battle's screens, because their headers cannot
    // be included next to PlanetView.hpp above.
    registerBattleScreens();
}
