/*
 * Switches a component on and off, tears it down and passes its routine calls on to the runtime's
 * routines(). Hooks called here go through Runtime::guarded(), and onEnableCalled_ pairs
 * onEnable() with onDisable(). The object owns the component through components_ until destroy()
 * hands it to Runtime::bury().
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace engine {

Component::~Component() = default;

Runtime& Component::runtime() const {
    return object_->runtime();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_)
        return;
    enabled_ = enabled;
    if (!object_)
        return;
    object_->runtime().markStructureChanged();
    // Before awake(), or on an inactive object, just the flag changes here and no hook is called.
    if (!awoken_ || !object_->activeInHierarchy())
        return;
    if (enabled && !onEnableCalled_) {
        // Set before the hook runs, so a hook that calls setEnabled() again finds the pairing up
        // to date.
        onEnableCalled_ = true;
        runtime().guarded(*this, "onEnable", [this] { onEnable(); });
    } else if (!enabled && onEnableCalled_) {
        onEnableCalled_ = false;
        runtime().guarded(*this, "onDisable", [this] { onDisable(); });
    }
}

void Component::destroy() {
    if (destroyed_ || !object_)
        return;
    Runtime& rt = runtime();
    rt.routines().stopAll(*this);
    if (onEnableCalled_) {
        onEnableCalled_ = false;
        rt.guarded(*this, "onDisable", [this] { onDisable(); });
    }
    destroyed_ = true;
    if (awoken_)
        rt.guarded(*this, "onDestroy", [this] { onDestroy(); });
    // Stops routines that onDisable() or onDestroy() may have started after the first sweep.
    rt.routines().stopAll(*this);
    rt.markStructureChanged();
    // Freed at the end of the frame with the rest; the object keeps it until then.
    auto& list = object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == this) {
            // Taking ownership first keeps erase() from deleting this component while its own
            // method runs.
            std::unique_ptr<Component> self = std::move(*it);
            list.erase(it);
            rt.bury(std::move(self));
            return;
        }
    }
}

RoutineHandle Component::startRoutine(Routine routine) {
    return runtime().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle& handle) {
    if (handle)
        runtime().routines().stop(handle);
    handle = {};
}

void Component::stopAllRoutines() {
    runtime().routines().stopAll(*this);
}

int Component::runningRoutines() const {
    return runtime().routines().countFor(*this);
}

} // namespace engine
