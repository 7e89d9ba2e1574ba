/*
 * Turns the confirmation screen's parameters into a navigation request and back.
 * confirmationView() stores the typed struct under one key of the scene's objects;
 * fromSceneParams() looks there first and otherwise reads the plain record. An answer goes back as
 * the typed action, or flattened by record() for a callback that takes a record.
 */
#include "Utils/gameui/Confirmation.hpp"

namespace gameui {

namespace {

constexpr const char* kParamsKey = "confirmation";

} // namespace

Record ConfirmationAction::record() const
{
    // Unset fields are left out, so a default action becomes an empty object.
    Record out = Record::object();
    if (!action.empty()) {
        out["action"] = action;
    }
    if (bombs) {
        out["bombs"] = *bombs;
    }
    if (damage) {
        out["damage"] = *damage;
    }
    return out;
}

ConfirmationParams ConfirmationParams::fromSceneParams(const SceneParams& scene)
{
    ConfirmationParams params;
    // A value of another type under the key leaves the defaults; the record is read only when the
    // key is absent.
    if (const auto found = scene.objects.find(kParamsKey); found != scene.objects.end()) {
        if (const auto* typed = std::any_cast<ConfirmationParams>(&found->second)) {
            params = *typed;
        }
    } else {
        const Record& record = scene.record;
        params.category = engine::getString(record, "category");
        if (const Record* battle = engine::findField(record, "battleData"); battle && battle->is_object()) {
            params.battleData = *battle;
        }
        if (const Record* visits = engine::findField(record, "pompVisits"); visits && visits->is_number()) {
            params.pompVisits = visits->get<double>();
        }
        if (const Record* walls = engine::findField(record, "wallsData"); walls && walls->is_object()) {
            params.wallsData = *walls;
        }
        if (scene.buttonCallback) {
            params.buttonCallback = [callback = scene.buttonCallback](const ConfirmationAction& action) {
                callback(action.record());
            };
        }
    }
    // Set after the copy above, which would otherwise overwrite the callback and parent given by
    // the navigation.
    params.nextViewCallBack = scene.nextViewCallBack;
    params.parentView = scene.parentView;
    return params;
}

ShowViewParams confirmationView(ConfirmationParams params)
{
    ShowViewParams show;
    show.view = kConfirmationViewPath;
    show.isModal = true;
    show.data.record["category"] = params.category;
    show.data.objects[kParamsKey] = std::move(params);
    return show;
}

} // namespace gameui
