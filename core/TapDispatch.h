#pragma once

// Taps on collider buttons, as every screen of the game handles them: the objects a screen acts
// on are scene objects with box colliders, found by a ray from the main camera, and each screen
// owns a table from object name to action, built once.
//
//   RaycastFunct(point)  name of the first object whose collider a ray from the main camera
//                        through the screen point hits within 30 units, "" for none
//   AnimateButton(obj)   an object whose name contains "btn" plays its clip "DugmeAnim" at
//                        speed 1; other objects are left alone
//   "" and "Zatamni"     take no tap: "Zatamni" is the darkening layer behind a dialog
//
// Two ways of following the primary pointer:
//
//   release(...)         acts on the release alone (the home and play scenes): rez = the name
//                        under the release point, cast twice, and the two must agree; then every
//                        object hit by an unlimited ray through the point whose name is rez runs
//                        the table's action (with that object as the touched one).
//   touchDown/touchUp    the press pattern (final screen, photo shoots, banner column): the press
//                        finds rez and animates it; the release animates it again, casts again
//                        from the release point and runs the action only when the name is rez.
//
// A name without a row does nothing. A screen builds its table on first use:
//
//   if (taps_.empty()) {
//       taps_.add("btnHome", [this](engine::GameObject* touched) { ... });
//       taps_.add({"btnMusicON", "btnMusicOFF"}, [this](engine::GameObject*) { ... });
//   }
//   taps_.followRelease(runtime(), rez);   // in update()

#include "engine/Math.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {
class GameObject;
class Runtime;
} // namespace engine

namespace game {

class TapDispatch {
public:
    // `touched` is the object the tap found (nullptr when the action is run by name alone).
    using Action = std::function<void(engine::GameObject* touched)>;
    // Called for each matching hit before its action (a screen that tracks "a button took the
    // tap" sets its flag here).
    using HitHook = std::function<void(engine::GameObject& touched)>;

    static constexpr float kRayLength = 30;
    static constexpr std::string_view kDarkLayer = "Zatamni";

    static std::string RaycastFunct(engine::Runtime& runtime, engine::Vec2 tach);
    // The point's depth plays no part.
    static std::string RaycastFunct(engine::Runtime& runtime, engine::Vec3 tach);
    static void AnimateButton(engine::GameObject* object);
    // "" or "Zatamni": a tap on it does nothing.
    static bool swallows(std::string_view name);

    // ---- The table
    bool empty() const { return actions_.empty(); }
    std::size_t size() const { return actions_.size(); }
    void add(std::string name, Action action);
    void add(std::initializer_list<std::string_view> names, const Action& action);
    bool contains(std::string_view name) const;
    // Runs the row of `name`; false when there is none.
    bool run(std::string_view name, engine::GameObject* touched) const;

    // ---- Release alone
    // The touch test of a release at `point` (pixels from the bottom-left). Sets `rez`; returns
    // how many hits matched it (each ran its row, if any).
    int release(engine::Runtime& runtime, engine::Vec2 point, std::string& rez,
                const HitHook& onHit = {}) const;
    // release() when the primary pointer was released this frame; 0 otherwise.
    int followRelease(engine::Runtime& runtime, std::string& rez, const HitHook& onHit = {}) const;

    // ---- Press, then release
    void touchDown(engine::Runtime& runtime, engine::Vec2 point, std::string& rez);
    // True when the release confirmed `rez` and its row ran (or it has none).
    bool touchUp(engine::Runtime& runtime, engine::Vec2 point, const std::string& rez);
    // touchDown/touchUp from the primary pointer's press and release this frame.
    bool followPress(engine::Runtime& runtime, std::string& rez);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Action, Hash, std::equal_to<>> actions_;
    // The object pressed, by path (it is found again on release: it may be gone by then).
    std::string pressedPath_;
};

} // namespace game
