/*
 * Draws seeds from the system random device, mixing in steady-clock ticks for search seeds.
 */
#include "FreshRandomness.h"

#include <chrono>
#include <random>

uint32_t systemRandomDraw()
{
    // A new device each draw; its constructor throws if the token cannot be used.
    std::random_device device("/dev/urandom");
    return static_cast<uint32_t>(device());
}

uint32_t freshSearchSeed()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return systemRandomDraw() ^ static_cast<uint32_t>(ticks);
}

uint32_t nonZeroSystemRandomDraw()
{
    uint32_t draw = systemRandomDraw();
    while (draw == 0)
        draw = systemRandomDraw();
    return draw;
}
