#pragma once

// Runs of the game's more-games parts against a web server on loopback: a runtime with the real
// web client and picture codecs, a data folder that can outlive one run (a later start of the
// game), the statics of the catalogue and the column reset around each run, and the sample
// catalogue of the repository.

#include "LoopbackHttpServer.h"
#include "home_fixture.h"
#include "moregames/MGSlider.h"
#include "moregames/PodesiMoreGamesWWW.h"
#include "moregames/UcitajSaServera.h"
#include "platform/CurlWebClient.h"
#include "platform/ImageCodecs.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>

namespace mgtest {

namespace fs = std::filesystem;

// A later start of the game within one test: the catalogue's and the column's statics as at the
// start of a run (resetGameStatics does the same before every test).
inline void resetMoreGamesStatics() {
    game::UcitajSaServera::igre.clear();
    game::UcitajSaServera::bAzurirano = false;
    game::UcitajSaServera::moreGamesDataPath.clear();
    game::PodesiMoreGamesWWW::pomRangeY = 0;
    game::MGSlider::distance = 0;
}

// The real picture codecs, noting every decode and encode with the thread that made it.
class RecordingCodec : public engine::ImageCodec {
public:
    struct Call {
        std::string what; // the decode's name, "encode" for an encode
        std::thread::id thread;
        int width = 0, height = 0; // the picture decoded or encoded
    };
    engine::Image decode(std::span<const std::uint8_t> bytes, std::string_view what,
                         const engine::DecodeLimits& limits) const override {
        engine::Image picture = real_.decode(bytes, what, limits);
        note({std::string(what), std::this_thread::get_id(), picture.width, picture.height});
        return picture;
    }
    std::optional<std::pair<int, int>>
    probeSize(std::span<const std::uint8_t> bytes) const override {
        return real_.probeSize(bytes);
    }
    std::vector<std::uint8_t> encodePng(const engine::Image& image,
                                        engine::PngEffort effort) const override {
        note({"encode", std::this_thread::get_id(), image.width, image.height});
        return real_.encodePng(image, effort);
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void note(Call call) const {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    platform::ImageCodecs real_;
    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
};

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline fs::path sampleFolder() {
    return fs::path(DRESSUP_SOURCE_DIR) / "samples" / "moregames";
}

// The sample catalogue and its pictures, served below `prefix` ("/mg/").
inline void serveSample(LoopbackHttpServer& server, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(sampleFolder()))
        server.setReply(prefix + entry.path().filename().string(),
                        {200, readFile(entry.path()), 0});
}

inline bool isPng(const fs::path& file) {
    const std::string head = readFile(file).substr(0, 8);
    return head == std::string("\x89PNG\r\n\x1a\n", 8);
}

// A scene with a camera and the loader, pointed at `serverPath`.
inline std::string loaderScene(const std::string& serverPath, float timeoutSeconds) {
    return "objects:\n"
           "  - name: Main Camera\n"
           "    position: [0, 0, -10]\n"
           "    components: [{type: Camera, orthographicSize: 14}]\n"
           "  - name: MoreGamesLoader\n"
           "    components: [{type: UcitajSaServera, serverPath: \"" +
           serverPath + "\", timeoutSeconds: " + std::to_string(timeoutSeconds) + "}]\n";
}

class MoreGamesRun : public hometest::HomeGame {
public:
    static hometest::HomeOptions options(const fs::path& dataDir,
                                         std::map<std::string, std::string> scenes) {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        resetMoreGamesStatics();
        hometest::HomeOptions o;
        o.dataDir = dataDir;
        o.scenes = std::move(scenes);
        o.web = std::make_shared<platform::CurlWebClient>();
        return o;
    }

    // A start of the game whose only scene holds the loader, after its first frame.
    MoreGamesRun(const fs::path& dataDir, const std::string& serverPath, float timeout = 5)
        : HomeGame(options(dataDir, {{"Start", loaderScene(serverPath, timeout)}})) {
        load("Start");
        frame(); // the loader's start: the cached read, and the request sent
    }
    // A start with the given scenes (the caller loads one).
    MoreGamesRun(const fs::path& dataDir, std::map<std::string, std::string> scenes)
        : HomeGame(options(dataDir, std::move(scenes))) {}

    ~MoreGamesRun() {
        stop();
        resetMoreGamesStatics();
    }

    game::UcitajSaServera* loader() {
        engine::GameObject* o = rt().find("MoreGamesLoader");
        return o ? o->getComponent<game::UcitajSaServera>() : nullptr;
    }

    // Frames until the loader's routines (the fetch and the downloads) have ended; false after
    // 90 seconds of real time (a loaded machine's disk can take seconds for each durable write
    // of the catalogue and its pictures; a run that works ends long before).
    bool settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        frames(2);
        while (std::chrono::steady_clock::now() < deadline) {
            auto* l = loader();
            if (!l || l->runningRoutines() == 0)
                return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : game::UcitajSaServera::igre)
            out.push_back(e.Naziv);
        return out;
    }
};

} // namespace mgtest
