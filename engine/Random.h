#pragma once

// Seedable uniform random numbers. The generator is std::mt19937; the ranges are computed here
// rather than with std::uniform_*_distribution, so a seed gives the same sequence with every
// standard library (desktop and Android builds agree).

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 5489u);
    // A generator seeded from std::random_device, for runs without --seed.
    static Random fromEntropy();

    void seed(std::uint32_t seed);

    // Integer in [minInclusive, maxExclusive). When maxExclusive <= minInclusive the result is
    // minInclusive (an empty range has nothing else to give).
    int range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive], both ends included. Bounds in either order.
    float range(float minInclusive, float maxInclusive);
    // Float in [0, 1], both ends included.
    float value();

private:
    std::uint32_t below(std::uint32_t bound); // uniform in [0, bound), bound > 0

    std::mt19937 engine_;
};

} // namespace engine
