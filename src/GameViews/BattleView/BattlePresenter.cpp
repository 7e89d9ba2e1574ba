/*
 * Plays the battle rules' requests on the scene as animations, sounds and effects, and answers
 * through callbacks once the showing has reached the point the rules wait for. A shot goes through
 * shoot, which times it against the attacker's animation and aims it, then through launchEffect,
 * which picks the effect by weapon class; the effect's end reports the hit, and the damage itself
 * is shown by a separate call to doDamageToObject. Delays run on the shared timer scope, so
 * delayed steps hold units and their views weakly and look them up again. Cells are held by plain
 * pointer and have to outlive the steps that are still pending.
 */
#include "GameViews/BattleView/BattlePresenter.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/random.hpp>
#include <engine/transition.hpp>

#include <cmath>
#include <set>

namespace {

// Only the tutorial's own battle moves it on: its steps run from "c_12" to "c_15".
bool inTutorialBattle(const ManagerTutorial& tutorial)
{
    // currentId may be unset, so it is tested before it is read. "c_16", the id set when the
    // battle finishes, is outside the set, so a finished tutorial battle no longer counts as one.
    static const std::set<std::string> battleSteps = {"c_12", "c_13", "c_14", "c_15"};
    return tutorial.currentId && battleSteps.count(*tutorial.currentId) != 0;
}

// Order matters: shoot aims a hit at the first of these slots that the target's skeleton has, so a
// skeleton with both "belly" and "belt" is hit in the belly.
const char* const kBodySlots[] = {"body", "belly", "belt", "left_shoulder"};
// The first status with one of these options ends selectUnitForTilesDamageData, so statuses behind
// it in the list get neither marker nor toast.
const char* const kStoppingOptions[] = {"all", "selftesla", "cloud", "radiation", "selfsting", "selfflame"};

ScreenPoint plus(ScreenPoint a, ScreenPoint b)
{
    return {a.x + b.x, a.y + b.y};
}

// Calls the function once, however often it is asked to.
std::function<void()> once(std::function<void()> fn)
{
    // std::function copies what it holds, so the callable sits behind a shared pointer: copies
    // kept by a timer and by an effect then spend the same single call.
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    return [shared] {
        if (*shared) {
            // The callable is moved out and the slot emptied before it runs, so a call that comes
            // back here from inside fn finds nothing and does not run it twice.
            auto run = std::move(*shared);
            *shared = nullptr;
            run();
        }
    };
}

// Plays the battle sound that the object's sound record names under the key; nothing when it names none.
void playSoundOf(const GameObject* object, const char* key)
{
    // Callers pass a shot's weapon or a unit's object unchecked, so null has to mean silence here.
    if (!object) {
        return;
    }
    const std::string name = engine::getString(object->soundParams(), key);
    if (!name.empty()) {
        audio::playSound("battle", name);
    }
}

// A timer may outlive a unit's view (a death, the scene going): it holds the view weakly and asks again.
template <class View> View* viewIn(const std::shared_ptr<BattleObjectView>& held)
{
    // The result is a bare pointer that lives only as long as the caller's locked shared pointer,
    // so keep that one in a local for the whole use. Null covers both a view that is gone and one
    // of another kind.
    return dynamic_cast<View*>(held.get());
}

const GameObject* liveUnitOf(const TileUnit* unit)
{
    return unit ? unit->unit.get() : nullptr;
}

std::string beamColour(const std::string& type)
{
    // Any type outside "2" to "4", the empty one included, gives red. The answer counts only when
    // the attacker's record names no weaponColor.
    if (type == "2") {
        return "y";
    }
    if (type == "3") {
        return "g";
    }
    if (type == "4") {
        return "b";
    }
    return "r";
}

} // namespace

double BattlePresenter::walkTime()
{
    // A larger factor makes the walk slower: 0.5 gives 500 ms a step and 2 gives 2000 ms.
    return 1000 * GLOBALS.battlespeedk;
}

BattlePresenter::ShotTiming BattlePresenter::shotTiming(const std::string& c, const std::string& t, bool splash)
{
    // The cases overlap, so the unanimated ones must be tested first. Class "22" of type "4"
    // launches at once as splash, but otherwise at 0.8 of the attack animation, which is 800 ms
    // into one of 1000 ms. With the tests swapped, its splash would wait for an animation as well.
    if (c == "10" || c == "15" || (splash && (c == "3" || c == "29")) ||
        (splash && c == "22" && (t == "4" || t == "5"))) {
        return {false, 0};
    }
    if (c == "22" && (t == "4" || t == "5")) {
        return {true, 0.8};
    }
    if (c == "25" || c == "28") {
        return {true, 0.3};
    }
    return {true, 0.5};
}

void BattlePresenter::later(double ms, std::function<void()> fn)
{
    // Negative waits are raised to zero. The callback is moved into the timer, so whatever it
    // needs must be captured by value or held weakly, never by reference to the caller's locals.
    timers.performWithDelay(std::max(0.0, ms), [fn = std::move(fn)](const engine::TimerEvent&) { fn(); });
}

