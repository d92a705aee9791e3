#pragma once

// The play scene with its photo shoots up: a camera service whose devices and frames the test
// controls, a web client that serves file addresses from memory and records what was asked, and
// taps and fingers in screen pixels; and what a player sees of the play scene after a photo
// screen (PlayView), with the check that dressing goes on.

#include "dressup/MenjajTeksturu.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Services.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "play_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace phototest {

class FakeCameras;

// A feed that delivers a frame when the test says so.
class FakeFeed : public engine::CameraFeed {
public:
    explicit FakeFeed(FakeCameras& owner) : owner_(owner) {}
    ~FakeFeed() override;

    void play() override { playing_ = !failPlay; }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    int width() const override { return image_.width; }
    int height() const override { return image_.height; }
    std::uint64_t frameNumber() const override { return number_; }
    const engine::Image& frame() const override { return image_; }
    std::string error() const override { return failPlay ? "the device is busy" : ""; }

    // A frame of one colour, taken only while the feed plays.
    void deliver(int w, int h, std::uint8_t red = 90) {
        if (!playing_)
            return;
        image_ = engine::Image(w, h);
        for (std::size_t i = 0; i < image_.rgba.size(); i += 4) {
            image_.rgba[i] = red;
            image_.rgba[i + 3] = 255;
        }
        ++number_;
    }

    bool failPlay = false;

private:
    FakeCameras& owner_;
    bool playing_ = false;
    engine::Image image_;
    std::uint64_t number_ = 0;
};

class FakeCameras : public engine::CameraService {
public:
    std::vector<engine::CameraDevice> list;
    std::set<std::string> refuse;    // open() throws for these
    std::set<std::string> failToRun; // their feeds do not start
    std::vector<std::string> opened; // every open(), in order
    FakeFeed* feed = nullptr;        // the newest feed while it exists

    std::vector<engine::CameraDevice> devices() override { return list; }
    std::unique_ptr<engine::CameraFeed> open(const std::string& name, int, int, int) override {
        opened.push_back(name);
        if (refuse.count(name))
            throw engine::ServiceError("Camera '" + name + "' is busy");
        if (std::none_of(list.begin(), list.end(), [&](const auto& d) { return d.name == name; }))
            throw engine::ServiceError("No camera named '" + name + "'");
        auto f = std::make_unique<FakeFeed>(*this);
        f->failPlay = failToRun.count(name) > 0;
        feed = f.get();
        return f;
    }
};

inline FakeFeed::~FakeFeed() {
    if (owner_.feed == this)
        owner_.feed = nullptr;
}

// A finished request.
class DoneRequest : public engine::WebRequest {
public:
    DoneRequest(std::vector<std::uint8_t> bytes, std::string error)
        : bytes_(std::move(bytes)), error_(std::move(error)) {}
    bool isDone() const override { return true; }
    std::string error() const override { return error_; }
    long status() const override { return 0; }
    const std::vector<std::uint8_t>& bytes() const override { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::string error_;
};

class FakeWeb : public engine::WebClient {
public:
    std::map<std::string, std::vector<std::uint8_t>> files; // by address
    std::vector<std::string> asked;

