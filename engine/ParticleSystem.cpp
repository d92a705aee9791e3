/*
 * Emits particles and moves, ages and removes them step by step. Playing seeds rng_, resets the
 * clock and emits the first burst; after that update hands each frame's time to simulate. playing_
 * governs emission only, so particles already out live on after a stop unless they are cleared.
 */
#include "engine/ParticleSystem.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleSystem::visit(Visitor& v) {
    Renderer::visit(v);
    v.field("playOnAwake", playOnAwake);
    v.field("looping", looping);
    v.field("duration", duration);
    v.field("startLifetime", startLifetime);
    v.field("startSpeed", startSpeed);
    v.field("startSize", startSize);
    v.field("endSize", endSize);
    v.field("startColor", startColor);
    v.field("endColor", endColor);
    v.field("emissionRate", emissionRate);
    v.field("burst", burst);
    v.field("maxParticles", maxParticles);
    v.field("gravity", gravity);
    v.field("shapeRadius", shapeRadius);
    v.field("sprite", sprite);
    v.operation("Play", [this] { play(); });
    v.operation("Stop", [this] { stop(); });
}

namespace {
template <class F> void forSubtree(ParticleSystem& self, bool withChildren, F f) {
    if (!withChildren) {
        f(self);
        return;
    }
    for (ParticleSystem* p : self.gameObject().getComponentsInChildren<ParticleSystem>(true))
        f(*p);
}
} // namespace

void ParticleSystem::play(bool withChildren) {
    forSubtree(*this, withChildren, [](ParticleSystem& p) { p.playSelf(); });
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    forSubtree(*this, withChildren, [&](ParticleSystem& p) { p.stopSelf(clearParticles); });
}

void ParticleSystem::clear(bool withChildren) {
    forSubtree(*this, withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::playSelf() {
    // Playing again while emitting neither restarts the clock nor draws from the shared random
    // source.
    if (playing_ || !isActiveAndEnabled())
        return; // already emitting (goes on), or switched off
    // One draw from the run's random source seeds this play.
    const float r = runtime().random().value();
    // 4294967040 is the largest float below 2^32, so the product still fits the cast when r is 1.
    // Mixing in the object's id lets systems that draw the same r differ.
    rng_.seed(static_cast<std::uint32_t>(r * 4294967040.0f) ^
              static_cast<std::uint32_t>(gameObject().id() * 2654435761u));
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
    ++playCount_;
    emit(burst);
}

void ParticleSystem::stopSelf(bool clearParticles) {
    playing_ = false;
    if (clearParticles)
        particles_.clear();
}

float ParticleSystem::uniform(float lo, float hi) {
    // From a 32-bit draw the shift leaves 24 bits, which a float holds exactly, so u stays below
    // 1.
    const float u = static_cast<float>(rng_() >> 8) / static_cast<float>(1u << 24);
    return lo + (hi - lo) * u;
}

void ParticleSystem::emit(int count) {
    // Particles over the cap are dropped, not postponed: with 95 alive and maxParticles at 100, a
    // count of 10 adds 5.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        const float angle = uniform(0, 2 * kPi);
        // The square root spreads particles evenly over the disc. A quarter of the area lies
        // within half the radius, and a draw of 0.25 gives just that half; without the root they
        // would crowd the centre.
        const float radius = shapeRadius * std::sqrt(uniform(0, 1));
        const Vec3 dir{std::cos(angle), std::sin(angle), 0};
        Particle p;
        p.position = dir * radius;
        p.velocity = dir * startSpeed;
        // The lower bound keeps the division by lifetime in simulate away from zero.
        p.lifetime = std::max(0.01f, startLifetime);
        p.rotation = uniform(0, 360);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float seconds) {
    if (seconds <= 0)
        return;
    for (auto& p : particles_) {
        p.age += seconds;
        // Velocity changes before position: at rest under a gravity of -10, a step of 0.1 s gives
        // a velocity of -1 and a shift of -0.1.
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        const float k = clamp01(p.age / p.lifetime);
        p.size = lerp(startSize, endSize, k);
        p.color = Color::lerp(startColor, endColor, k);
    }
    // Done before the playing_ test so that a stopped system still runs out, and before emission
    // so that new particles start at age 0.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!playing_)
        return;
    time_ += seconds;
    if (!looping && time_ >= duration) {
        playing_ = false;
        return;
    }
    if (looping && duration > 0 && time_ >= duration) {
        // The remainder keeps the loop in time: with a duration of 2, a time of 2.1 becomes 0.1. A
        // step spanning several durations still emits one burst.
        time_ = std::fmod(time_, duration);
        emit(burst);
    }
    // Carries the fraction of a particle over to the next step. At a rate of 10 and steps of 0.25
    // s, the debt of 2.5 emits 2 and leaves 0.5, and the next step reaches 3 and emits 3.
    emitDebt_ += emissionRate * seconds;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    emit(n);
}

// Applies on every enable, not just the first; since disabling clears the particles, each such
// play starts empty.
void ParticleSystem::onEnable() {
    if (playOnAwake)
        playSelf();
}

void ParticleSystem::onDisable() {
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::update() {
    simulate(runtime().time().deltaTime());
}

} // namespace engine