void BattlePresenter::gameModelShowView(const gameui::ShowViewParams& params)
{
    if (params.view.empty()) {
        return;
    }
    // Modal views open at once, others half a second later. The delayed call copies params,
    // because the reference may be gone by then.
    if (params.isModal.value_or(false)) {
        scene_->gameModelShowView(params);
        return;
    }
    later(500, [this, params] { scene_->gameModelShowView(params); });
}

void BattlePresenter::showActionMenuForUnit(const ActionMenuParams& params)
{
    scene_->showActionMenu(params);
}

void BattlePresenter::showAttackInfo(const AttackInfoParams& params)
{
    // The same call shows and removes a preview: shoot passes params with nothing but toDefender
    // set to take the old preview away.
    if (!params.toDefender) {
        return;
    }
    if (GridObjectView* view = scene_->gridView(*params.toDefender)) {
        view->showAttackInfo(params);
    }
}

void BattlePresenter::setColorForObject(const PaletteColor& colour, TileObject& object)
{
    if (GridObjectView* view = scene_->gridView(object)) {
        view->setColor(colour);
    }
}

void BattlePresenter::moveTileUnitToTileData(const MoveStepParams& params, ArrivedCallback onArrived)
{
    // A step is shown in one of three ways: a gliding walk, a teleport with animations before and
    // after the jump, or an immediate placement. Each of them ends in arrive. Without a unit or a
    // cell nothing is shown and onArrived is not called.
    TileUnit* unit = params.tileUnit;
    TileData* cell = params.tileData;
    if (!unit || !cell) {
        return;
    }
    // The unit may be destroyed while the step plays, so it is held weakly and the callback is
    // dropped when it is gone.
    auto arrive = [onArrived, weak = unit->weak_from_this(), cell] {
        if (const auto alive = weak.lock(); alive && onArrived) {
            onArrived(*alive, *cell);
        }
    };
    TileUnitView* view = scene_->unitView(*unit);
    GridObjectView* cellView = scene_->gridView(*cell);
    // With nothing to animate the arrival is still reported, so the caller is not left waiting for
    // this step.
    if (!view || !cellView) {
        arrive();
        return;
    }
    const int fromRow = unit->position.y, toRow = cell->position.y;
    view->turnToX(cell->position.x);
    // During a walk the unit stays filed under the greater of the two rows. From row 3 to 4 it is
    // refiled now; from 4 to 3 it keeps row 4 until the walk completes.
    if (fromRow <= toRow) {
        view->fileIntoRow(toRow);
    }
    // Within its row the walking unit goes beneath the others.
    for (const auto& other : scene_->model()->getUnits()) {
        if (other.get() == unit) {
            continue;
        }
        if (TileUnitView* otherView = scene_->unitView(*other)) {
            otherView->fileIntoRow(other->position.y);
        }
    }
    const battlegrid::CellGeometry to = scene_->geometryOf(cell->position.x, toRow);
    const float content = static_cast<float>(battlegrid::rowContentScale(toRow));
    const std::weak_ptr<BattleObjectView> weakView = unit->view;
    // Sets in one go what the gliding walk changes gradually: place, group scale, content scale
    // and the corner offsets of background and button. Both ways must leave the view in the same
    // end state, so a property added to one belongs in the other too.
    auto placeAtOnce = [weakView, to, content, toRow] {
        const auto held = weakView.lock();
        auto* view = viewIn<TileUnitView>(held);
        if (!view) {
            return;
        }
        view->group->x = static_cast<float>(to.x);
        view->group->y = static_cast<float>(to.y);
        view->group->xScale = view->group->yScale = static_cast<float>(to.scale);
        view->geometry = to;
        view->fileIntoRow(toRow);
        view->startAnimationByType("idle", true);
        view->gameView->xScale = view->gameView->yScale = content;
        view->background->setOffsets(to.offsets);
        // Only a button drawn as a quad image has corner offsets to set; for others quadOf gives
        // null.
        if (gameui::QuadImage* quad = gameui::quadOf(*view->button)) {
            quad->setOffsets(to.offsets);
        }
    };
    if (params.animated) {
        view->startAnimationByType("walk", true);
        playSoundOf(liveUnitOf(unit), "walk");
        // The starting offsets and content scale are taken before the transition begins, since
        // each step interpolates from them and not from the last drawn values.
        const gameui::CornerOffsets from = view->background->offsets();
        const float fromContent = view->gameView->xScale;
        engine::TransitionParams walk;
        walk.x = static_cast<float>(to.x);
        walk.y = static_cast<float>(to.y);
        walk.xScale = walk.yScale = static_cast<float>(to.scale);
        walk.time = walkTime();
        // The transition moves only the group's place and scale, so the corner offsets and the
        // inner content scale are blended by hand. An offset going from 10 to 20 stands at 12.5
        // when f is 0.25.
        walk.onStep = [weakView, from, to, fromContent, content](engine::DisplayObject&, float f) {
            const auto held = weakView.lock();
            auto* view = viewIn<TileUnitView>(held);
            if (!view) {
                return;
            }
            gameui::CornerOffsets now;
            for (size_t i = 0; i < now.size(); ++i) {
                now[i] = from[i] + (to.offsets[i] - from[i]) * f;
            }
            view->background->setOffsets(now);
            if (gameui::QuadImage* quad = gameui::quadOf(*view->button)) {
                quad->setOffsets(now);
            }
            view->gameView->xScale = view->gameView->yScale = fromContent + (content - fromContent) * f;
        };
        // Only the last step returns to idle; between steps the walk animation is left running, so
        // a path of several cells doesn't drop to idle at each one.
        const bool last = params.theLastMovement;
        walk.onComplete = [weakView, to, toRow, fromRow, last, arrive](engine::DisplayObject&) {
            // The view's geometry and row are settled before arrive, because the callback may
            // start the next step from them. arrive runs even when the view is gone and checks the
            // unit itself.
            const auto held = weakView.lock();
            if (auto* view = viewIn<TileUnitView>(held)) {
                view->geometry = to;
                if (fromRow > toRow) {
                    view->fileIntoRow(toRow);
                }
                if (last) {
                    view->startAnimationByType("idle", true);
                }
            }
            arrive();
        };
        engine::transition::to(view->group, walk);
        return;
    }
    // The jump happens when "walk" has ended, and the arrival is reported at 70 percent of
    // "walk2", where idle cuts off the rest. With lengths of 600 and 1000 ms the unit jumps at 600
    // and arrives at 1300. If the view has vanished by the jump, the second wait is zero and
    // arrive is still reached.
    if (params.teleportAnimation) {
        const double w = view->startAnimationByType("walk", false);
        playSoundOf(liveUnitOf(unit), "walk");
        later(w, [this, weakView, placeAtOnce, arrive] {
            placeAtOnce();
            const auto held = weakView.lock();
            auto* view = viewIn<TileUnitView>(held);
            const double w2 = view ? view->startAnimationByType("walk2", false) : 0;
            later(0.7 * w2, [weakView, arrive] {
                const auto again = weakView.lock();
                if (auto* shown = viewIn<TileUnitView>(again)) {
                    shown->startAnimationByType("idle", true);
                }
                arrive();
            });
        });
        return;
    }
    placeAtOnce();
    arrive();
}

