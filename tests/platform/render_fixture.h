#pragma once

// A runtime whose scene is built in code, drawn headless by the platform's software renderer:
// a camera at (0, 0, -10) seeing `height / 100` world units (100 pixels a unit, the world origin
// at the screen's centre), and helpers for solid-colour sprites and reading pixels.

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "platform/FontChain.h"
#include "platform/SoftwareRasterizer.h"
#include "platform/SoftwareRenderBackend.h"
#include "platform/TextRasterizer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace rendertest {

struct Px {
    int r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Px&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

inline Px pixel(const engine::Image& img, int x, int y) {
    const std::uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline bool near(Px a, Px b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline engine::Image solid(int w, int h, Px c) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = static_cast<std::uint8_t>(c.a);
        }
    }
    return img;
}

// An opaque black frame of w x h pixels to draw into.
inline engine::Image frameOf(int w, int h) {
    engine::Image f;
    platform::SoftwareRasterizer::clear(f, w, h, {0, 0, 0, 255});
    return f;
}

// A quad drawing all of `t` at (x, y), w x h pixels on screen.
inline platform::ScreenQuad quadOf(std::shared_ptr<engine::Texture> t, float x, float y, float w,
                                   float h) {
    platform::ScreenQuad q;
    q.srcW = t->width();
    q.srcH = t->height();
    q.texture = std::move(t);
    q.origin = {x, y};
    q.right = {w, 0};
    q.down = {0, h};
    return q;
}

// One font chain for the whole test program (opening the CJK collection takes a while).
inline std::shared_ptr<platform::FontChain> sharedFonts() {
    static std::shared_ptr<platform::FontChain> fonts =
        std::make_shared<platform::FontChain>(platform::FontChain::discover());
    return fonts;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { makeRuntime(96, 128); }

    void makeRuntime(int width, int height, bool withText = false) {
        renderer_.reset();
        runtime_.reset();
        engine::RuntimeConfig config;
        config.screen.width = width;
        config.screen.height = height;
        config.headless = true;
        config.openPreferences = false;
        config.seeded = true;
        runtime_ = std::make_unique<engine::Runtime>(config);
        runtime_->log().setEcho(false);
        engine::registerEngineComponents(runtime_->components());
        platform::SoftwareRenderBackend::Options options;
        options.threads = 1;
        if (withText) {
            options.text = std::make_shared<platform::TextRasterizer>(sharedFonts());
        }
        renderer_ = std::make_shared<platform::SoftwareRenderBackend>(options);
        scene_ = &runtime_->scenes().createEmptyScene("Test");
        auto& cam = scene_->createObject("Main Camera");
        cam.setLocalPosition({0, 0, -10});
        auto& camera = cam.addComponent<engine::Camera>();
        camera.orthographicSize = static_cast<float>(height) / 200.0f;
        camera.backgroundColor = {0, 0, 0, 1};
    }

    engine::Runtime& rt() { return *runtime_; }
    engine::Scene& scene() { return *scene_; }
    platform::SoftwareRenderBackend& renderer() { return *renderer_; }

    // A sprite of one colour, w x h pixels (100 pixels a unit), centred on (x, y, z) in pixels
    // from the world origin.
    engine::SpriteRenderer& sprite(const std::string& name, Px colour, int w, int h, float x,
                                   float y, float z = 0, engine::GameObject* parent = nullptr) {
        auto& o = scene_->createObject(name, parent);
        o.setLocalPosition({x / 100.0f, y / 100.0f, z});
        auto& r = o.addComponent<engine::SpriteRenderer>();
        r.sprite = engine::Sprite::create(std::make_shared<engine::Texture>(solid(w, h, colour)));
        return r;
    }

    const engine::Image& draw() {
        renderer_->draw(*runtime_);
        return renderer_->frame();
    }
    // The frame's pixel at screen (x, y) from the top-left.
    Px at(int x, int y) { return pixel(renderer_->frame(), x, y); }

private:
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<platform::SoftwareRenderBackend> renderer_;
    engine::Scene* scene_ = nullptr;
};

} // namespace rendertest
