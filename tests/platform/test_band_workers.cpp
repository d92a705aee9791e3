// The band threads: every band drawn once, and only as many helpers woken as a run asks for.

#include "engine/Texture.h"
#include "platform/BandWorkers.h"
#include "platform/SoftwareRasterizer.h"
#include "render_fixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using platform::BandWorkers;
using platform::ScreenQuad;
using platform::SoftwareRasterizer;
using rendertest::frameOf;
using rendertest::quadOf;
using rendertest::solid;

TEST(BandWorkers, EveryBandOnceOnNoMoreThreadsThanAsked) {
    BandWorkers workers(8);
    struct Row {
        int bands;
        unsigned threads; // asked for (0: all)
    };
    const Row rows[] = {{1, 0}, {3, 0}, {40, 0}, {40, 1}, {40, 2}, {40, 5}, {2, 8}, {40, 64}};
    for (const Row& row : rows) {
        // Each run many times: a helper woken late for one run must not join the next.
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> seen(static_cast<std::size_t>(row.bands));
            std::mutex m;
            std::set<std::thread::id> ids;
            const std::uint64_t before = workers.wakes();
            workers.run(
                row.bands,
                [&](int b) {
                    seen[static_cast<std::size_t>(b)].fetch_add(1);
                    std::lock_guard lock(m);
                    ids.insert(std::this_thread::get_id());
                },
                row.threads);
            const unsigned allowed =
                std::min<unsigned>({workers.threads(), static_cast<unsigned>(row.bands),
                                    row.threads == 0 ? workers.threads() : row.threads});
            for (const auto& s : seen) {
                ASSERT_EQ(s.load(), 1) << row.bands << " bands, " << row.threads << " threads";
            }
            EXPECT_LE(ids.size(), allowed) << row.bands << " bands, " << row.threads;
            EXPECT_EQ(workers.wakes() - before, allowed - 1) << row.bands << " bands";
        }
    }
}

TEST(BandWorkers, ThreadsFollowTheWork) {
    BandWorkers workers(8);
    EXPECT_EQ(workers.threadsFor(0, 1000), 1u);
    EXPECT_EQ(workers.threadsFor(999, 1000), 1u);
    EXPECT_EQ(workers.threadsFor(3500, 1000), 3u);
    EXPECT_EQ(workers.threadsFor(1'000'000, 1000), 8u);
    BandWorkers alone(1);
    EXPECT_EQ(alone.threadsFor(1'000'000, 1000), 1u);
}

TEST(BandWorkers, ASmallChangeWakesNoHelperAndAWholeFrameWakesThem) {
    // A phone-sized frame with a full-screen picture and a small one over it.
    const int w = 1080, h = 2340;
    auto back = std::make_shared<engine::Texture>(solid(64, 64, {20, 40, 60, 255}));
    auto spot = std::make_shared<engine::Texture>(solid(8, 8, {250, 10, 10, 255}));
    std::vector<ScreenQuad> quads = {quadOf(back, 0, 0, w, h), quadOf(spot, 100, 100, 200, 200)};
    SoftwareRasterizer one(1), many(8);
    auto a = frameOf(w, h), b = frameOf(w, h);
    one.draw(quads, a);
    const std::uint64_t first = many.helperWakes();
    many.draw(quads, b);
    EXPECT_GT(many.helperWakes(), first) << "a whole frame is shared out";
    EXPECT_EQ(a.rgba, b.rgba);
    // The small picture moves: two 200x200 areas of damage, drawn on the calling thread alone.
    quads[1] = quadOf(spot, 300, 900, 200, 200);
    const SoftwareRasterizer::Area areas[] = {{100, 100, 300, 300}, {300, 900, 500, 1100}};
    for (int frame = 0; frame < 30; ++frame) {
        const std::uint64_t before = many.helperWakes();
        many.drawAreas(quads, b, areas, {0, 0, 0, 255});
        one.drawAreas(quads, a, areas, {0, 0, 0, 255});
        EXPECT_EQ(many.helperWakes(), before) << "frame " << frame;
        many.endFrame();
        one.endFrame();
    }
    EXPECT_EQ(a.rgba, b.rgba);
    // A larger change (a third of the screen) wakes some helpers, not all: a frame is no faster
    // on more than four threads.
    const SoftwareRasterizer::Area third[] = {{0, 800, w, 1600}};
    const std::uint64_t before = many.helperWakes();
    many.drawAreas(quads, b, third, {0, 0, 0, 255});
    one.drawAreas(quads, a, third, {0, 0, 0, 255});
    const std::uint64_t woken = many.helperWakes() - before;
    EXPECT_GT(woken, 0u);
    EXPECT_EQ(woken, 3u);
    EXPECT_EQ(a.rgba, b.rgba);
}

} // namespace