void BattlePresenter::doDamageToObject(const DamageShowParams& params, std::function<void()> onDone)
{
    // The end can be reached twice, early for a self-bomb shot and again after the full pause; the
    // wrapper lets only the first through.
    auto done = once([onDone] {
        if (onDone) {
            onDone();
        }
    });
    // willDamage and willKilled can be unset, and the comparison with true counts unset as no. A
    // miss therefore shows nothing here but still reports done.
    if (params.willDamage != true || !params.attackedObject) {
        done();
        return;
    }
    TileObject* object = params.attackedObject;
    auto* unit = dynamic_cast<TileUnit*>(object);
    auto* cell = dynamic_cast<TileData*>(object);
    GridObjectView* view = scene_->gridView(*object);
    if (view) {
        // A unit that passes isTrubaTile with kHpArmor at exactly 1.0 gets an empty record instead
        // of its figures, the same one a killed object gets below.
        if (unit && BattleViewModel::isTrubaTile(*unit) && unit->getHp().kHpArmor == 1.0) {
            view->updateHp({});
        } else {
            view->updateHp(object->getHp());
        }
    }
    double pause = 0;
    // A hit marked forHill keeps a pause of zero and plays no damage animation or sound. Otherwise
    // the animation's length sets the pause, and a unit without that animation waits kDamagePause
    // so the hit can still be seen; a cell gets no such wait.
    if (!params.forHill && view) {
        pause = view->startAnimationByType("damage", false);
        if (unit && pause == 0) {
            pause = kDamagePause;
        }
        // The unit whose turn it is makes no damage sound.
        if (unit && scene_->model()->_selectedUnit.get() != unit) {
            playSoundOf(liveUnitOf(unit), "damage");
        }
    }
    // The later moments are fractions of the pause. With the 500 ms fallback a self-bomb shot
    // reports done at 125 ms, a killed object's hp is emptied at 250 ms, and the death or the
    // return to idle starts at 500 ms.
    const bool killed = params.willKilled == true;
    if (killed && view) {
        later(pause / 2, [weakView = std::weak_ptr<BattleObjectView>(object->view)] {
            const auto held = weakView.lock();
            if (auto* shown = viewIn<GridObjectView>(held)) {
                shown->updateHp({});
            }
        });
    }
    if (params.selfBombShoot) {
        later(pause / 4, done);
    }
    // The unit may be freed during the pause. The plain pointer the timer also carries must not be
    // followed until this weak one has been tested.
    std::weak_ptr<TileUnit> weakUnit = unit ? unit->weak_from_this() : std::weak_ptr<TileUnit>();
    TileActor* attacker = params.attacker;
    later(pause, [this, killed, unit, cell, weakUnit, attacker, done] {
        // The unit is gone and there is nothing left to show, but the rules still wait for the
        // answer.
        if (unit && weakUnit.expired()) {
            done();
            return;
        }
        // The view is looked up anew, since the one used before the pause may have been replaced
        // or removed.
        TileObject* target = unit ? static_cast<TileObject*>(unit) : cell;
        GridObjectView* now = target ? scene_->gridView(*target) : nullptr;
        if (killed) {
            if (cell) {
                audio::playSound("battle", "damage_3");
                if (auto* cellView = dynamic_cast<TileDataView*>(now)) {
                    cellView->onDied();
                }
            } else if (auto* unitView = dynamic_cast<TileUnitView*>(now)) {
                const double death = unitView->startAnimationByType("death", false);
                playSoundOf(liveUnitOf(unit), "death");
                // The body stays until its death animation ends and then fades for two seconds, so
                // an 800 ms death removes the view after 2800 ms. done doesn't wait for that: it
                // goes out below as soon as the animation has started. Without a death animation
                // the view is removed at once.
                if (death > 0) {
                    engine::TransitionParams fade;
                    fade.alpha = 0;
                    fade.time = 2000;
                    fade.delay = death;
                    fade.onComplete = [weakUnit](engine::DisplayObject&) {
                        if (const auto alive = weakUnit.lock()) {
                            if (auto* v = dynamic_cast<TileUnitView*>(alive->view.get())) {
                                v->onDied();
                            }
                        }
                    };
                    engine::transition::to(unitView->group, fade);
                } else {
                    unitView->onDied();
                }
            }
        } else if (unit && now) {
            now->startAnimationByType("idle", true);
        } else if (cell && now && attacker) {
            gameui::EffectParams ricochet;
            ricochet.group = scene_->tileLayer.get();
            ricochet.x2 = now->group->x;
            ricochet.y2 = now->group->y;
            // The sign mirrors the effect by the side the shot came from. A cell at x 2 hit from x
            // 5 gets a negative scale, a cell at x 5 hit from x 2 a positive one; the same column
            // counts as negative.
            const float scale = 0.5f * now->gameView->xScale;
            ricochet.finscale = cell->position.x <= attacker->position.x ? -scale : scale;
            if (gameui::EffectPtr effect = gameui::createRicoshet(ricochet)) {
                scene_->tileLayer->insert(effect);
                effect->launch(true);
            }
            audio::playSound("battle", "s_022");
        }
        done();
    });
}

