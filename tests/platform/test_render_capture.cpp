// Screen captures through the renderer: the frame as drawn is written as PNG, a relative path
// below the data folder (folders made as needed), an absolute one where it says; a path that
// climbs out of the data folder, or names a folder that does not exist, is refused and logged.

#include "engine/Paths.h"
#include "platform/ImageCodecs.h"
#include "render_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace rendertest {
namespace {

namespace fs = std::filesystem;

// Each test has its own runtime drawing 40 x 60 pixels, and its own folder dir_ with the data
// folder inside it. A path such as dir_/shots is therefore outside the data folder, yet is still
// removed with the rest.
class RenderCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side apart. A parameterised test's
        // name holds a slash, as in IsLoggedAndWritesNothing/0, so dir_ can be two folders deep;
        // create_directories makes both.
        dir_ = fs::temp_directory_path() /
               ("dressup-capture-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        engine::RuntimeConfig config;
        config.screen.width = 40;
        config.screen.height = 60;
        config.dataDir = dir_ / "data";
        config.openPreferences = false;
        runtime_ = std::make_unique<engine::Runtime>(config);
        runtime_->log().setEcho(false);
        engine::registerEngineComponents(runtime_->components());
        platform::SoftwareRenderBackend::Options options;
        options.threads = 1;
        options.dataFolder = runtime_->paths().persistentDataPath();
        // Reads ads_ afresh at each call, so a test changes the advertisements by setting ads_ and
        // running another frame.
        options.ads = [this] { return ads_; };
        renderer_ = std::make_shared<platform::SoftwareRenderBackend>(options);
        engine::PlatformServices services;
        services.renderer = renderer_;
        services.images = std::make_shared<platform::ImageCodecs>();
        runtime_->setPlatform(services);
        auto& scene = runtime_->scenes().createEmptyScene("Capture");
        auto& cam = scene.createObject("Main Camera");
        cam.setLocalPosition({0, 0, -10});
        auto& camera = cam.addComponent<engine::Camera>();
        // Half the height of the view: 0.6 units over 60 rows, so 100 pixels a unit.
        camera.orthographicSize = 0.3f;
        // Green 0.5 x 255 is 127.5, stored as 128: the tests look for this background as Px{0,
        // 128, 255, 255}.
        camera.backgroundColor = {0, 0.5f, 1, 1};
    }
    void TearDown() override {
        // The runtime goes before the folder it works in.
        runtime_.reset();
        std::error_code ec;
        // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
        fs::remove_all(dir_, ec);
    }
    engine::Image read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        return platform::ImageCodecs().decode(bytes, file.string());
    }
    // The request comes first because the frame drawn after it is the one saved. The tests look at
    // the file or the log only once finishCaptures has returned.
    void captureOneFrame(const std::string& path) {
        runtime_->captureScreen(path);
        runtime_->frame(1.0 / 60);
        renderer_->finishCaptures();
    }
    bool logged(const std::string& text) { return runtime_->log().contains(text); }

    fs::path dir_;
    std::optional<platform::AdView> ads_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<platform::SoftwareRenderBackend> renderer_;
};

TEST_F(RenderCapture, RelativePathLandsInTheDataFolderWithTheFrame) {
    captureOneFrame("Velvetine Games/Photo01.png");
    const fs::path file = dir_ / "data" / "Velvetine Games" / "Photo01.png";
    ASSERT_TRUE(fs::exists(file));
    const engine::Image img = read(file);
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 60);
    EXPECT_EQ(pixel(img, 20, 30), (Px{0, 128, 255, 255}));
    // Nothing half-written is left beside it.
    int files = 0;
    // The iterator counts entries of every kind, so a temporary file left under another name would
    // make it 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(RenderCapture, AbsolutePathInAnExistingFolder) {
    // Made here because an absolute path, unlike one below the data folder, does not get its
    // missing folders made.
    fs::create_directories(dir_ / "shots");
    captureOneFrame((dir_ / "shots" / "a.png").string());
    EXPECT_TRUE(fs::exists(dir_ / "shots" / "a.png"));
}

