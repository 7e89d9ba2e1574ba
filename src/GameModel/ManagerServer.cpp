#include "GameModel/ManagerServer.hpp"

#include "GameModel/ManagerObjects.hpp"
#include "Utils/Globals.hpp"

#include <engine/prefs.hpp>

ManagerServer::ManagerServer(ManagerObjects* objects)
{
    if (objects) {
        user_ = objects->loadObject(LoadObjectParams{"user", std::nullopt, false});
    }
    if (user_) {
        objectId_ = engine::getString(*user_, "objectId");
    }
    if (objectId_.empty()) {
        objectId_ = engine::prefs::getString("app", "objectId").value_or("");
    }
}

bool ManagerServer::isRegistered() const
{
    return !GLOBALS.debugMode && !objectId_.empty();
}