void BattlePresenter::shootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone)
{
    shoot(shot, std::move(onHit), std::move(onDone));
}

void BattlePresenter::neighbourShootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone)
{
    // The flag is set on a copy. It shortens the timing in shotTiming and selects the area
    // variants in launchEffect; the callbacks receive the copy with the flag set.
    ShotParams splash = shot;
    splash.shootOnNeighbours = true;
    shoot(splash, std::move(onHit), std::move(onDone));
}

// onHit is called when the effect arrives, onDone when both the effect has arrived and the
// attacker's animation is over. The shot is copied into the closures, because they outlive this
// call.
void BattlePresenter::shoot(ShotParams shot, ShotCallback onHit, ShotCallback onDone)
{
    ActionMenuParams lock;
    lock.hideMovement = true;
    scene_->showActionMenu(lock);
    // The previews of the whole blast go, the ship's too.
    if (shot.unitAttacker) {
        for (const NeighbourTarget& neighbour : shot.unitAttacker->neighbours) {
            if (neighbour.attackedObject) {
                AttackInfoParams hide;
                hide.toDefender = neighbour.attackedObject;
                showAttackInfo(hide);
            }
        }
    }
    if (shot.attackedObject) {
        AttackInfoParams hide;
        hide.toDefender = shot.attackedObject;
        showAttackInfo(hide);
    }

    // The two events come in either order, and whichever is second reports the end. With an
    // animation of 1000 ms and a launch at 500, a flight of 200 hits at 700 and is done at 1000; a
    // flight of 900 hits and is done at 1400.
    struct Flags {
        bool animationOver = false;
        bool arrived = false;
    };
    auto flags = std::make_shared<Flags>();
    auto doneOnce = once([onDone, shot] {
        if (onDone) {
            onDone(shot);
        }
    });
    TileActor* attacker = shot.unitAttacker;
    auto* attackerUnit = dynamic_cast<TileUnit*>(attacker);
    std::weak_ptr<TileUnit> weakAttacker = attackerUnit ? attackerUnit->weak_from_this() : std::weak_ptr<TileUnit>();
    // Runs for unanimated shots too, after a wait of zero. The died test keeps idle from replacing
    // the death animation of an attacker that its own shot has killed.
    auto animationOver = [this, flags, weakAttacker, doneOnce] {
        flags->animationOver = true;
        if (const auto alive = weakAttacker.lock(); alive && !alive->died) {
            if (TileUnitView* view = scene_->unitView(*alive)) {
                view->startAnimationByType("idle", true);
            }
        }
        if (flags->arrived) {
            doneOnce();
        }
    };
    // onHit goes out before the test for the end, so the hit is reported ahead of onDone. The
    // wrapper makes one shot report one hit, even if the effect and the fallback both call it.
    auto arrival = once([this, flags, shot, attacker, onHit, doneOnce] {
        flags->arrived = true;
        // An unset willDamage sounds like a miss here, yet below only an explicit false throws the
        // aim off.
        if (shot.willDamage != true) {
            playSoundOf(shot.weapon, "attackMissed");
        }
        // The target turns to face its attacker, except when the ship fires.
        if (attacker && attacker->owner != battle::UnitOwners::ship && shot.attackedObject) {
            if (GridObjectView* target = scene_->gridView(*shot.attackedObject)) {
                target->turnToX(attacker->position.x);
            }
        }
        if (onHit) {
            onHit(shot);
        }
        if (flags->animationOver) {
            doneOnce();
        }
    });

    const std::string c = shot.weapon ? shot.weapon->id() : std::string();
    const std::string t = shot.weapon ? shot.weapon->typeId().value_or("") : std::string();
    const bool splash = shot.shootOnNeighbours == true;
    const ShotTiming timing = shotTiming(c, t, splash);
    TileUnitView* attackerView = attackerUnit ? scene_->unitView(*attackerUnit) : nullptr;
    // a is the length of the attacker's animation and l the delay before the launch. Unanimated
    // shots have zero for both, classes "6" and "7" keep the fixed 100 ms, and the rest launch at
    // a share of the animation: class "25" with 1000 ms leaves at 300. Without an attacker's view
    // both are zero for these.
    double a = 0, l = 100;
    if (!timing.animated) {
        l = 0;
    } else if (c == "6" || c == "7") {
        // Healers may have either animation, so "repair" is tried when "heal" has no length. With
        // neither, the animation counts as over after 1 ms.
        a = attackerView ? attackerView->startAnimationByType("heal", false) : 0;
        if (a == 0 && attackerView) {
            a = attackerView->startAnimationByType("repair", false);
        }
        if (a == 0) {
            a = 1;
        }
    } else {
        if (attackerView && attackerUnit->gameUnit()) {
            const SkeletonAnimationType type =
                attackerUnit->gameUnit()->attackAnimationType(attackerUnit->currentWeaponIndex());
            a = attackerView->startAnimationByType(type.name, false);
        }
        l = a * timing.launchPart;
    }
    later(a, animationOver);
    const std::weak_ptr<BattleObjectView> weakAttackerView =
        attackerUnit ? attackerUnit->view : std::shared_ptr<BattleObjectView>();
    // The fire point and the target's slot are read when the shot leaves, not when it is ordered,
    // so they fit the skeletons as they stand at that moment of the animation.
    later(l, [this, shot, weakAttackerView, arrival] {
        ScreenPoint from = shot.coordinatesFrom, to = shot.coordinatesTo;
        const auto heldAttacker = weakAttackerView.lock();
        auto* attackerView = viewIn<TileUnitView>(heldAttacker);
        if (attackerView && attackerView->spineObject) {
            if (auto* unit = dynamic_cast<TileUnit*>(shot.unitAttacker); unit && unit->gameUnit()) {
                // The names come from a data record, so its form is tested before the first one is
                // read. Without a usable name the shot starts from the plain coordinates.
                const Record names = unit->gameUnit()->spineSlotFirePointNames();
                if (names.is_array() && !names.empty() && names.front().is_string()) {
                    from = plus(from, attackerView->slotOffset(names.front().get<std::string>()));
                }
            }
        }
        if (shot.willDamage == true) {
            playSoundOf(shot.weapon, "attackHit");
            if (auto* targetUnit = dynamic_cast<TileUnit*>(shot.attackedObject)) {
                if (TileUnitView* targetView = scene_->unitView(*targetUnit); targetView && targetView->spineObject) {
                    // If the skeleton has none of the slots, the shot goes to the target's plain
                    // coordinates.
                    for (const char* slot : kBodySlots) {
                        if (targetView->spineObject->slotBoneOrigin(slot)) {
                            to = plus(to, targetView->slotOffset(slot));
                            break;
                        }
                    }
                }
            }
        } else if (shot.willDamage == false) {
            // A miss lands beside the target: for a target at 400, 300, draws of -60 and 20 send
            // the shot to 340, 320.
            to =
                plus(to, {static_cast<double>(engine::random(-100, 100)), static_cast<double>(engine::random(15, 35))});
        }
        // False means no effect will call arrival, so it is called here; otherwise neither onHit
        // nor onDone would come.
        if (!launchEffect(shot, from, to, arrival)) {
            arrival();
        }
    });
}