// A path to ask for, and a piece of the reason that must then appear in the log.
struct Refused {
    const char* path;
    const char* why;
};

class RenderCaptureRefused : public RenderCapture, public ::testing::WithParamInterface<Refused> {};

TEST_P(RenderCaptureRefused, IsLoggedAndWritesNothing) {
    std::string path = GetParam().path;
    if (path.rfind("ABS", 0) == 0) {
        path = (dir_ / path.substr(3)).string();
    }
    captureOneFrame(path);
    EXPECT_TRUE(logged("Screen capture to")) << path;
    EXPECT_TRUE(logged(GetParam().why)) << path;
    // The one who asked can learn why.
    const auto failure = runtime_->captureFailure(path);
    ASSERT_TRUE(failure.has_value()) << path;
    EXPECT_NE(failure->find(GetParam().why), std::string::npos) << *failure;
    EXPECT_FALSE(fs::exists(dir_ / "escaped.png"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderCaptureRefused,
    ::testing::Values(Refused{"../escaped.png", "outside the data folder"},
                      Refused{"a/../../escaped.png", "outside the data folder"},
                      Refused{"ABS/missing/x.png", "does not exist"}, Refused{"", "empty path"}));

// A capture given up leaves no file, whether it was still to be drawn, being written on the
// writer's thread, or written; a capture the writer could not write says why to whoever asks.
TEST_F(RenderCapture, ACaptureGivenUpLeavesNoFileAndAFailedOneSaysWhy) {
    const std::string path = "Velvetine Games/Photo01.png";
    const fs::path file = dir_ / "data" / "Velvetine Games" / "Photo01.png";
    for (const char* when : {"before the frame", "while written", "once written"}) {
        SCOPED_TRACE(when);
        runtime_->captureScreen(path);
        if (std::string(when) == "before the frame")
            runtime_->discardCapture(path);
        runtime_->frame(1.0 / 60);
        if (std::string(when) == "while written")
            runtime_->discardCapture(path);
        renderer_->finishCaptures();
        if (std::string(when) == "once written") {
            EXPECT_TRUE(fs::is_regular_file(file));
            EXPECT_FALSE(runtime_->captureFailure(path).has_value());
            EXPECT_TRUE(runtime_->capturedFrame(path));
            runtime_->discardCapture(path);
            EXPECT_FALSE(runtime_->capturedFrame(path));
        }
        runtime_->frame(1.0 / 60);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(runtime_->captureFailure(path).has_value());
    }
    // A folder in the file's place: the writer fails, and says why once it has.
    fs::create_directories(file);
    runtime_->captureScreen(path);
    EXPECT_FALSE(runtime_->captureFailure(path).has_value()); // not yet drawn
    runtime_->frame(1.0 / 60);
    renderer_->finishCaptures();
    runtime_->frame(1.0 / 60);
    const auto failure = runtime_->captureFailure(path);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("Is a directory"), std::string::npos) << *failure;
    // Given up, the failure is forgotten and the folder left alone.
    runtime_->discardCapture(path);
    EXPECT_FALSE(runtime_->captureFailure(path).has_value());
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(RenderCapture, AdPlaceholdersAreShownButNotCaptured) {
    ads_ = platform::AdView{};
    ads_->bannerShown = true;
    captureOneFrame("shot.png");
    const Px sky{0, 128, 255, 255};
    // shownFrame() has the placeholders drawn over the picture, frame() does not, and the file
    // must match the latter.
    EXPECT_NE(pixel(renderer_->shownFrame(), 20, 1), sky) << "the banner is on screen";
    EXPECT_EQ(pixel(renderer_->frame(), 20, 1), sky);
    EXPECT_EQ(pixel(read(dir_ / "data" / "shot.png"), 20, 1), sky) << "and not in the capture";
    EXPECT_EQ(pixel(renderer_->shownFrame(), 20, 50), sky) << "below the banner";
    ads_->bannerShown = false;
    ads_->interstitialShown = true;
    runtime_->frame(1.0 / 60);
    EXPECT_NE(pixel(renderer_->shownFrame(), 20, 50), sky) << "a full-screen card";
    ads_.reset();
    runtime_->frame(1.0 / 60);
    EXPECT_EQ(pixel(renderer_->shownFrame(), 20, 1), sky);
}

TEST_F(RenderCapture, TheCapturedFrameIsKeptForItsPathAFewSecondsThenLetGo) {
    captureOneFrame("kept.png");
    const auto kept = runtime_->capturedFrame("kept.png");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->rgba, renderer_->frame().rgba);
    // The relative and the absolute spelling of one file must find the same capture.
    EXPECT_EQ(runtime_->capturedFrame((dir_ / "data" / "kept.png").string()), kept);
    EXPECT_EQ(runtime_->capturedFrame("other.png"), nullptr);
    const double keptFor = platform::SoftwareRenderBackend::kCaptureKeptSeconds;
    // The steps add up to at least keptFor - 0.5 seconds and less than keptFor - 0.25, so the
    // capture is still within its time. A step of 0.25 is exact in binary, so the sum does not
    // drift.
    for (double t = 0; t < keptFor - 0.5; t += 0.25) {
        runtime_->frame(0.25);
    }
    EXPECT_NE(runtime_->capturedFrame("kept.png"), nullptr) << "still wanted for the photo";
    // One second more brings the total to at least keptFor + 0.5, past the limit.
    for (int i = 0; i < 4; ++i) {
        runtime_->frame(0.25);
    }
    EXPECT_EQ(runtime_->capturedFrame("kept.png"), nullptr);
    // PNG is lossless, so the decoded file can be compared byte for byte.
    EXPECT_EQ(read(dir_ / "data" / "kept.png").rgba, kept->rgba) << "the file remains";
}

// The final photo made from a kept capture: once the capture's file is written, its frame is
// handed over to be changed, and the picture changed from a row down is encoded from the
// capture's own bands into the bytes a fresh encode gives; for another path, or once the capture
// is let go, there is nothing to reuse.
TEST_F(RenderCapture, APictureChangedBelowARowIsEncodedFromTheCapturesBands) {
    captureOneFrame("photo.png");
    auto taken = runtime_->takeCapturedFrame("photo.png");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->rgba, renderer_->frame().rgba);
    EXPECT_EQ(runtime_->capturedFrame("photo.png"), nullptr) << "handed over, not kept twice";
    engine::Image picture = std::move(*taken);
    // Rows 50 to 59 get full green and rows 0 to 49 stay as captured. The row given to
    // encodeOverCapture must be the first changed one, since what lies above it is taken from the
    // capture and a change there would be lost.
    for (int y = 50; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y)[1] = 255;
    const auto png = runtime_->encodeOverCapture("photo.png", picture, 50);
    EXPECT_EQ(png, platform::ImageCodecs().encodePng(picture));
    EXPECT_TRUE(runtime_->encodeOverCapture("other.png", picture, 50).empty());
    // 24 frames of 0.25 make 6 seconds. Taking the frame did not stop encodeOverCapture from
    // working for this path; the passing of time does, and the same call now gives nothing.
    for (int i = 0; i < 24; ++i) {
        runtime_->frame(0.25);
    }
    EXPECT_TRUE(runtime_->encodeOverCapture("photo.png", picture, 50).empty());
}

TEST_F(RenderCapture, CaptureBeforeAnyFrameIsRefused) {
    // Asked of the renderer directly with no frame drawn, a capture throws. The refused paths
    // above go through the runtime and end up in the log instead.
    EXPECT_THROW(renderer_->captureScreen("x.png"), engine::ServiceError);
}

} // namespace
} // namespace rendertest
