#include "engine/Random.h"

namespace engine {

Random::Random(std::uint32_t seed) : engine_(seed) {}

Random Random::fromEntropy() {
    std::random_device device;
    return Random(device());
}

void Random::seed(std::uint32_t seed) {
    engine_.seed(seed);
}

std::uint32_t Random::below(std::uint32_t bound) {
    // Rejection sampling: draws at or above the largest multiple of `bound` are thrown away, so
    // every value is equally likely.
    const std::uint32_t limit = static_cast<std::uint32_t>(-bound) % bound; // 2^32 mod bound
    for (;;) {
        const std::uint32_t draw = static_cast<std::uint32_t>(engine_());
        if (draw >= limit) {
            return draw % bound;
        }
    }
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + below(span));
}

float Random::value() {
    // 2^32 - 1 as the divisor puts both 0 and 1 within reach.
    return static_cast<float>(static_cast<double>(engine_()) / 4294967295.0);
}

float Random::range(float minInclusive, float maxInclusive) {
    const float t = value();
    const float result = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding must not carry the result past either bound.
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    return result < lo ? lo : (result > hi ? hi : result);
}

} // namespace engine