    std::shared_ptr<engine::WebRequest> get(const std::string& url,
                                            const engine::WebOptions&) override {
        asked.push_back(url);
        const auto it = files.find(url);
        if (it == files.end())
            return std::make_shared<DoneRequest>(std::vector<std::uint8_t>{},
                                                 "Couldn't read a file:// file");
        return std::make_shared<DoneRequest>(it->second, "");
    }
};

// ---- The play scene after a photo screen -------------------------------------------------------

// What a player sees of the play scene: which of its screens are up, the bottom panel (its
// category row, its element panel open or closed), the play buttons' place, where and how large
// Dinah stands.
struct PlayView {
    std::vector<std::pair<std::string, bool>> active;
    engine::Vec3 buttons, character, characterScale;
    bool operator==(const PlayView&) const = default;
};

inline void PrintTo(const PlayView& v, std::ostream* os) {
    for (const auto& [path, on] : v.active)
        *os << path << (on ? " up, " : " down, ");
    *os << "buttons at " << v.buttons.x << "," << v.buttons.y << "," << v.buttons.z << "; Dinah at "
        << v.character.x << "," << v.character.y << " scale " << v.characterScale.x;
}

inline PlayView playView(playtest::PlayGame& g) {
    PlayView v;
    for (const char* path :
         {"MainScena", "Canvas/Panel", "Canvas/Panel/Scroll View",
          "Canvas/Panel/ScrollViewElementi/Elementi", "MenuChoose", "MenuChoose/Cekanje",
          "MenuSlikanje", "ZadnjiEkran", "SlikaKamera", "MoreGames", "Scena1"})
        v.active.emplace_back(path, g.object(path).activeInHierarchy());
    v.buttons = g.object("MainScena/Buttons").localPosition();
    v.character = g.object("Scena1").localPosition();
    v.characterScale = g.object("Scena1").localScale();
    return v;
}

// The play scene is back as `before` showed it, and she can be dressed again: (a touch on the
// first category when its panel is closed,) a touch on dress icon `icon` puts dress icon + 1 on
// her, and the frame draws that picture in her dress slot.
inline void expectDressingGoesOn(playtest::PlayGame& g, const PlayView& before, int icon) {
    EXPECT_EQ(playView(g), before);
    EXPECT_TRUE(g.component<engine::BoxCollider>("Scena1/Character1").enabled());
    const std::string elements = "Canvas/Panel/ScrollViewElementi/Elementi";
    if (!g.object(elements).activeInHierarchy())
        g.tapObject("Canvas/Panel/Scroll View/CategoryHolder/Button1");
    ASSERT_TRUE(g.object(elements).activeInHierarchy()) << "the category does not open";
    g.tapObject(elements + "/Button" + std::to_string(icon));
    g.frame();
    const auto expected = g.sprite("Odeca/Character1/Haljine/" + std::to_string(icon + 1));
    auto* slot = g.component<game::MenjajTeksturu>("Scena1/Character1").deloviHolder.at(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->sprite, expected) << "dress " << icon + 1 << " is not on her";
    bool drawn = false;
    for (const engine::Drawable& d : engine::collectDrawables(g.rt()))
        drawn = drawn ||
                (d.object == &slot->gameObject() && expected && d.texture == expected->texture());
    EXPECT_TRUE(drawn) << "her dress slot does not draw dress " << icon + 1;
}

struct ShootOptions {
    int character = 0;
    std::vector<engine::CameraDevice> devices{{"back", false}, {"front", true}};
};

class Shoot {
public:
    explicit Shoot(ShootOptions o = {})
        : cameras(std::make_shared<FakeCameras>()), web(std::make_shared<FakeWeb>()) {
        cameras->list = o.devices;
        playtest::PlayOptions p;
        p.character = o.character;
        p.cameras = cameras;
        p.web = web;
        p.prefs = {{"sound", 1}};
        game.emplace(std::move(p));
        game->load("ScenaPlay");
        game->frames(2);
    }

    playtest::PlayGame& g() { return *game; }
    engine::Runtime& rt() { return game->rt(); }
    engine::GameObject& object(const std::string& path) { return game->object(path); }
    bool active(const std::string& path) { return object(path).activeInHierarchy(); }

    // As a player opens a shoot: the camera button, then camera or gallery in the chooser (the
    // recording host grants the permission at once).
    void choose(const std::string& shoot) {
        game->tapObject("MainScena/Buttons/DugmiciDesno/btnKamera");
        game->tapObject(shoot == "Slikanje" ? "MenuChoose/btnTakePhoto"
                                            : "MenuChoose/btnLoadPhoto");
        game->frames(2);
    }
    // As the play scene's chooser opens a shoot: the photo menu and the shoot become active.
    void open(const std::string& shoot) {
        object("MenuSlikanje").setActive(true);
        object("MenuSlikanje/" + shoot).setActive(true);
        game->frame();
    }

    engine::Vec2 pointOf(const std::string& path) {
        const auto p = engine::Physics::screenPointOf(rt(), object(path));
        if (!p)
            throw std::runtime_error("no screen point for " + path);
        return *p;
    }
    // Press and release on the object's collider.
    void tap(const std::string& path) {
        const engine::Vec2 p = pointOf(path);
        rt().input().press(0, p);
        game->frame();
        rt().input().release(0, p);
        game->frame();
    }
    void back() {
        rt().input().pressBack();
        game->frame();
        rt().input().releaseBack();
        game->frame();
    }
    // How often the sound board's source `name` ("klik", "kamera") has started.
    int played(const std::string& name) {
        return game->component<engine::AudioSource>("Voice/" + name).playCount();
    }

    std::shared_ptr<FakeCameras> cameras;
    std::shared_ptr<FakeWeb> web;
    std::optional<playtest::PlayGame> game;
};

} // namespace phototest
