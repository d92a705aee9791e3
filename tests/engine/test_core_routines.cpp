// Timed routines: when each wait resumes, two copies side by side, and routines ended by
// stopping, by deactivation and by destruction.

#include "core_fixture.h"
#include "engine/Routine.h"

using namespace engine;
using namespace coretest;

namespace {

// Draws nothing; notes where drawing falls in the frame.
class NotingRenderer : public RenderBackend {
public:
    // Takes the pointer by reference, so the fixture can hand over a journal after the renderer
    // was built. While the pointer is null, draws go unnoted.
    explicit NotingRenderer(Journal*& j) : journal_(j) {}
    void draw(Runtime&) override {
        if (journal_)
            journal_->add("draw");
    }
    void captureScreen(const std::string&) override {}

private:
    Journal*& journal_;
};

class Routines : public CoreTest {
protected:
    void SetUp() override {
        // noted_ is still null at this point; the assignment after the scene has loaded turns the
        // noting on.
        platform_.renderer = std::make_shared<NotingRenderer>(noted_);
        writeScene("S", R"(
objects:
  - name: Root
    children:
      - name: Host
        components: [{type: Probe, tag: p}]
  - name: Other
    components: [{type: Probe, tag: o}]
)");
        rt().scenes().loadSceneNow("S");
        noted_ = &journal();
        host_ = &probe("Root/Host");
        takeJournal();
    }
    // Notes each step with the frame it ran in.
    Routine counter(std::string name, int steps, std::function<WaitRequest()> wait) {
        // With n steps the routine writes n numbered lines with a wait after each, then the done
        // line. The name and the wait function are taken by value, so the coroutine keeps its own
        // copies after the caller's temporaries are gone.
        for (int i = 0; i < steps; ++i) {
            host_->note(name + " " + std::to_string(i) + " @" +
                        std::to_string(rt().time().frameCount()));
            WaitRequest w = wait();
            co_await detail::WaitAwaiter{w};
        }
        host_->note(name + " done @" + std::to_string(rt().time().frameCount()));
    }
    std::vector<std::string> routineLines() {
        std::vector<std::string> out;
        for (const auto& l : journal().lines)
            if (l.find('@') != std::string::npos || l == "draw" ||
                l.find("end ") != std::string::npos)
                out.push_back(l);
        return out;
    }

