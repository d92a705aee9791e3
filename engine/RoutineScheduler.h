#pragma once

// Runs the timed routines of all components (owned by the Runtime; components use
// Component::startRoutine). See Routine.h for the waits and ARCHITECTURE.md for when each kind
// resumes within a frame.

#include "engine/Routine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;
class Runtime;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Runtime& runtime) : runtime_(runtime) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& owner);
    bool running(RoutineHandle handle) const;
    int countFor(const Component& owner) const;
    int count() const;

    // Frame passes: resume every routine whose wait of this kind fell due before the pass began.
    void runFramePass();   // Seconds, Realtime, Frame, Condition
    void runPhysicsPass(); // PhysicsStep
    void runEndOfFramePass();

    // Drops everything without running anything (runtime shutdown).
    void clear();

private:
    struct Entry {
        std::uint64_t id;
        Component* owner;
        Routine routine;
        WaitKind kind = WaitKind::None;
        double until = 0;
        std::uint64_t seq = 0;  // when its current wait began
        std::int64_t frame = 0; // the frame in which it began
        bool running = false;
        bool stopped = false;
    };
    void step(Entry& e);
    void arm(Entry& e);
    bool due(Entry& e, bool physics, bool endOfFrame, std::uint64_t passSeq);
    void runPass(bool physics, bool endOfFrame);
    void finish(Entry& e);
    void compact();

    Runtime& runtime_;
    std::vector<std::unique_ptr<Entry>> entries_; // stable addresses while routines run
    std::uint64_t nextId_ = 1;
    std::uint64_t seq_ = 1;
    int depth_ = 0; // > 0 while a routine runs (entries may be added, not erased)
};

} // namespace engine
