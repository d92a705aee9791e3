// The window on SDL's "dummy" video driver (no display needed): it opens at the asked size,
// shows frames of any size, and toggles fullscreen.

#include "platform/SdlWindow.h"
#include "render_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace rendertest {
namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        try {
            window_ = std::make_unique<platform::SdlWindow>("test", 72, 128);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no dummy video driver: " << e.what();
        }
    }
    std::unique_ptr<platform::SdlWindow> window_;
};

TEST_F(SdlWindowTest, OpensAtTheAskedSizeAndShowsFrames) {
    const auto [w, h] = window_->drawableSize();
    EXPECT_EQ(w, 72);
    EXPECT_EQ(h, 128);
    window_->present(solid(72, 128, {10, 20, 30, 255}));
    window_->present(solid(36, 64, {10, 20, 30, 255})); // another size: a new texture
    window_->present(engine::Image());                  // nothing drawn yet: ignored
    EXPECT_FALSE(window_->rendererName().empty());
}

TEST_F(SdlWindowTest, FullscreenTogglesBackAndForth) {
    EXPECT_FALSE(window_->fullscreen());
    window_->toggleFullscreen();
    EXPECT_TRUE(window_->fullscreen());
    window_->toggleFullscreen();
    EXPECT_FALSE(window_->fullscreen());
}

} // namespace
} // namespace rendertest