    Journal* noted_ = nullptr;
    Probe* host_ = nullptr;
};

// Step 0 runs inside startRoutine itself, so its line carries the current frame, 1. Each of the
// two waits then takes one frame, which puts step 1 in frame 2 and the end in frame 3.
TEST_F(Routines, StartingRunsAtOnceUpToTheFirstWaitAndFramesResumeInLaterFrames) {
    frames(1); // frame 1
    host_->startRoutine(counter("r", 2, [] { return WaitRequest{WaitKind::Frame, 0, {}}; }));
    EXPECT_EQ(journal().lines.back(), "p:r 0 @1");
    frames(2);
    auto got = journal().only("@2");
    EXPECT_EQ(got, (Lines{"p:r 1 @2"}));
    EXPECT_EQ(journal().only("@3"), (Lines{"p:r done @3"}));
    EXPECT_EQ(host_->runningRoutines(), 0);
}

TEST_F(Routines, SecondsFollowScaledTime) {
    // Half a second at 60 frames a second is 30 frames, so nothing may be done after 29.
    host_->startRoutine(counter("s", 1, [] { return WaitRequest{WaitKind::Seconds, 0.5, {}}; }));
    frames(29);
    EXPECT_TRUE(journal().only("done").empty()) << rt().time().time();
    frames(1); // 30 frames of 1/60 s
    EXPECT_EQ(journal().only("done").size(), 1u);

    // At half speed a frame adds 1/120 s of scaled time, so the same wait takes 60 frames. The
    // journal is not emptied, so the count goes from 1 to 2.
    rt().time().setTimeScale(0.5f);
    host_->startRoutine(counter("h", 1, [] { return WaitRequest{WaitKind::Seconds, 0.5, {}}; }));
    frames(59);
    EXPECT_EQ(journal().only("done").size(), 1u);
    frames(1);
    EXPECT_EQ(journal().only("done").size(), 2u);
}

TEST_F(Routines, EndOfFrameResumesAfterDrawingAndConditionsWhenTheyHold) {
    bool ready = false;
    // The lambda is a temporary that is gone after this statement, while the routine lives on. It
    // therefore captures nothing and gets its data as parameters, which are copied into the
    // coroutine; captures would dangle at the first resume.
    host_->startRoutine([](Probe* p) -> Routine {
        co_await endOfFrame();
        p->note("end of frame @" + std::to_string(p->runtime().time().frameCount()));
    }(host_));
    host_->startRoutine([](Probe* p, bool* flag) -> Routine {
        // This lambda may capture, because it holds a copy of the pointer, and the flag it points
        // to outlives the frames run below.
        co_await waitUntil([flag] { return *flag; });
        p->note("ready @" + std::to_string(p->runtime().time().frameCount()));
    }(host_, &ready));
    takeJournal();
    frames(1);
    Lines got = takeJournal();
    auto draw = std::find(got.begin(), got.end(), "draw");
    auto end = std::find(got.begin(), got.end(), "p:end of frame @1");
    ASSERT_NE(end, got.end());
    // A missing draw line would leave draw at the end of the list and fail here too.
    EXPECT_LT(draw, end);
    // These are frames 2 to 4 with the condition still false; the flag is set after them, so the
    // routine resumes in frame 5.
    frames(3);
    EXPECT_TRUE(journal().only("@4").empty());
    ready = true;
    frames(1);
    EXPECT_EQ(journal().only("ready @5").size(), 1u);
}

TEST_F(Routines, PhysicsStepsFollowTheFixedStep) {
    // Three frames of 1/60 s make 0.05 s, so 12 frames give 4 steps.
    rt().time().setFixedDeltaTime(0.05f); // one step every third frame at 60 per second
    int steps = 0;
    host_->startRoutine([](int* n) -> Routine {
        for (;;) {
            co_await physicsStep();
            ++*n;
        }
    }(&steps));
    frames(12);
    EXPECT_EQ(steps, 4);
}

TEST_F(Routines, TwoCopiesRunSideBySideAndStopSeparately) {
    // A wait of one frame per step makes each running copy write one line per frame, so the number
    // of lines tells how many copies are alive.
    auto every = [] { return WaitRequest{WaitKind::Frame, 0, {}}; };
    RoutineHandle first = host_->startRoutine(counter("x", 100, every));
    RoutineHandle second = host_->startRoutine(counter("x", 100, every));
    EXPECT_NE(first, second);
    EXPECT_EQ(host_->runningRoutines(), 2);
    frames(2);
    EXPECT_EQ(journal().only("@2").size(), 2u);
    host_->stopRoutine(first);
    // Stopping also clears the handle that was passed in, so the caller can't stop the same
    // routine twice by mistake.
    EXPECT_FALSE(first);
    frames(1);
    EXPECT_EQ(journal().only("@3").size(), 1u);
    EXPECT_EQ(host_->runningRoutines(), 1);
}

TEST_F(Routines, DeactivatingAParentEndsTheChildsRoutinesAndTheirLocals) {
    // The use count shows whether the coroutine still exists: it is 2 while the routine holds its
    // copy of the pointer and 1 once its parameters are destroyed.
    auto alive = std::make_shared<int>(0);
    host_->startRoutine([](std::shared_ptr<int> keep, Probe* p) -> Routine {
        for (;;) {
            ++*keep;
            co_await nextFrame();
            p->note("tick");
        }
    }(alive, host_));
    frames(2);
    EXPECT_EQ(alive.use_count(), 2);
    // The parent is switched off, not the host itself, so the end of the routine has to reach down
    // the tree.
    rt().find("Root")->setActive(false);
    EXPECT_EQ(alive.use_count(), 1); // the frame and its locals are gone at once
    EXPECT_EQ(host_->runningRoutines(), 0);
    // The count is taken after the switch-off, so a single further tick after reactivation would
    // show.
    const auto ticks = journal().only("tick").size();
    rt().find("Root")->setActive(true);
    frames(3);
    EXPECT_EQ(journal().only("tick").size(), ticks); // not resumed by reactivation
}

TEST_F(Routines, ARoutineThatSwitchesOffItsOwnObjectEndsAtItsNextWait) {
    host_->startRoutine([](Probe* p) -> Routine {
        co_await nextFrame();
        // The routine can't be destroyed while it is running, so it carries on after this call up
        // to the next wait and ends there.
        p->gameObject().setActive(false);
        p->note("still here");
        co_await nextFrame();
        p->note("never");
    }(host_));
    frames(3);
    EXPECT_EQ(journal().only("still here").size(), 1u);
    EXPECT_TRUE(journal().only("never").empty());
}

// The two routines belong to different objects, and the one on Other destroys the parent of the
// first one's owner.
TEST_F(Routines, DestroyingTheOwnerFromAnotherRoutineEndsIt) {
    Probe& other = probe("Other");
    host_->startRoutine([](Probe* p) -> Routine {
        for (;;) {
            co_await nextFrame();
            p->note("tick");
        }
    }(host_));
    other.startRoutine([](GameObject* victim) -> Routine {
        co_await nextFrame();
        victim->destroy();
    }(rt().find("Root")));
    frames(4);
    // Both resume in the same frame. The victim may tick once if it is resumed first, so either
    // order passes, but a second tick would mean it outlived its owner.
    EXPECT_LE(journal().only("tick").size(), 1u);
    // The other routine has returned by itself, so none is left at all.
    EXPECT_EQ(rt().routines().count(), 0);
}

TEST_F(Routines, NestedRoutinesRunToTheirEndInsideTheCaller) {
    host_->startRoutine([](Probe* p) -> Routine {
        // The inner lambda captures nothing either and takes the probe as a parameter, like the
        // outer one.
        auto inner = [](Probe* q) -> Routine {
            q->note("inner 1");
            co_await nextFrame();
            q->note("inner 2");
        };
        // Waiting for a routine starts it at once and resumes the caller in the frame where the
        // inner one ends, with no extra frame in between: both remaining lines come in frame 1.
        co_await inner(p);
        p->note("outer after @" + std::to_string(p->runtime().time().frameCount()));
    }(host_));
    frames(1);
    EXPECT_EQ(journal().only("outer after @1").size(), 1u);
    EXPECT_EQ(journal().only("inner 2").size(), 1u);
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    host_->startRoutine([]() -> Routine {
        co_await nextFrame();
        throw std::runtime_error("bad step");
    }());
    auto every = [] { return WaitRequest{WaitKind::Frame, 0, {}}; };
    // The counter waits five times and three frames have passed, so it is still running when the
    // count is checked; the failed routine is no longer part of that count.
    host_->startRoutine(counter("ok", 5, every));
    frames(3);
    EXPECT_TRUE(rt().log().contains("failed: bad step"));
    EXPECT_EQ(host_->runningRoutines(), 1);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    rt().find("Root")->setActive(false);
    // A refused start is not an exception: it gives an empty handle and a log line.
    RoutineHandle h = host_->startRoutine([]() -> Routine { co_await nextFrame(); }());
    EXPECT_FALSE(h);
    EXPECT_TRUE(rt().log().contains("not started"));
}

} // namespace