// Fills one set of common parameters, lets the weapon's branch adjust it and build the effect,
// then inserts and launches it. A true result promises that arrived has been called already or
// will be called when the effect ends.
bool BattlePresenter::launchEffect(const ShotParams& shot, ScreenPoint from, ScreenPoint to,
                                   std::function<void()> arrived)
{
    const std::string c = shot.weapon ? shot.weapon->id() : std::string();
    const std::string t = shot.weapon ? shot.weapon->typeId().value_or("") : std::string();
    const bool splash = shot.shootOnNeighbours == true;
    GridObjectView* target = shot.attackedObject ? scene_->gridView(*shot.attackedObject) : nullptr;
    auto* attackerUnit = dynamic_cast<TileUnit*>(shot.unitAttacker);
    TileUnitView* attackerView = attackerUnit ? scene_->unitView(*attackerUnit) : nullptr;
    const float attackerScale = attackerView ? attackerView->group->xScale : 1.0f;

    gameui::EffectParams p;
    p.group = scene_->unitLayer.get();
    p.x1 = static_cast<float>(from.x);
    p.y1 = static_cast<float>(from.y);
    p.x2 = static_cast<float>(to.x);
    p.y2 = static_cast<float>(to.y);
    p.finscale = target ? target->group->xScale : 1.0f;
    p.oncomplete = [arrived](engine::DisplayObject*) { arrived(); };
    // Puts both ends on one point, for effects that play in place and do not fly. Like the two
    // helpers below it changes p directly, so it must run before the effect is created.
    auto at = [&](ScreenPoint point) {
        p.x1 = p.x2 = static_cast<float>(point.x);
        p.y1 = p.y2 = static_cast<float>(point.y);
    };
    // y grows downwards, so this starts the flight 50 higher.
    auto raise = [&] { p.y1 -= 50; };
    // The flip compares the two ends, so they must be final first; a rocket flying to the left is
    // mirrored.
    auto rocketLook = [&] {
        p.scale = attackerScale;
        p.flip = p.x2 < p.x1;
    };
    const std::string weaponColor =
        attackerUnit && attackerUnit->unit ? engine::getString(attackerUnit->unit->viewParams(), "weaponColor") : "";

    // The order of the branches carries meaning. Splash shots of "3", "29" and "30" are caught
    // first as a bang at the target, and the later branches for the same classes see only the
    // direct shots, which fly as rockets or grenades.
    gameui::EffectPtr effect;
    bool atOnce = false;
    if (c == "1" || c == "20" || c == "23") {
        p.type = weaponColor.empty() ? beamColour(t) : weaponColor;
        effect = gameui::createBeam(p);
    } else if (c == "11" || c == "19") {
        p.type = "b";
        effect = gameui::createBeam(p);
    } else if (c == "2") {
        effect = gameui::createShipBeam(p);
    } else if ((c == "3" || c == "29" || c == "30") && splash) {
        at(shot.coordinatesTo);
        p.area = 1;
        p.finscale = 1;
        effect = gameui::createRocketNeighbourBang(p);
    } else if (c == "3") {
        raise();
        rocketLook();
        effect = gameui::createRocket(p);
    } else if (c == "4") {
        // An empty or unknown colour name gives null and leaves the effect's default tint.
        if (const PaletteColor* tint = pColor.byName(weaponColor)) {
            p.color = *tint;
        }
        effect = gameui::createEmi(p);
    } else if (c == "6" || c == "7" || c == "16") {
        at(shot.coordinatesTo);
        effect = gameui::createRepairHilling(p);
    } else if (c == "8") {
        at(shot.coordinatesTo);
        p.bombs = shot.weapon ? static_cast<int>(shot.weapon->strikes()) : 1;
        effect = gameui::createHandStrike(p);
    } else if (c == "9") {
        p.finscale = 1;
        effect = gameui::createSting(p);
    } else if (c == "10" || c == "15") {
        // As splash the bang reports the arrival when it ends. The direct shot reports it at
        // launch instead, so its completion callback is cleared.
        at(shot.coordinatesTo);
        p.area = splash ? 1 : 0;
        if (splash) {
            p.finscale = 1;
        } else {
            p.oncomplete = nullptr;
            atOnce = true;
        }
        effect = gameui::createSelfbombBang(p);
    } else if (c == "21" || c == "30") {
        rocketLook();
        effect = gameui::createRocket(p);
    } else if (c == "29") {
        rocketLook();
        effect = gameui::createGranata(p);
    } else if (c == "22" && t == "1" && !splash) {
        at(shot.coordinatesTo);
        // Once the bang is over the grass around the attacker turns into radiation ground.
        const battle::GridPosition around = shot.unitAttacker ? shot.unitAttacker->position : battle::GridPosition{};
        // This replaces the usual completion callback, so the arrival is reported at launch
        // instead. The bang may outlast the presenter, hence the weak pointer, and the position is
        // copied because the attacker may be gone by then.
        p.oncomplete = [self = std::weak_ptr<BattlePresenter>(scene_->presenter()), around](engine::DisplayObject*) {
            if (const auto alive = self.lock()) {
                alive->spreadRadiation(around);
            }
        };
        atOnce = true;
        effect = gameui::createRadiationbombBang(p);
    } else if (c == "22" && t == "2" && splash) {
        raise();
        effect = gameui::createSporeBeam(p);
    } else if (c == "22" && t == "3" && !splash) {
        at({shot.coordinatesTo.x, shot.coordinatesTo.y + 60});
        p.oncomplete = nullptr;
        atOnce = true;
        effect = gameui::createTeslaBang(p);
    } else if (c == "24") {
        // The ends are swapped so that the effect runs from the target to the attacker. It uses
        // the shot's plain coordinates, without the slot offsets added in shoot.
        p.x1 = static_cast<float>(shot.coordinatesTo.x);
        p.y1 = static_cast<float>(shot.coordinatesTo.y);
        p.x2 = static_cast<float>(shot.coordinatesFrom.x);
        p.y2 = static_cast<float>(shot.coordinatesFrom.y);
        effect = gameui::createBrainbang(p);
    } else if (c == "25") {
        p.flip = p.x2 < p.x1;
        effect = gameui::createLightning(p);
    } else if (c == "26" || c == "27") {
        at(shot.coordinatesTo);
        effect = gameui::createBrainbang(p);
    } else if (c == "28" && target) {
        // The effect lives inside the target's own group, so its coordinates are local to the
        // target and it moves along with it. That is why it is inserted and launched here and
        // leaves before the common insertion into the scene. Without a target view the class
        // counts as drawing nothing.
        p.group = target->group.get();
        p.x1 = p.x2 = 0;
        p.y1 = p.y2 = 30;
        effect = gameui::createCalmarAttack(p);
        if (effect) {
            target->group->insert(effect);
            effect->launch(true);
            return true;
        }
    }
    if (!effect) {
        // A class this scene draws nothing for reports its arrival at the launch.
        return false;
    }
    // arrived runs the caller's onHit right here, which may change the scene, so the code below
    // should not rely on views found earlier. The second-gun branch does use attackerView, but
    // none of the classes reported at once reach it.
    if (atOnce) {
        arrived();
    }
    scene_->view->insert(effect);
    effect->launch(true);
    // The second shot copies the first one's look but has no completion callback, so the hit waits
    // for the first alone.
    if ((c == "20" || c == "23") || (c == "3" && t == "6" && !splash)) {
        gameui::EffectParams second = p;
        second.oncomplete = nullptr;
        // The second gun fires from its own point of the skeleton; a skeleton without one fires 30 above the first.
        const Record names = attackerUnit && attackerUnit->gameUnit()
                                 ? attackerUnit->gameUnit()->spineSlotFirePointNames()
                                 : Record::array();
        // This start is computed afresh from the plain coordinates, so a rocket has to be raised
        // by 50 again. The other case starts from the copied p, which already holds that raise.
        if (attackerView && attackerView->spineObject && names.is_array() && names.size() > 1 && names[1].is_string()) {
            const ScreenPoint gun = plus(shot.coordinatesFrom, attackerView->slotOffset(names[1].get<std::string>()));
            second.x1 = static_cast<float>(gun.x);
            second.y1 = static_cast<float>(gun.y) - (c == "3" ? 50.0f : 0.0f);
        } else {
            // Both ends move by the same amount, which keeps the two shots parallel; an attacker
            // scale of 0.8 lifts them by 24.
            second.y1 -= 30 * attackerScale;
            second.y2 -= 30 * attackerScale;
        }
        gameui::EffectPtr twin = c == "3" ? gameui::createRocket(second) : gameui::createBeam(second);
        if (twin) {
            scene_->view->insert(twin);
            if (c == "3") {
                twin->launch(true);
            } else {
                // The second beam starts from a timer of zero delay, whose closure keeps the
                // effect alive until then.
                later(0, [twin] { twin->launch(true); });
            }
        }
    }
    return true;
}

