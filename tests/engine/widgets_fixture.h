#pragma once

// A runtime with the engine's own components registered, a 720 x 1280 screen and scene files
// written on the fly; helpers to tap and drag with the primary pointer.

#include "core_fixture.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"

#include <string>

namespace widgetstest {

class WidgetTest : public coretest::CoreTest {
protected:
    engine::Runtime& run() {
        if (!registered_) {
            engine::registerEngineComponents(rt().components());
            registered_ = true;
        }
        return rt();
    }
    void load(const std::string& name, const std::string& yaml) {
        writeScene(name, yaml);
        run().scenes().loadSceneNow(name);
        frames(1);
    }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = run().find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T> T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        if (!c)
            throw std::runtime_error("no component on " + path);
        return *c;
    }
    // Press, then release one frame later, at a screen point.
    void tap(engine::Vec2 p) {
        run().input().press(0, p);
        frames(1);
        run().input().release(0, p);
        frames(1);
    }
    // Press at `from`, move in `steps` frames to `to`, release there.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps) {
        run().input().press(0, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(steps);
            run().input().move(0, from + (to - from) * k);
            frames(1);
        }
        run().input().release(0, to);
        frames(1);
    }
    bool logHas(const std::string& text) { return run().log().contains(text); }

private:
    bool registered_ = false;
};

// A camera at (0, 0, -10) that sees 7.2 x 12.8 world units: 100 pixels a unit, the screen's
// centre (360, 640) over the world origin.
inline constexpr const char* kCamera = R"(
  - name: Main Camera
    position: [0, 0, -10]
    components: [{type: Camera, orthographicSize: 6.4}]
)";

} // namespace widgetstest
