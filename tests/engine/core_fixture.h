/*
 * Gives a test a headless engine runtime and a way to see in which order components are called. A
 * test writes its scenes into the fixture's folder, and the first use of the runtime builds it on
 * that folder and registers the two components. Each Probe hook adds a line to a Journal that
 * lives in the runtime as an extension, so all probes share one sequence. Tests advance frames,
 * then compare the lines taken from the journal.
 */
#pragma once

// Small runtime fixtures for the core tests: a runtime without platform services, scene files
// written into a fresh folder, and a probe component that records its hooks.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace coretest {

// What probes did, in order ("tag:hook").
struct Journal {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    // The lines that contain `part`.
    std::vector<std::string> only(const std::string& part) const {
        // Keeps the original order and matches anywhere in the line, so both a tag and a hook name
        // work as the filter.
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                out.push_back(l);
        return out;
    }
};

// Its fields cover the kinds of values a scene can set: plain values, references to objects and
// components, and lists. Its operations leave a journal line when called, just as the hooks do.
class Probe : public engine::Component {
public:
    DRESSUP_COMPONENT(Probe)

    std::string tag = "?";
    int count = 0;
    float speed = 0;
    std::string text;
    engine::GameObject* target = nullptr;
    Probe* peer = nullptr;
    std::vector<int> numbers;
    std::vector<engine::GameObject*> objects;
    std::function<void(Probe&)> onUpdate; // extra work in update()

    void visit(engine::Visitor& v) override {
        v.field("tag", tag);
        v.field("count", count);
        v.field("speed", speed);
        v.field("text", text);
        v.field("target", target);
        v.field("peer", peer);
        v.field("numbers", numbers);
        v.field("objects", objects);
        // The operations capture this, so they must not be called after the component is gone.
        v.operation("Ping", [this] { note("Ping"); });
        v.operation(
            "Add",
            [this](int n) {
                count += n;
                note("Add " + std::to_string(n));
            },
            engine::IntRange{-1000, 1000});
        v.operation("Say", [this](const std::string& s) { note("Say " + s); });
        v.operation("Close", [this](engine::GameObject* o) { note("Close " + o->name()); });
    }

    // Writes "tag:what". The tag is read at the time of the call, so hooks that run before it is
    // set show "?".
    void note(const std::string& what) { runtime().extension<Journal>().add(tag + ":" + what); }

protected:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        // Runs after the line is written, so whatever the extra work logs follows this probe's
        // "update".
        if (onUpdate)
            onUpdate(*this);
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
};

// A component without hooks (for benchmarks and lookups).
class Plain : public engine::Component {
public:
    DRESSUP_COMPONENT(Plain)
    int value = 0;
    void visit(engine::Visitor& v) override { v.field("value", value); }
};

// Two random numbers keep test processes running at once apart. The scenes subfolder is made here
// because writeScene() opens its file without creating folders.
inline std::filesystem::path freshFolder(const std::string& prefix) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "scenes");
    return dir;
}

class CoreTest : public ::testing::Test {
protected:
    CoreTest() : dir_(freshFolder("dressup-core")) {}
    ~CoreTest() override {
        // The runtime goes first, while its folder still exists. The error code keeps a failed
        // removal from throwing out of the destructor.
        runtime_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    engine::Runtime& rt() {
        // Built on first use, so a test can write its scenes before the runtime exists.
        if (!runtime_) {
            engine::RuntimeConfig config;
            config.assetsDir = dir_;
            config.dataDir = dir_ / "data";
            config.openPreferences = false;
            config.seeded = true;
            config.headless = true;
            runtime_ = std::make_unique<engine::Runtime>(config, platform_);
            runtime_->components().add<Probe>();
            runtime_->components().add<Plain>();
            runtime_->log().setEcho(false);
        }
        return *runtime_;
    }
    void writeScene(const std::string& name, const std::string& yaml) {
        std::ofstream(dir_ / "scenes" / (name + ".yaml")) << yaml;
    }
    void frames(int n = 1) {
        // Each step is a fixed sixtieth of a second, so results do not depend on the machine's
        // speed: 60 frames are one second of game time.
        for (int i = 0; i < n; ++i)
            rt().frame(1.0 / 60.0);
    }
    Journal& journal() { return rt().extension<Journal>(); }
    // Empties the journal as it returns it, so the next call gives only what happened in between.
    std::vector<std::string> takeJournal() { return std::exchange(journal().lines, {}); }
    Probe& probe(const std::string& path) {
        engine::GameObject* o = rt().find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<Probe>();
    }

    std::filesystem::path dir_;
    engine::PlatformServices platform_;
    std::unique_ptr<engine::Runtime> runtime_;
};

using Lines = std::vector<std::string>;

} // namespace coretest