void BattlePresenter::spreadRadiation(const battle::GridPosition& around)
{
    scene_->model()->changeTileDataToDamageGroup(around, 1, "radiation");
}

void BattlePresenter::selectUnitForTilesDamageData(TileUnit& unit)
{
    TileUnitView* view = scene_->unitView(unit);
    if (!view) {
        return;
    }
    // The markers are rebuilt from the unit's current statuses on each call, so the old ones must
    // go first. The new group hangs in the unit's own group and moves with it.
    view->clearSpecialInfo();
    view->unitSpecialInfo = engine::newGroup(view->group.get());
    float y = 0;
    for (const auto& status : unit.currentTilesDamageData) {
        const std::string option = status ? status->option() : std::string();
        if (std::find(std::begin(kStoppingOptions), std::end(kStoppingOptions), option) != std::end(kStoppingOptions)) {
            return;
        }
        // The option completes the text key, so "aiming" looks up "battle.special_aiming". Without
        // a title the status shows its marker and no toast.
        const std::string titleKey = "battle.special_" + option;
        std::optional<std::string> title = LOC(titleKey);
        gameui::EffectParams marker;
        marker.group = view->unitSpecialInfo.get();
        marker.y1 = y;
        if (option == "aiming" || option == "protected" || option == "defense") {
            gameui::EffectPtr looping =
                option == "aiming" ? gameui::createAiming(marker) : gameui::createDefense(marker);
            if (looping) {
                // The aiming and defense effects are also kept in the view's list; the other
                // markers are held through the group alone.
                view->unitSpecialInfoOptions.push_back(looping);
            }
        } else if (option == "paralyzed") {
            gameui::createParalyzed(marker);
        } else if (option == "telepat" || option == "control") {
            gameui::createTelepat(marker);
            // These two show their marker without a toast.
            title.reset();
        } else {
            // An option with no effect of its own is shown as a picture whose folder and file are
            // both named after it; a new status therefore needs an image at that path. A picture
            // that can't be made is skipped.
            const std::string image = "GameResources/animations/" + option + "/b-" + option + ".png";
            if (auto picture = ui::createImageRect(
                    {.image = image, .width = 120, .height = 120, .group = view->unitSpecialInfo.get()})) {
                picture->setFillColor(0, 0, 0);
            }
        }
        if (title) {
            AlertParams alert;
            alert.dispatchInfo.title = title;
            alert.tileObject = &unit;
            showBattleResultAlert(alert);
        }
        // Markers stack downwards, one cell width apart: the first at 0, the second at one width,
        // the third at two.
        y += static_cast<float>(battlegrid::kCellWidth);
    }
    view->unitSpecialInfo->x = static_cast<float>(battlegrid::kCellWidth / 2 - 20);
    view->unitSpecialInfo->y = static_cast<float>(-battlegrid::kCellHeight / 2 - 20);
    view->startAnimationByType("idle", true);
}

