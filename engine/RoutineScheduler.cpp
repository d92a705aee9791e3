/*
 * Drives routines from their first step to their end. A new routine runs at once up to its first
 * wait; after each step its entry is either armed with the wait it asked for or finished, which
 * destroys the coroutine frame. Separate passes for frames, physics steps and the end of a frame
 * walk the entries and step those that are due. Stopped entries stay in the list until no step or
 * pass is on the stack, because callers further up still hold references and indices into it.
 */
#include "engine/RoutineScheduler.h"

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kTimeTolerance = 1e-7; // sums of frame steps against a wait's length
}

RoutineScheduler::~RoutineScheduler() {
    clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid() || routine.done())
        return {};
    if (owner.isDestroyed() || !owner.gameObject().activeInHierarchy()) {
        runtime_.logError("Routine of " + std::string(owner.typeName()) + " on '" +
                          owner.gameObject().path() +
                          "' not started: the object is inactive or destroyed");
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->routine = std::move(routine);
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // Copied before the first step: a routine that ends in that step can have its entry erased
    // before step returns.
    const RoutineHandle handle{e.id};
    step(e);
    return handle;
}

void RoutineScheduler::finish(Entry& e) {
    e.stopped = true;
    e.routine = Routine{}; // destroys the coroutine frame and its locals
}

void RoutineScheduler::step(Entry& e) {
    e.running = true;
    ++depth_;
    // An exception that escapes the routine ends this entry instead of unwinding through the pass.
    try {
        e.routine.resume();
    } catch (const std::exception& ex) {
        runtime_.reportFailure(*e.owner, "routine", ex.what());
        e.stopped = true;
    } catch (...) {
        runtime_.reportFailure(*e.owner, "routine", "unknown exception");
        e.stopped = true;
    }
    --depth_;
    e.running = false;
    if (e.stopped || e.routine.done()) {
        finish(e);
    } else {
        arm(e);
    }
    if (depth_ == 0)
        compact();
}

void RoutineScheduler::arm(Entry& e) {
    WaitRequest& w = e.routine.pendingWait();
    // A suspension that left no request, such as co_await std::suspend_always, counts as a wait
    // for the next frame.
    e.kind = w.kind == WaitKind::None ? WaitKind::Frame : w.kind;
    e.seq = seq_++;
    e.frame = runtime_.time().frameCount();
    switch (e.kind) {
    case WaitKind::Seconds:
        e.until = runtime_.time().timeAsDouble() + w.seconds;
        break;
    case WaitKind::Realtime:
        e.until = runtime_.time().unscaledTimeAsDouble() + w.seconds;
        break;
    default:
        e.until = 0;
    }
}

bool RoutineScheduler::due(Entry& e, bool physics, bool endOfFrame, std::uint64_t passSeq) {
    // A wait armed during pass 10 gets number 11 or higher, so that pass skips it even if the loop
    // reaches its entry later.
    if (e.stopped || e.running || e.seq >= passSeq)
        return false;
    const Time& t = runtime_.time();
    if (physics)
        return e.kind == WaitKind::PhysicsStep;
    if (endOfFrame)
        return e.kind == WaitKind::EndOfFrame;
    if (e.frame >= t.frameCount())
        return false; // waits begun in this frame resume in a later one
    switch (e.kind) {
    case WaitKind::Frame:
        return true;
    case WaitKind::Seconds:
        // Ten steps of 0.1 add up to 0.9999999999999999, which without the tolerance would miss a
        // deadline of 1.0 and cost another frame.
        return t.timeAsDouble() + kTimeTolerance >= e.until;
    case WaitKind::Realtime:
        return t.unscaledTimeAsDouble() + kTimeTolerance >= e.until;
    case WaitKind::Condition: {
        WaitRequest& w = e.routine.pendingWait();
        bool holds = false;
        runtime_.guarded(*e.owner, "routine condition",
                         [&] { holds = w.condition && w.condition(); });
        // An empty condition never holds, so such a routine waits until it is stopped.
        return holds;
    }
    default:
        return false;
    }
}

void RoutineScheduler::runPass(bool physics, bool endOfFrame) {
    const std::uint64_t passSeq = seq_++;
    ++depth_;
    // Entries added during the pass are appended and not due (their seq is newer).
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The reference survives a routine starting others, since growing the vector moves only
        // the pointers, not the entries.
        Entry& e = *entries_[i];
        if (due(e, physics, endOfFrame, passSeq) && !e.stopped)
            step(e);
    }
    --depth_;
    if (depth_ == 0)
        compact();
}

void RoutineScheduler::runFramePass() {
    runPass(false, false);
}
void RoutineScheduler::runPhysicsPass() {
    runPass(true, false);
}
void RoutineScheduler::runEndOfFramePass() {
    runPass(false, true);
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& p : entries_) {
        Entry& e = *p;
        if (e.id != handle.id || e.stopped)
            continue;
        // A coroutine that is executing must not be destroyed, so it is only marked here and step
        // finishes it once resume returns.
        if (e.running)
            e.stopped = true; // ends when it next waits
        else
            finish(e);
        break;
    }
    if (depth_ == 0)
        compact();
}

void RoutineScheduler::stopAll(const Component& owner) {
    // Walks by index because finishing a routine runs destructors of its locals, and one that
    // starts a routine may reallocate the vector.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.owner != &owner || e.stopped)
            continue;
        if (e.running)
            e.stopped = true;
        else
            finish(e);
    }
    if (depth_ == 0)
        compact();
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->id == handle.id && !e->stopped; });
}

int RoutineScheduler::countFor(const Component& owner) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner == &owner && !e->stopped;
    }));
}

int RoutineScheduler::count() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

void RoutineScheduler::compact() {
    std::erase_if(entries_, [](const auto& e) { return e->stopped && !e->running; });
}

void RoutineScheduler::clear() {
    // Frames are destroyed one by one; a destructor of a routine's local must not start more.
    while (!entries_.empty()) {
        // Swapping first leaves entries_ valid and empty while the frames die, so routines started
        // by destructors land there and the next round removes them.
        std::vector<std::unique_ptr<Entry>> old;
        old.swap(entries_);
        old.clear();
    }
}

} // namespace engine
