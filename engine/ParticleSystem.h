#pragma once

// Sparkles: small quads born at the object (within shapeRadius), moving out at startSpeed,
// falling by gravity, fading from startColor to endColor over their lifetime and shrinking from
// startSize to endSize. play() starts emitting (emissionRate a second, plus `burst` at the start
// of every cycle of `duration` seconds); a system that does not loop stops emitting after one
// cycle. stop() stops emitting at once (isPlaying() turns false); the particles alive live out
// their lifetime unless `clear`. play() and stop() act on the particle systems below the object
// too, as the effects made of several emitters expect.
//
// Deterministic: every play() seeds the system's own generator from the runtime's random source
// (one draw), so a seeded run shows the same particles and other users of the random source see
// only that one draw. Particles live in the object's local space (they follow it).

#include "engine/Math.h"
#include "engine/Renderer.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace engine {

class Sprite;

struct Particle {
    Vec3 position{}; // local to the system's object
    Vec3 velocity{};
    float age = 0;
    float lifetime = 1;
    float rotation = 0; // degrees
    float size = 0.1f;
    Color color{};
};

class ParticleSystem : public Renderer {
public:
    DRESSUP_COMPONENT(ParticleSystem)

    bool playOnAwake = false;
    bool looping = true;
    float duration = 5;
    float startLifetime = 1;
    float startSpeed = 1;
    float startSize = 0.2f;
    float endSize = 0.05f;
    Color startColor{1, 1, 0.8f, 1};
    Color endColor{1, 1, 1, 0};
    float emissionRate = 10;
    int burst = 0;
    int maxParticles = 100;
    Vec3 gravity{};
    float shapeRadius = 0.5f;
    std::shared_ptr<Sprite> sprite; // nullptr: a soft round dot of the renderer's own

    void visit(Visitor& v) override;

    void play(bool withChildren = true);
    void stop(bool withChildren = true, bool clear = false);
    void clear(bool withChildren = true);
    // Emitting (played and not stopped, within its cycle or looping).
    bool isPlaying() const { return playing_; }
    // Emitting or with particles alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    int playCount() const { return playCount_; }
    // Advances the simulation (the frame does it with the scaled frame time).
    void simulate(float seconds);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void playSelf();
    void stopSelf(bool clear);
    void emit(int count);
    float uniform(float lo, float hi);

    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    std::vector<Particle> particles_;
    std::mt19937 rng_{1u};
    int playCount_ = 0;
};

} // namespace engine