void BattlePresenter::showBattleResultAlert(const AlertParams& params)
{
    // The toast always shows at once and flies, whatever the caller's info says. With a view it
    // hangs in the object's group, 55 above its origin; otherwise the caller's own group and place
    // stand.
    ResultInfo info = params.dispatchInfo;
    info.showImmediately = true;
    info.showFlyAnimation = true;
    if (params.tileObject) {
        if (GridObjectView* view = scene_->gridView(*params.tileObject)) {
            info.group = view->group;
            info.xy = ResultPosition{0, -55};
        }
    }
    gameui::showBattleViewResult(info);
}

void BattlePresenter::collectContainer(TileData& tileData)
{
    scene_->model()->collectContainerOf(tileData);
}

void BattlePresenter::showTopPanelView(const TopPanelParams& params)
{
    scene_->showTopPanel(params);
}

void BattlePresenter::battleDidFinishGameWithParams(const BattleResultParams& params)
{
    // The origins are subtracted twice to cover the margins on both sides: an originX of -44 with
    // a screenW of 480 gives a width of 568. The veil starts transparent and darkens to half.
    auto veil = engine::newRect(scene_->view.get(), static_cast<float>(centerX), static_cast<float>(centerY),
                                static_cast<float>(screenW - 2 * originX), static_cast<float>(screenH - 2 * originY));
    veil->name = "battleVeil";
    veil->setFillColor(0, 0, 0, 1);
    veil->alpha = 0;
    engine::TransitionParams fade;
    fade.alpha = 0.5f;
    fade.time = 500;
    fade.transition = engine::Easing::inQuad;
    engine::transition::to(veil, fade);
    ActionMenuParams hide;
    hide.show = false;
    scene_->showActionMenu(hide);
    GameModel& game = GameModel::instance();
    // The tutorial moves on before the result window opens, so that the window already finds
    // "c_16". Outside the tutorial's own battle the id is left alone.
    if (game.tutorial && game.tutorial->isActive() && inTutorialBattle(*game.tutorial)) {
        game.tutorial->currentId = "c_16";
        if (game.analytics) {
            game.analytics->logGA({"design", Record{{"eventId", "tutor:step7"}}});
        }
    }
    scene_->openResultWindow(params);
}

