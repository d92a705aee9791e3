#pragma once

// The base of every component. A component lives on one GameObject and is driven by the runtime
// through these hooks, in this order:
//   awake()      "created": once, when its object is first active in the hierarchy (at once,
//                inside the call that activates the object or adds the component);
//   onEnable()   "becomes active": each time the object becomes active (and the component is
//                enabled), right after awake() the first time;
//   start()      "once before its first frame": before the first update(), in the frame after
//                the one in which the component became active (or in the current one when it
//                became active between frames);
//   update()     every frame;
//   lateUpdate() every frame, after every component's update() and the routines;
//   onDisable()  "becomes inactive", when the object or the component is switched off;
//   onDestroy()  when the object or component is destroyed or its scene unloaded.
// A hook that throws is logged with the component's type and object path, and the frame goes on.

#include "engine/Routine.h"
#include "engine/Visitor.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;
class Runtime;

// Put in the public part of every component class: its type name for scene files and the registry.
#define DRESSUP_COMPONENT(Type)                                                                    \
    static constexpr std::string_view kTypeName = #Type;                                           \
    std::string_view typeName() const override {                                                   \
        return kTypeName;                                                                          \
    }

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual std::string_view typeName() const = 0;
    // Fields and named operations, declared once (see Visitor.h).
    virtual void visit(Visitor& v) { (void)v; }

    GameObject& gameObject() const { return *object_; }
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    // Removes this component: onDisable/onDestroy now, freed at the end of the frame.
    void destroy();

    // ---- Timed routines -------------------------------------------------------------------------
    // Runs the routine at once up to its first wait; it then resumes from the frame loop until it
    // ends, is stopped, or this component's object becomes inactive or is destroyed. Starting on an
    // inactive object logs an error and returns an empty handle.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle);
    void stopAllRoutines();
    // How many of this component's routines are running.
    int runningRoutines() const;

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneLoader;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false; // between onEnable and onDisable
    bool destroyed_ = false;
};

} // namespace engine