void BattlePresenter::gameStarted()
{
    audio::playMusic(audio::sounds.entry("music", "gameMusic_1"));
    scene_->runShipGunDemonstration();
}

// No effect flies here: the attacker turns, plays "attack1", and done follows when that ends. An
// attacker that is no unit, or has no view, makes the wait zero, and done is called even if the
// unit is gone by then.
void BattlePresenter::shootRobber(TileActor& unitAttacker, TileObject& attackedObject, std::function<void()> done)
{
    audio::playSound("battle", "attack_17");
    double length = 0;
    if (auto* unit = dynamic_cast<TileUnit*>(&unitAttacker)) {
        if (TileUnitView* view = scene_->unitView(*unit)) {
            view->turnToX(attackedObject.position.x);
            length = view->startAnimationByType("attack1", false);
        }
    }
    std::weak_ptr<TileUnit> weak;
    if (auto* unit = dynamic_cast<TileUnit*>(&unitAttacker)) {
        weak = unit->weak_from_this();
    }
    later(length, [this, weak, done] {
        if (const auto alive = weak.lock()) {
            if (TileUnitView* view = scene_->unitView(*alive)) {
                view->startAnimationByType("idle", true);
            }
        }
        if (done) {
            done();
        }
    });
}

void BattlePresenter::collectRobberContainer(const RobberLoot& loot)
{
    scene_->model()->storeRobberLoot(loot);
}

// Each cell that has a view gets its own bang and is cleared when that bang ends. onComplete comes
// after a fixed second, also for an empty list, and does not wait for the bangs.
void BattlePresenter::bombRobberContainers(const std::vector<TileData*>& containers, std::function<void()> onComplete)
{
    for (TileData* cell : containers) {
        GridObjectView* view = cell ? scene_->gridView(*cell) : nullptr;
        if (!view) {
            continue;
        }
        const ScreenPoint at = cell->coordinatesView();
        gameui::EffectParams p;
        p.group = scene_->unitLayer.get();
        p.x1 = p.x2 = static_cast<float>(at.x);
        p.y1 = p.y2 = static_cast<float>(at.y);
        p.finscale = view->group->xScale;
        // The damage must be shown first, since it reads the cell's hp before clearTileData. Its
        // delayed part, the sound and the removal of the view, runs when the cell has already
        // become grass.
        p.oncomplete = [this, cell](engine::DisplayObject*) {
            DamageShowParams damage;
            damage.willDamage = true;
            damage.willKilled = true;
            damage.attackedObject = cell;
            doDamageToObject(damage, {});
            cell->clearTileData();
            cell->died = true;
            cell->tileType = battle::tileType("grass");
        };
        if (gameui::EffectPtr bang = gameui::createSelfbombBang(p)) {
            scene_->view->insert(bang);
            // The closure holds the bang so that it survives until the timer launches it.
            later(0, [bang] { bang->launch(true); });
        }
    }
    later(1000, [onComplete] {
        if (onComplete) {
            onComplete();
        }
    });
}
